/*
 * Runs the server list's search for databases against a live MySQL server. Refresh asks the
 * servers in the background and hands results back through the event loop, so tests start it and
 * pump events until the done callback has fired. A database is listed if its pathogenicity table
 * has the expected columns; MakeDatabase builds some that qualify and some that do not. GetDBLists
 * does the same for one host without the event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../DatabaseTestSupport.h"
#include "ServersTestSupport.h"
#include "TestSupport.h"
#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/constants/Constants1.h"
#include "platform/Dialogs.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

// A port on which nothing listens.
QString ClosedPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // The port in the address is still 0, which lets the system pick a free one; getsockname then
    // tells which. As listen is not called and the socket is closed, a connect to that port is
    // refused.
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return QString::number(ntohs(address.sin_port));
}

class ServersRefreshTest : public TDatabaseTest {
protected:
    void TearDown() override {
        for (const QByteArray& name : FExtraDatabases) Exec("DROP DATABASE IF EXISTS " + SqlIdentifier(name));
        TDatabaseTest::TearDown();
    }
    // A database with a "pathogenicity" table of that many columns (none: no table).
    void MakeDatabase(const QByteArray& name, int columns) {
        // The fixture's own database is there already and gets only the table.
        if (name != DatabaseName) {
            // Noted before it is created, so TearDown drops it even if a later step fails. The
            // drop that follows clears what an aborted run left behind.
            FExtraDatabases << name;
            Exec("DROP DATABASE IF EXISTS " + SqlIdentifier(name));
            Exec("CREATE DATABASE " + SqlIdentifier(name));
        }
        if (columns == 0) return;
        QByteArray definition = "id INT";
        // Any count above 1 gives the same two columns, id and name.
        if (columns > 1) definition += ", name VARCHAR(80)";
        Exec("CREATE TABLE " + SqlIdentifier(name) + ".pathogenicity (" + definition + ")");
    }
    QString Port() const { return QString::number(Server.Port); }
    QStringList DatabasesOf(const TServers& servers, const QString& hostLine) const {
        for (const TServerHost& host : servers.HostTree())
            if (host.Line == hostLine && !host.Logins.empty()) return host.Logins[0].Databases;
        // No database has this name, so a missing host, or one without logins, shows up in a
        // failed comparison and is not mistaken for an empty list.
        return {"(host not listed)"};
    }

    TTestProfile Profile;

private:
    QList<QByteArray> FExtraDatabases;
};

}  // namespace

TEST_F(ServersRefreshTest, RefreshListsTheDatabasesThatHoldTheSchema) {
    MakeDatabase(DatabaseName, 2);
    // 60 + 2 characters stay within MySQL's limit of 64 for a name. This database has one column
    // too few and the next has no table; both must be left out.
    MakeDatabase(DatabaseName.left(60) + "_1", 1);
    MakeDatabase(DatabaseName.left(60) + "_0", 0);
    TServers servers;
    servers.Add(Server.Host, Port(), Server.User, Server.Password, "", "stale");
    const QString closed = ClosedPort();
    servers.Add(Server.Host, closed, Server.User, Server.Password, "", "kept");

    int updates = 0, done = 0;
    servers.Refresh([&] { ++updates; }, [&] { ++done; });
    EXPECT_TRUE(servers.Refreshing());
    ASSERT_TRUE(ProcessEventsUntil([&] { return done > 0; }));
    EXPECT_EQ(done, 1);
    // One update for each of the two hosts, the unreachable one included.
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(servers.Refreshing());

    const QStringList listed = DatabasesOf(servers, Server.Host + "=" + Port());
    EXPECT_TRUE(listed.contains(QString::fromLatin1(DatabaseName)));
    EXPECT_FALSE(listed.contains(QString::fromLatin1(DatabaseName.left(60) + "_1")));
    EXPECT_FALSE(listed.contains(QString::fromLatin1(DatabaseName.left(60) + "_0")));
    EXPECT_FALSE(listed.contains("stale"));
    // An answer replaces the stored names, so stale goes, but a host that cannot be reached keeps
    // what it had.
    EXPECT_EQ(DatabasesOf(servers, Server.Host + "=" + closed), QStringList({"kept"}));

    // When done has fired, the file must already hold the list, so a second object can read it
    // back.
    TServers saved;
    saved.LoadFromFile(ServersFileName());
    EXPECT_EQ(saved.GetNickList(), servers.GetNickList());
}

// The database name enters the statement as a quoted identifier.
TEST_F(ServersRefreshTest, ADatabaseNameWithAHyphenIsDescribedQuoted) {
    // Without quotes MySQL reads lab-db as a subtraction; the statement would fail and the
    // database be missing from the list.
    MakeDatabase("lab-db", 2);
    TServers servers;
    servers.Add(Server.Host, Port(), Server.User, Server.Password, "");
    int done = 0;
    servers.Refresh(nullptr, [&] { ++done; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return done > 0; }));
    EXPECT_TRUE(DatabasesOf(servers, Server.Host + "=" + Port()).contains("lab-db"));
}

TEST_F(ServersRefreshTest, ASecondRefreshWhileOneRunsIsRefused) {
    TServers servers;
    servers.Add(Server.Host, Port(), Server.User, Server.Password, "");
    QStringList messages;
    const TDialogHook previous = SetDialogHook({[&](const TMessageBoxRequest& r) {
                                                    messages << r.Text;
                                                    return mrOk;
                                                },
                                                {}});
    int done = 0, secondDone = 0;
    servers.Refresh(nullptr, [&] { ++done; });
    servers.Refresh(nullptr, [&] { ++secondDone; });
    // The hook refers to the local message list, so it is taken out once both calls have returned.
    SetDialogHook(previous);
    EXPECT_EQ(messages, QStringList({"Working on it"}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return done > 0; }));
    // The refused call drops its own callback; only the first refresh reports.
    EXPECT_EQ(secondDone, 0);
}

TEST_F(ServersRefreshTest, RefreshWithoutLoginsEndsAtOnce) {
    TServers servers;
    // An empty user gives the host no login, so there is nothing to ask and done fires before
    // Refresh returns.
    servers.Add("nowhere", "0", "", "", "");
    int done = 0;
    servers.Refresh(nullptr, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(servers.Refreshing());
}

TEST_F(ServersRefreshTest, ResultsArrivingAfterTheListIsGoneAreDropped) {
    auto servers = std::make_unique<TServers>();
    servers->Add(Server.Host, Port(), Server.User, Server.Password, "");
    int done = 0;
    servers->Refresh(nullptr, [&] { ++done; });
    servers.reset();
    // The order matters: the workers finish first, then their queued results are delivered.
    // Pumping events earlier could miss a late result, and the test would pass without having
    // tried the case.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
}

TEST_F(ServersRefreshTest, GetDBListsAsksOneHostOnTheCallingThread) {
    MakeDatabase(DatabaseName, 2);
    TServers servers;
    servers.Add(Server.Host, Port(), Server.User, Server.Password, "", "stale");
    // No events are pumped here: the names must be in place when the call returns.
    servers.GetDBLists(0);
    const QStringList listed = DatabasesOf(servers, Server.Host + "=" + Port());
    EXPECT_TRUE(listed.contains(QString::fromLatin1(DatabaseName)));
    EXPECT_FALSE(listed.contains("stale"));
}
