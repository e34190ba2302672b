/*
 * Checks what the shared server list holds after StartServers. If Servers.dat exists it is read;
 * otherwise the entries are taken over from the binary ServerCache.bin and saved, so that this
 * happens once. While started, the list also serves the connection layer as its nick resolver, and
 * StopServers ends both. The tests write legacy bytes, start, compare the list as lines of text
 * and stop again.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ServersTestSupport.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "database/connection/NickResolver.h"
#include "database/servers/DNS.h"
#include "database/servers/Servers.h"
#include "database/constants/Constants1.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

class ServersStartupTest : public TProfileTest {
protected:
    void TearDown() override {
        // Tests that have already stopped the list come here too, so StopServers must accept a
        // second call.
        StopServers();
    }
    QString LegacyFile() const { return ProgramFolder() + "ServerCache.bin"; }
    // Two entries: nick, host, user, password, database; ports when given.
    static QByteArray Legacy(int32_t selected, bool withPorts) {
        // Strings are in the ANSI code page, where \xE4 is one byte for ä. The migrated password
        // is scrambled from its UTF-8 form, so the conversion has to come first.
        QByteArray bytes = Int32Bytes(selected) + AnsiList({"Main lab", "Archive"}) +
                           AnsiList({"dbserver", "archive.lab"}) + AnsiList({"reader", "arch"}) +
                           AnsiList({"secret", "p\xE4ss"}) + AnsiList({"labdb", "old"});
        // The optional block at the end holds a count and then one port per entry: 0 for dbserver,
        // 3307 for archive.lab.
        if (withPorts) bytes += Int32Bytes(2) + Int32Bytes(0) + Int32Bytes(3307);
        return bytes;
    }
    // Flattens the tree to one line per login, such as "dbserver=0 reader=3D1267EA7997 labdb", so
    // a whole list compares in one step.
    static QStringList Logins(const TServers& servers) {
        QStringList lines;
        for (const TServerHost& host : servers.HostTree())
            for (const TServerLogin& login : host.Logins)
                lines << host.Line + " " + login.Line + " " + login.Databases.join(',');
        return lines;
    }
};

}  // namespace

// The stored index picks the selection; at -1 the DBConnection setting names the nick instead. A
// port other than 0 becomes part of the selected path, as in /archive.lab:3307/arch/old. If
// neither index nor setting fits, nothing is selected, but the entries are still taken over.
TEST_F(ServersStartupTest, TheLegacyListIsMigratedOnce) {
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* DBConnection;
        QStringList Logins;
        QString Selected;
    } cases[] = {
        {"with ports", Legacy(1, true), "",
         {"archive.lab=3307 arch=" + ScramblePassword(QString::fromUtf8("päss")) + " old", "dbserver=0 reader=3D1267EA7997 labdb"},
         "/archive.lab:3307/arch/old"},
        {"without ports", Legacy(0, false), "",
         {"archive.lab=0 arch=" + ScramblePassword(QString::fromUtf8("päss")) + " old", "dbserver=0 reader=3D1267EA7997 labdb"},
         "/dbserver/reader/labdb"},
        {"index -1 takes the setting", Legacy(-1, false), "Archive",
         {"archive.lab=0 arch=" + ScramblePassword(QString::fromUtf8("päss")) + " old", "dbserver=0 reader=3D1267EA7997 labdb"},
         "/archive.lab/arch/old"},
        {"a last string past the end is cut", Legacy(1, false).chopped(1), "",
         {"archive.lab=0 arch=" + ScramblePassword(QString::fromUtf8("päss")) + " ol", "dbserver=0 reader=3D1267EA7997 labdb"},
         "/archive.lab/arch/ol"},
        {"index past the end, unknown setting", Legacy(7, false), "nothing",
         {"archive.lab=0 arch=" + ScramblePassword(QString::fromUtf8("päss")) + " old", "dbserver=0 reader=3D1267EA7997 labdb"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the list saved by the previous case would be read and nothing migrated.
        QFile::remove(ServersFileName());
        WriteBytes(LegacyFile(), c.Bytes);
        // Written even when empty, so that Archive from one case does not reach the next.
        MainIniFile().WriteString("Main", "DBConnection", c.DBConnection);
        StartServers();
        EXPECT_EQ(Logins(Servers()), c.Logins);
        EXPECT_EQ(Servers().Selected(), c.Selected);
        // The migrated selection names a database the list holds.
        TConnectionParameters selected;
        EXPECT_EQ(Servers().GetParameters(c.Selected, selected), !c.Selected.isEmpty());
        // The path starts with a slash, so field 0 is empty and field 3 is the database: old in
        // /archive.lab:3307/arch/old. For an empty selection both sides are empty.
        EXPECT_EQ(selected.Database, c.Selected.section('/', 3));
        EXPECT_EQ(QFileInfo::exists(ServersFileName()), !c.Logins.isEmpty());
        StopServers();
        if (c.Logins.isEmpty()) continue;
        // The next start reads "Servers.dat" and leaves the legacy file alone.
        WriteBytes(LegacyFile(), Legacy(0, true).replace("dbserver", "otherhst"));
        StartServers();
        // Had the legacy file been read again, otherhst would appear here in place of dbserver.
        EXPECT_EQ(Logins(Servers()), c.Logins);
        StopServers();
    }
}

TEST_F(ServersStartupTest, ALegacyFileThatEndsEarlyIsLoggedAndNothingMigrated) {
    StartSyslogger();
    QStringList logged;
    Syslog().SetOnLog([&](const QString& line) { logged << line; });
    // 2 bytes end inside the leading index, the longer cuts further on. Since nothing is saved,
    // each round tries the migration anew.
    for (const int size : {2, 30, 86}) {
        SCOPED_TRACE(size);
        WriteBytes(LegacyFile(), Legacy(0, false).left(size));
        logged.clear();
        StartServers();
        EXPECT_EQ(Servers().Count(), 0);
        EXPECT_FALSE(QFileInfo::exists(ServersFileName()));
        StopServers();
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains("was not taken over")) << qPrintable(logged[0]);
        // The log line must not carry passwords from the damaged file.
        EXPECT_FALSE(logged[0].contains("secret"));
    }
    StopSyslogger();
}

TEST_F(ServersStartupTest, WithoutEitherFileTheListIsEmptyAndNoFileWritten) {
    StartServers();
    EXPECT_EQ(Servers().Count(), 0);
    EXPECT_TRUE(Servers().Selected().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ServersFileName()));
    // Even an empty list is registered as the resolver.
    EXPECT_EQ(NickResolver(), &Servers());
}

TEST_F(ServersStartupTest, TheStartedListResolvesNicksForTheConnectionLayer) {
    {
        // This list is gone before StartServers runs, so the entry can reach the started one only
        // through what was saved to disk.
        TServers servers;
        servers.Add("dbserver", "0", "reader", "secret", "lab", "labdb");
    }
    StartServers();
    TConnectionParameters p;
    // The nick lab stands in for the host in the path, and the password comes back in plain form.
    ASSERT_TRUE(NickResolver()->GetParameters("/lab/reader/labdb", p));
    EXPECT_EQ(p.Password, "secret");
    StopServers();
    EXPECT_EQ(NickResolver(), nullptr);
    // After StopServers there is no shared list to return, so Servers() throws.
    EXPECT_THROW(Servers(), EAssertionFailed);
}
