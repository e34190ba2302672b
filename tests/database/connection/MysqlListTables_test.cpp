/*
 * Checks two kinds of lookup table: lists that map a name to an id, and hash tables that find
 * stored bytes by digest. Saving returns the id of the row, whether new or already there, and the
 * lookups lead back from id, name or digest. Much of the input carries quotes, backslashes, SQL
 * fragments or overlong names, to show that values reach the server as data. Each test creates the
 * tables it needs through Db.
 */
#include "database/connection/MysqlCustom.h"

#include <gtest/gtest.h>

#include "../DatabaseTestSupport.h"
#include "platform/AnsiCodec.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

class MysqlListTablesTest : public TDatabaseTest {
protected:
    // The order by id puts the row made together with the table first.
    TMysqlResult Rows() { return Db->Select("SELECT id, name FROM users ORDER BY id"); }
};

// Cutting this to 80 characters removes exactly the b, so the stored name must be 80 times a.
const QString Long81 = QString(80, 'a') + "b";

}  // namespace

TEST_F(MysqlListTablesTest, NewListTableHoldsNAWithIdOneAndCreatingAgainAddsNothing) {
    ASSERT_TRUE(Db->CreateListTable("users", "extra INT"));
    ASSERT_TRUE(Db->CreateListTable("users"));
    const TMysqlResult rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], TMysqlRow({"1", "NA"}));
    // A connection that was never opened gives false, while SQL refused by the server raises an
    // exception and sets LastError.
    TMysqlCustom offline;
    EXPECT_FALSE(offline.CreateListTable("users"));
    EXPECT_THROW(Db->CreateListTable("users", "broken broken"), Exception);
    EXPECT_NE(Db->LastError, 0);
}

TEST_F(MysqlListTablesTest, SaveListItemCases) {
    ASSERT_TRUE(Db->CreateListTable("users"));
    struct TCase {
        QString Item;
        // Ann, the blank names and the long name each come up twice, so the second save must find
        // the existing row.
        QString Stored;  // the name of the row the id leads to
    };
    // Regression (the 81-character name): a strict server refused it, so the
    // item was not stored; it is cut to the column's 80 characters.
    const TCase cases[] = {
        {"  Ann  ", "Ann"},      {"Ann", "Ann"},       {"", "NA"},
        {"   ", "NA"},           {"O'Neil", "O'Neil"}, {"back\\slash", "back\\slash"},
        {"\u00e9mile", "\u00e9mile"}, {Long81, Long81.left(80)}, {Long81, Long81.left(80)},
    };
    for (const TCase& c : cases) {
        const int id = Db->SaveListItem("users", c.Item);
        // GetName returns bytes in the ANSI encoding, so the expected text is converted the same
        // way; for the accented name the UTF-8 bytes would differ.
        EXPECT_EQ(Db->GetName("users", QByteArray::number(id)), ToAnsi(c.Stored)) << c.Item.toStdString();
        EXPECT_EQ(Db->GetListId("users", c.Stored), c.Stored == "NA" ? 1 : id) << c.Item.toStdString();
    }
    EXPECT_EQ(Db->SaveListItem("users", "Ann"), Db->SaveListItem("users", " Ann"));
    EXPECT_EQ(Db->GetListId("users", Long81), Db->GetListId("users", Long81.left(80)));
    EXPECT_EQ(Rows().size(), 6u);  // NA, Ann, O'Neil, back\slash, émile, the long name
    EXPECT_TRUE(Logged.isEmpty()) << Logged.join('\n').toStdString();
}

TEST_F(MysqlListTablesTest, SaveListItemWithoutADatabaseWritesNothing) {
    TMysqlCustom serverOnly;
    serverOnly.Connect("", Server.Host, Server.User, Server.Password, Server.Port);
    // There is a server connection but no selected database, and 0 stands for no row.
    EXPECT_EQ(serverOnly.SaveListItem("users", "Ann"), 0);
}

TEST_F(MysqlListTablesTest, LookupsGiveTheirAbsentValues) {
    ASSERT_TRUE(Db->CreateListTable("users"));
    const int id = Db->SaveListItem("users", "O'Neil");
    // This name is contained in O'Neil, so a lookup that matched parts of names could return the
    // wrong id.
    Db->SaveListItem("users", "Neil");
    struct TCase {
        QByteArray Id;
        QByteArray Name;
    };
    // NA is both the name of row 1 and the answer for an id without a row, such as 999.
    const TCase byId[] = {{QByteArray::number(id), "O'Neil"}, {"1", "NA"}, {"999", "NA"},
                          {"1 OR 1=1", "NA"}, {"", "NA"}, {" 1 ", "NA"}};
    for (const TCase& c : byId) EXPECT_EQ(Db->GetName("users", c.Id), c.Name) << c.Id.constData();
    EXPECT_EQ(Db->GetId("users", "O'Neil"), QByteArray::number(id));
    // If the quote ended the literal, the condition would hold for every row and an id would come
    // back in place of -1.
    EXPECT_EQ(Db->GetId("users", "x' OR name<>'"), "-1") << "the quote stays inside the literal";
    EXPECT_EQ(Db->GetId("users", "Nobody"), "-1");
    EXPECT_EQ(Db->GetListId("users", "Nobody"), -1);
    EXPECT_EQ(Db->SelectCount("users", ""), 3);
}

TEST_F(MysqlListTablesTest, ListsAreInNameOrderWithTheirIds) {
    ASSERT_TRUE(Db->CreateListTable("media"));
    // The old entry must disappear, since the list is refilled and not extended, even when the
    // table cannot be read.
    TListItems list{{"stale", 9}};
    Db->GetListWithAll("empty_list_table_missing", list);
    EXPECT_EQ(list, TListItems({{"All", 0}})) << "a failing or empty table gives the single line All";
    const int blood = Db->SaveListItem("media", "Blood agar");
    const int mac = Db->SaveListItem("media", "MacConkey");
    Db->GetList("media", list);
    // NA has the lowest id but comes last, because the order follows the names.
    EXPECT_EQ(list, TListItems({{"Blood agar", blood}, {"MacConkey", mac}, {"NA", 1}}));
    // The condition filters the table rows, here dropping NA with id 1; the All line is added
    // regardless of it.
    Db->GetListWithAll("media", list, "id>1");
    EXPECT_EQ(list, TListItems({{"All", 0}, {"Blood agar", blood}, {"MacConkey", mac}}));
}

TEST_F(MysqlListTablesTest, HashTableFindsStoredObjectsByDigest) {
    ASSERT_TRUE(Db->HashCreate("models", "kind INT"));
    const QByteArray digest = "0123456789abcdef0123456789abcdef";
    TMemoryStream content;
    QByteArray bytes;
    // Every byte value occurs once, including zero, quote and backslash, which would damage the
    // content if stored unescaped.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    content.WriteBuffer(bytes.constData(), bytes.size());

    const int id = Db->HashSaveItem("models", "O'Brien's model", digest, content, "kind=4");
    ASSERT_GT(id, 0);
    // The digest decides whether an object is already stored. The new name is ignored and the row
    // count stays at 1, which also shows that a hash table starts without an NA row.
    EXPECT_EQ(Db->HashSaveItem("models", "another name", digest, content), id);
    EXPECT_EQ(Db->SelectCount("models", ""), 1);
    EXPECT_EQ(Db->HashIndexOf("models", digest), id);
    EXPECT_EQ(Db->HashIndexOf("models", ""), 0);
    // An absent digest gives 0 here, whereas GetListId gives -1 for an absent name.
    EXPECT_EQ(Db->HashIndexOf("models", "ffffffffffffffffffffffffffffffff"), 0);

    QStringList names{"kept"};
    EXPECT_EQ(Db->HashIndexAndNamesOf("models", "", names), 0);
    // A miss leaves the caller's list as it was; a hit replaces its content.
    EXPECT_EQ(names, QStringList{"kept"});
    EXPECT_EQ(Db->HashIndexAndNamesOf("models", digest, names), id);
    EXPECT_EQ(names, QStringList{"O'Brien's model"});

    EXPECT_EQ(Db->HashOfIndex("models", QByteArray::number(id)), digest);
    EXPECT_TRUE(Db->HashOfIndex("models", "999").isEmpty());
    // Taken as SQL, this text would be true for every row and return the stored digest.
    EXPECT_TRUE(Db->HashOfIndex("models", "0 OR 1").isEmpty());

    QByteArray data;
    // The last argument limits the number of bytes read: 0 means the whole content, 10 the first
    // ten bytes.
    Db->HashGetData("models", id, data, 0);
    EXPECT_EQ(data, bytes);
    Db->HashGetData("models", id, data, 10);
    EXPECT_EQ(data, bytes.left(10));
    Db->HashGetData("models", 999, data, 0);
    EXPECT_EQ(data, bytes.left(10)) << "nothing is copied without a row";
    EXPECT_EQ(Db->Select("SELECT kind FROM models")[0][0], "4");

    // The content is the same as before, but the new digest makes it a separate row.
    const int longId = Db->HashSaveItem("models", Long81, "fedcba9876543210fedcba9876543210", content);
    EXPECT_GT(longId, id) << "a long name is cut, not refused";
}
