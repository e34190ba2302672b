/*
 * Checks the list of named database connections: adding and updating entries by nick, keeping
 * registered combo boxes in step, filling tables and trees, and looking up users and passwords by
 * host. The fixture catches message boxes in a list, so a refused entry can be checked by its
 * text. Entries come from AddConnection except in the last test, which writes a binary file and
 * loads it. That test also starts the MySQL library, since filling the tree tries to connect.
 */
#include "database/servers/ConnectionList.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>
#include <QTreeWidget>

#include "ServersTestSupport.h"
#include "database/connection/MysqlLibrary.h"
#include "platform/Dialogs.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

class ConnectionListTest : public TProfileTest {
protected:
    void SetUp() override {
        // The hook holds this fixture's address, so TearDown must put the former hook back before
        // the fixture is destroyed.
        FPrevious = SetDialogHook({[this](const TMessageBoxRequest& r) {
                                       Messages << r.Text;
                                       return mrOk;
                                   },
                                   {}});
    }
    void TearDown() override {
        SetDialogHook(FPrevious);
    }
    QStringList Messages;

private:
    TDialogHook FPrevious;
};

}  // namespace

// The result is the entry's index, or -1 when it is refused. An empty password is accepted; a nick
// or database made of blanks counts as empty.
TEST_F(ConnectionListTest, AddConnectionNeedsEveryField) {
    TConnectionList list;
    EXPECT_EQ(list.AddConnection("Main", "dbserver", "reader", "secret", "labdb", 0), 0);
    EXPECT_EQ(list.AddConnection("Main", "other", "admin", "", "db2", 3307), 0);  // a listed nick is updated
    EXPECT_EQ(list.GetHost(0), "other");
    EXPECT_EQ(list.GetPort(0), 3307);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(list.AddConnection("Second", "dbserver", "reader", "secret", "  ", 0), -1);
    EXPECT_EQ(list.AddConnection(" ", "dbserver", "reader", "secret", "db", 0), -1);
    EXPECT_EQ(Messages, QStringList({"All fields are required", "All fields are required"}));
    EXPECT_EQ(list.Count(), 1);
    // Indexes outside the list answer with an empty text or 0.
    EXPECT_EQ(list.GetHost(5), "");
    EXPECT_EQ(list.GetPort(-1), 0);
}

TEST_F(ConnectionListTest, EachRegisteredBoxHearsOneChangePerUpdate) {
    TConnectionList list;
    QComboBox first, second;
    int firstChanges = 0, secondChanges = 0, boxSignals = 0;
    QObject::connect(&first, &QComboBox::currentIndexChanged, [&] { ++boxSignals; });
    list.AddComboBox(&first, [&](QComboBox* sender) {
        EXPECT_EQ(sender, &first);
        ++firstChanges;
    });
    list.AddComboBox(&second, [&](QComboBox*) { ++secondChanges; });
    // Registering a box already calls its handler once; the two additions and the selection below
    // bring the count to 1 + 3 = 4.
    EXPECT_EQ(firstChanges, 1);
    EXPECT_EQ(secondChanges, 1);
    list.AddConnection("Main", "dbserver", "reader", "secret", "labdb", 0);
    list.AddConnection("Archive", "archive", "arch", "", "old", 0);
    list.SetCurrentNick("Archive");
    EXPECT_EQ(firstChanges, 4);
    EXPECT_EQ(secondChanges, 4);
    // The list moves the box's index without letting currentIndexChanged out, so the handler is
    // the one notice an owner gets.
    EXPECT_EQ(boxSignals, 0);
    EXPECT_EQ(first.count(), 2);
    EXPECT_EQ(first.currentText(), "Archive");
    list.SetItemIndex(9);
    // 9 lies past the two entries, so the selection stays where it was.
    EXPECT_EQ(list.ItemIndex(), 1);
    list.Delete(1);
    EXPECT_EQ(second.count(), 1);
    // Deleting the selected entry leaves nothing selected; the remaining one does not take its
    // place.
    EXPECT_EQ(second.currentIndex(), -1);
}

TEST_F(ConnectionListTest, FillTableOfAnEmptyListGivesTheHeaderAndOneEmptyRow) {
    TConnectionList list;
    QTableWidget table;
    list.FillTable(table);
    ASSERT_EQ(table.rowCount(), 2);
    ASSERT_EQ(table.columnCount(), 5);
    EXPECT_EQ(table.item(0, 0)->text(), "Name");
    EXPECT_EQ(table.item(0, 4)->text(), "Database");
    EXPECT_TRUE(!table.item(1, 0) || table.item(1, 0)->text().isEmpty());
    list.AddConnection("Main", "dbserver", "reader", "secret", "labdb", 3307);
    list.FillTable(table);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(1, 2)->text(), "3307");
    EXPECT_EQ(table.item(1, 4)->text(), "labdb");
}

TEST_F(ConnectionListTest, PasswordsAndUsersAreFoundByHost) {
    TConnectionList list;
    list.AddConnection("A", "h", "zed", "1", "d", 0);
    list.AddConnection("B", "h", "amy", "2", "d", 0);
    list.AddConnection("C", "h", "zed", "3", "e", 0);
    list.AddConnection("D", "H", "Bob", "4", "e", 0);
    // Users are sorted and listed once. The host is compared with its case, so Bob on H is left
    // out.
    EXPECT_EQ(list.GetUserList("h"), QStringList({"amy", "zed"}));
    EXPECT_EQ(list.GetPassword("h", "zed"), "1");
    list.SetPassword("h", "zed", "9");
    // Both zed entries on h take the new password, so C changes from 3 to 9 as well.
    EXPECT_EQ(list.GetPassword(2), "9");
    list.DeleteHost("H");
    // DeleteHost ignores case, unlike GetUserList: H removes the three h entries too.
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ConnectionListTest, FillTreeShowsHostsAndUsersOfTheLoadedFile) {
    // A selected index, then parallel lists of nicks, hosts, users, passwords and databases: the
    // third entry is C with user amy and database e. No ports follow.
    const QByteArray file = Int32Bytes(0) + AnsiList({"A", "B", "C"}) + AnsiList({"127.0.0.2", "127.0.0.1", "127.0.0.2"}) +
                            AnsiList({"nobody", "nobody", "amy"}) + AnsiList({"", "", ""}) + AnsiList({"d", "d", "e"});
    WriteBytes(ProgramFolder() + "ServerCache.bin", file);
    ASSERT_TRUE(StartMysqlLibrary());
    TConnectionList list;
    list.LoadFromFile(ProgramFolder() + "ServerCache.bin");
    EXPECT_EQ(list.Hosts(), QStringList({"127.0.0.1", "127.0.0.2"}));
    QTreeWidget tree;
    list.FillTree(tree);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "127.0.0.1");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "127.0.0.2");
    ASSERT_EQ(tree.topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), "amy");
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->childCount(), 0);  // the connect fails
    StopMysqlLibrary();
}
