/*
 * Tests the stored server list from both ends: bytes composed by hand are loaded into TServers,
 * and what TServers saves is compared with such bytes or read into a second instance. The tests
 * work on the same two files of the profile, the list and the hosts file that holds the aliases,
 * so an Add with an alias also changes how nicks are built and resolved. Changes are written at
 * once, without a separate save call, which lets a test follow a change directly with a look at
 * the file or with another instance. The fixture gives each test a fresh profile, so the files
 * start absent.
 */
#include "database/servers/Servers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>
#include <memory>

#include "ServersTestSupport.h"
#include "core/services/ErrorMessages.h"
#include "core/streams/Streams.h"
#include "database/servers/DNS.h"
#include "database/constants/Constants1.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

class ServersTest : public TProfileTest {
protected:
    // "Servers.dat" as written by hand from the format: one host, one login,
    // one database.
    static QByteArray OneLoginFile() {
        // The order is a leading 1, the selected nick, the host lines, the number of hosts, then
        // for each host its login lines, the number of logins and a database list for each login.
        // The alias "lab" shows up only inside the selected nick, since the host line names
        // "dbserver".
        return Int32Bytes(1) + Utf16String("/lab/reader/labdb") + Utf16List({"dbserver=0"}) + Int32Bytes(1) +
               Utf16List({"reader=3D1267EA7997"}) + Int32Bytes(1) + Utf16List({"labdb"});
    }
    // The fields start as "untouched" so that a look-up that fails but still writes into the
    // parameters is noticed.
    static TConnectionParameters Resolve(TServers& servers, const QString& nick, bool& found) {
        TConnectionParameters p{"untouched", "untouched", "untouched", "untouched", "untouched"};
        found = servers.GetParameters(nick, p);
        return p;
    }
    static QStringList Users(const TServers& servers, int host) {
        QStringList users;
        for (const TServerLogin& login : servers.HostTree()[static_cast<size_t>(host)].Logins) users << login.Line;
        return users;
    }
};

}  // namespace

TEST_F(ServersTest, OneLoginIsWrittenAsTheFormatSaysAndReadBack) {
    TServers servers;
    servers.Add("dbserver", "0", "reader", "secret", "lab", "labdb");
    // The selection is part of the file, so the bytes read next hold it only because SetSelected
    // writes the file as well.
    servers.SetSelected("/lab/reader/labdb");
    const QByteArray bytes = ReadBytes(ServersFileName());
    // The parts add up as 4 + 38 + 29 + 4 + 47 + 4 + 19 = 145. The nick, for example, has 17
    // UTF-16 units and takes 4 + 2 * 17 = 38 bytes.
    EXPECT_EQ(bytes.size(), 145);
    EXPECT_EQ(bytes, OneLoginFile());
    EXPECT_EQ(QFileInfo(ServersFileName()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);

    TServers read;
    read.LoadFromFile(ServersFileName());
    EXPECT_EQ(read.Selected(), "/lab/reader/labdb");
    // Saving what was just read must give the same bytes, so neither direction may drop or reorder
    // anything.
    TMemoryStream again;
    read.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), OneLoginFile());
    // The file knows only "dbserver"; the nick starts with "/lab" because the alias recorded by
    // Add is looked up again.
    EXPECT_EQ(read.CreateCopy()->GetNickList(), QStringList({"/lab/reader/labdb"}));
}

// Every field is code-page text in the file or on the wire: one outside it is
// refused and nothing is written, neither the list nor the alias.
TEST_F(ServersTest, FieldsOutsideTheStoredCharactersAreRefused) {
    const QString bad = QString::fromUtf8("日本");
    // The arguments of Add are host, port, user, password, alias and database. Each row spoils one
    // of them and leaves the others valid, so a refusal can only come from that field.
    const QStringList fields[] = {{bad, "0", "reader", "secret", "lab", "labdb"},
                                  {"dbserver", "0", bad, "secret", "lab", "labdb"},
                                  {"dbserver", "0", "reader", QString::fromUtf8("пароль"), "lab", "labdb"},
                                  {"dbserver", "0", "reader", "secret", bad, "labdb"},
                                  {"dbserver", "0", "reader", "secret", "lab", bad}};
    for (const QStringList& f : fields) {
        SCOPED_TRACE(f.join('/').toStdString());
        TServers servers;
        servers.Add(f[0], f[1], f[2], f[3], f[4], f[5]);
        EXPECT_FALSE(QFileInfo::exists(ServersFileName()));
        // The alias goes into the hosts file, so a refusal has to come before either file is
        // touched.
        EXPECT_FALSE(QFileInfo::exists(HostsFileName()));
        EXPECT_TRUE(servers.HostTree().empty());
    }
}

TEST_F(ServersTest, DamagedFilesReadAsFarAsTheyGo) {
    // The loop counts and reads the pending messages, so the message list must be running before
    // the first load.
    StartErrorMessages();
    // In the sorting case the hosts "zeta", "alpha" are put in order before the login lists are
    // attached, so the first login list goes to "alpha" and not to "zeta". Its logins are sorted
    // to "a", "u" in the same way, and the first database list, "d2", "D1", lands on "a". The
    // empty second login list belongs to "zeta", which therefore yields no nick.
    const struct {
        const char* Name;
        QByteArray Bytes;
        QStringList Nicks;  // of GetNickList after reading
        QStringList Hosts;
        bool Error;
    } cases[] = {
        {"absent lists are empty",
         Int32Bytes(1) + Utf16String("") + Utf16List({"dbserver=0"}) + Int32Bytes(1) + QByteArray(1, '\0') +
             Int32Bytes(0),
         {}, {"dbserver=0"}, false},
        {"lists are sorted before the next ones attach",
         Int32Bytes(1) + Utf16String("") + Utf16List({"zeta=0", "alpha=0"}) + Int32Bytes(2) +
             Utf16List({"u=", "a="}) + Int32Bytes(2) + Utf16List({"d2", "D1"}) + Utf16List({"x"}) +
             Utf16List({}) + Int32Bytes(0),
         {"/alpha/a/D1", "/alpha/a/d2", "/alpha/u/x"}, {"alpha=0", "zeta=0"}, false},
        {"a host count past the lines drops the extra lists",
         Int32Bytes(1) + Utf16String("") + Utf16List({"h=0"}) + Int32Bytes(2) + Utf16List({"u="}) + Int32Bytes(1) +
             Utf16List({"d"}) + Utf16List({"v="}) + Int32Bytes(1) + Utf16List({"e"}),
         {"/h/u/d"}, {"h=0"}, false},
        {"a list count past the end", Int32Bytes(1) + Utf16String("/x") + QByteArray(1, '\1') + Int32Bytes(5000) +
                                          Utf16String("h=0"),
         {}, {}, true},
        {"a login count past the end keeps the hosts",
         Int32Bytes(1) + Utf16String("") + Utf16List({"h=0"}) + Int32Bytes(1) + Utf16List({"u="}) +
             Int32Bytes(3) + Utf16List({"d"}),
         {"/h/u/d"}, {"h=0"}, true},
        {"a string count past the end is cut",
         Int32Bytes(1) + Int32Bytes(1000) + QByteArray("/\0x\0", 4), {}, {}, true},
    };
    // Counts that exceed the data end differently. With 5000 host lines announced and one present,
    // not even that host is kept. With three database lists announced and one present, the host,
    // login and database already read stay. Both report an error, whereas a host count of 2 for
    // one host line silently drops the second login list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(ServersFileName(), c.Bytes);
        // Messages pile up over the cases, so each case is judged by the difference, which must be
        // exactly one for damaged data.
        const int errorsBefore = PendingErrors()->Count();
        TServers servers;
        servers.LoadFromFile(ServersFileName());
        EXPECT_EQ(servers.GetNickList(), c.Nicks);
        QStringList hosts;
        for (const TServerHost& host : servers.HostTree()) hosts << host.Line;
        EXPECT_EQ(hosts, c.Hosts);
        EXPECT_EQ(PendingErrors()->Count() - errorsBefore, c.Error ? 1 : 0);
        if (c.Error) {
            EXPECT_EQ(PendingErrors()->GetString(PendingErrors()->Count() - 1), "ERROR: Error reading \"Servers.dat\"");
        }
    }
    StopErrorMessages();
}

TEST_F(ServersTest, NicksResolveInTheAliasAndHostNameForms) {
    TServers servers;
    // With no alias recorded yet, the nick falls back to the host name.
    servers.Add("dbserver", "0", "reader", "secret", "", "labdb");
    EXPECT_EQ(servers.GetNickList(), QStringList({"/dbserver/reader/labdb"}));
    servers.Add("dbserver", "0", "reader", "secret", "lab");
    servers.Add("dbserver", "3307", "reader", "other", "");
    // MakeNick leaves out port "0" and shows any other one, as in "/lab:3307/reader". The alias
    // belongs to the host and so serves both ports. Without a user the database is dropped too,
    // which leaves "/lab".
    EXPECT_EQ(TServers::MakeNick("dbserver", "0", "reader", ""), "/lab/reader");
    EXPECT_EQ(TServers::MakeNick("dbserver", "3307", "reader", ""), "/lab:3307/reader");
    EXPECT_EQ(TServers::MakeNick("dbserver", "0", "", "labdb"), "/lab");
    TDNS::AddRecord("dbserver", "lab2");  // lab stays as an earlier alias

    const struct {
        const char* Nick;
        bool Found;
        TConnectionParameters Expected;
    } cases[] = {
        {"/lab2/reader/labdb", true, {"dbserver", "0", "reader", "secret", "labdb"}},
        {"/lab/reader/labdb", true, {"dbserver", "0", "reader", "secret", "labdb"}},   // second alias
        {"/dbserver/reader/labdb", true, {"dbserver", "0", "reader", "secret", "labdb"}},  // host name
        {"/lab2/reader", true, {"dbserver", "0", "reader", "secret", ""}},
        {"/lab2", true, {"dbserver", "0", "", "", ""}},
        {"/lab2:3307/reader", true, {"dbserver", "3307", "reader", "other", ""}},
        {"/lab:3307/reader", true, {"dbserver", "3307", "reader", "other", ""}},
        {"/lab2/Reader", false, {}},  // nicks compare with letter case
        {"/lab2/reader/other", false, {}},
        {"lab2/reader", false, {}},
        {"/nowhere", false, {}},
    };
    // Host and port together pick the entry, so the same user gives "secret" at port 0 and "other"
    // at port 3307. A nick may stop after the host or the user, and the parts left out come back
    // empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Nick);
        bool found = false;
        const TConnectionParameters p = Resolve(servers, c.Nick, found);
        EXPECT_EQ(found, c.Found);
        const TConnectionParameters expected =
            c.Found ? c.Expected : TConnectionParameters{"untouched", "untouched", "untouched", "untouched", "untouched"};
        EXPECT_EQ(p.Host, expected.Host);
        EXPECT_EQ(p.Port, expected.Port);
        EXPECT_EQ(p.User, expected.User);
        EXPECT_EQ(p.Password, expected.Password);
        EXPECT_EQ(p.Database, expected.Database);
    }
}

TEST_F(ServersTest, AddAndDeleteKeepTheTreeAsTheRulesSay) {
    TServers servers;
    // The blanks around host, port and user are trimmed, otherwise the next Add would open a
    // second host entry.
    servers.Add(" dbserver ", " 0 ", " reader ", "secret", "", "labdb");
    // Adding a login that exists replaces its password and keeps its earlier databases.
    servers.Add("dbserver", "0", "reader", "new", "", "second");
    // Database names are matched without letter case, so "LABDB" counts as the stored "labdb",
    // unlike in nick look-ups.
    servers.Add("dbserver", "0", "reader", "new", "", "LABDB");  // present already
    servers.Add("dbserver", "0", "admin", "", "");
    // An empty user adds the host alone, with no login below it.
    servers.Add("other", 3307, "", "", "");
    ASSERT_EQ(servers.Count(), 2);
    EXPECT_EQ(servers.HostTree()[0].Line, "dbserver=0");
    EXPECT_EQ(Users(servers, 0), QStringList({"admin=", "reader=" + ScramblePassword("new")}));
    EXPECT_EQ(servers.GetHostNickList(0), QStringList({"/dbserver/reader/labdb", "/dbserver/reader/second"}));
    EXPECT_EQ(servers.HostTree()[1].Line, "other=3307");
    EXPECT_TRUE(servers.HostTree()[1].Logins.empty());

    // A login that is not listed removes nothing, while an empty user, as in the last Delete,
    // removes the host with all its logins.
    servers.Delete("dbserver", "0", "nobody");
    EXPECT_EQ(Users(servers, 0).size(), 2);
    servers.Delete("dbserver", "0", "admin");
    EXPECT_EQ(Users(servers, 0).size(), 1);
    servers.Delete("dbserver", "0", "");
    ASSERT_EQ(servers.Count(), 1);
    EXPECT_EQ(servers.HostName(0), "other");

    TServers read;
    read.LoadFromFile(ServersFileName());
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.HostPortFull(0), "other:3307");
}

// Each save writes a new file and gives it the name, so a failed write never
// leaves a cut list; the file is readable by its owner only.
TEST_F(ServersTest, SavesReplaceTheFileWholeAndOwnerOnly) {
    TServers servers;
    servers.Add("dbserver", "0", "reader", "secret", "");
    const std::optional<TFileStamp> first = FileStamp(ServersFileName());
    servers.Add("dbserver", "0", "writer", "secret", "");
    const std::optional<TFileStamp> second = FileStamp(ServersFileName());
    ASSERT_TRUE(first && second);
    // Writing into the existing file would keep its inode; a different one shows that another file
    // took over the name.
    EXPECT_NE(first->Inode, second->Inode);
    EXPECT_EQ(QFileInfo(ServersFileName()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
    // The empty alias creates no hosts file, and a visible leftover of the saving would lengthen
    // this list.
    EXPECT_EQ(QDir(AnalysisDataFolder()).entryList(QDir::Files), QStringList({"Servers.dat"}));
}

TEST_F(ServersTest, DeletingAnUnlistedLoginStillSavesTheFile) {
    TServers servers;
    // The file must be absent here, or its presence after Delete would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(ServersFileName()));
    servers.Delete("nowhere", "0", "nobody");
    EXPECT_TRUE(QFileInfo::exists(ServersFileName()));
}

TEST_F(ServersTest, TwoInstancesTakeInEachOthersChangesButKeepTheirSelection) {
    TServers first;
    TServers second;
    first.SetSelected("/one");
    second.SetSelected("/two");
    // Saves follow each other within the same second: each makes a new file.
    for (int i = 0; i < 5; ++i) {
        // Each Add has to take in what the other instance stored before it writes. If an instance
        // wrote only its own tree, the logins "a" or "b" would be missing from the file at the
        // end.
        first.Add("h" + QString::number(i), "0", "a", "", "");
        second.Add("h" + QString::number(i), "0", "b", "", "");
    }
    TServers read;
    read.LoadFromFile(ServersFileName());
    ASSERT_EQ(read.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Users(read, i), QStringList({"a=", "b="}));
    EXPECT_EQ(first.Selected(), "/one");
    EXPECT_EQ(second.Selected(), "/two");
    // The file holds the selection of whichever instance saved last, here the second.
    EXPECT_EQ(read.Selected(), "/two");
    first.Delete("h0", "0", "");
    second.SetUserDatabases({"h1", "0", "b", ""}, {"x"});
    read.LoadFromFile(ServersFileName());
    // A nick is listed only for a login with databases, so h2 to h4, which have logins but no
    // databases, give none.
    EXPECT_EQ(read.GetNickList(), QStringList({"/h1/b/x"}));
}

TEST_F(ServersTest, LabelsShowTheSelectionAndAreRegisteredOnce) {
    TServers servers;
    auto label = std::make_unique<QLabel>();
    servers.AddLabel(label.get());
    EXPECT_EQ(label->text(), "Click to select database");
    // Adding the label twice must leave one registration, so the single RemoveLabel below is
    // enough to stop its updates.
    servers.AddLabel(label.get());
    servers.SetSelected("/lab/reader/labdb");
    EXPECT_EQ(label->text(), "/lab/reader/labdb");
    servers.RemoveLabel(label.get());
    servers.SetSelected("/other");
    EXPECT_EQ(label->text(), "/lab/reader/labdb");
}

TEST_F(ServersTest, ALabelDestroyedWithoutRemoveLabelIsSkipped) {
    TServers servers;
    auto gone = std::make_unique<QLabel>();
    QLabel kept;
    servers.AddLabel(gone.get());
    servers.AddLabel(&kept);
    // The label dies while still registered, so SetSelected must notice this instead of writing
    // through the old pointer.
    gone.reset();
    servers.SetSelected("/lab");
    EXPECT_EQ(kept.text(), "/lab");
    servers.RemoveLabel(&kept);
}

TEST_F(ServersTest, FillTreeShowsHostsLoginsAndDatabases) {
    TServers servers;
    servers.Add("dbserver", "3307", "reader", "", "lab", "labdb");
    // The empty alias in this call leaves "lab" in force, so the host item still shows it, with
    // the port added because it is not "0". The login "admin" is added last but sorted first.
    servers.Add("dbserver", "3307", "admin", "", "");
    QTreeWidget tree;
    servers.FillTree(tree);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* host = tree.topLevelItem(0);
    EXPECT_EQ(host->text(0), "lab:3307");
    ASSERT_EQ(host->childCount(), 2);
    EXPECT_EQ(host->child(0)->text(0), "admin");
    EXPECT_EQ(host->child(1)->text(0), "reader");
    ASSERT_EQ(host->child(1)->childCount(), 1);
    EXPECT_EQ(host->child(1)->child(0)->text(0), "labdb");
}
