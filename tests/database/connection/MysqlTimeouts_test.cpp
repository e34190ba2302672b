// Time-outs against a silent loopback listener and a server frozen with
// SIGSTOP (a private server of the test's own): connect, statements and the
// server list's refresh end with their usual failure within the time-outs
// plus one second. The test waits on each call, never for a fixed time.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <future>

#include "../PrivateServer.h"
#include "../servers/ServersTestSupport.h"
#include "TestSupport.h"
#include "database/connection/MysqlTimeouts.h"
#include "database/servers/Servers.h"
#include "platform/IniFile.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

constexpr TMysqlTimeouts Short{2, 2, 2};
constexpr auto Slack = 1s;

// Runs call on a thread of its own and waits for it at most limit; true when
// it ended within it. A call that overruns is still waited for before the
// test goes on.
bool EndsWithin(std::chrono::milliseconds limit, const std::function<void()>& call) {
    std::future<void> running = std::async(std::launch::async, call);
    const bool inTime = running.wait_for(limit) == std::future_status::ready;
    running.wait();
    return inTime;
}

class MysqlTimeoutsTest : public TDatabaseTest {
protected:
    void SetUp() override {
        TDatabaseTest::SetUp();
        SetMysqlTimeouts(Short);
    }
    void TearDown() override {
        SetMysqlTimeouts({});
        TDatabaseTest::TearDown();
    }
    TTestProfile Profile;
};

TEST_F(MysqlTimeoutsTest, DefaultsAndSettings) {
    TIniFile settings(Profile.ProgramFolder() + "timeouts.ini");
    const TMysqlTimeouts defaults = ReadMysqlTimeouts(settings);
    EXPECT_EQ(defaults.Connect, 5u);
    EXPECT_EQ(defaults.Read, 60u);
    EXPECT_EQ(defaults.Write, 60u);
    settings.WriteInteger("Database", "ConnectTimeout", 7);
    settings.WriteInteger("Database", "ReadTimeout", 0);
    settings.WriteInteger("Database", "WriteTimeout", 600);
    const TMysqlTimeouts read = ReadMysqlTimeouts(settings);
    EXPECT_EQ(read.Connect, 7u);
    EXPECT_EQ(read.Read, 60u);
    EXPECT_EQ(read.Write, 600u);
}

TEST_F(MysqlTimeoutsTest, SilentListenerAndFrozenServerEndEveryCall) {
    TSilentListener silent;
    ASSERT_GT(silent.Port(), 0);
    TPrivateServer frozen;
    ASSERT_TRUE(frozen.Started());
    struct TCase {
        const char* what;
        int port;
        QString password;
    } cases[] = {{"silent listener", silent.Port(), QStringLiteral("pw")},
                 {"frozen server", frozen.Server().Port, frozen.Server().Password}};
    // Made while the server still answers: its next statement meets the frozen one.
    Nicks.Nicks["frozen"] = {Server.Host, QString::number(frozen.Server().Port), "root", frozen.Server().Password, {}};
    TMysqlCustom open;
    ASSERT_TRUE(open.Connect(QStringLiteral("frozen")));
    frozen.Freeze();
    const auto connectLimit = std::chrono::seconds(Short.Connect) + Slack;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TMysqlCustom connection;
        bool connected = true;
        EXPECT_TRUE(EndsWithin(connectLimit, [&] {
            connected = connection.Connect(QString(), Server.Host, "root", c.password, c.port);
        }));
        EXPECT_FALSE(connected);
        EXPECT_NE(connection.LastError, 0);

        // Refresh asks the host on a pool thread; its results come back on this one.
        TServers servers;
        servers.Add(Server.Host, QString::number(c.port), "root", c.password, "", "kept");
        int done = 0;
        QElapsedTimer clock;
        clock.start();
        servers.Refresh(nullptr, [&] { ++done; });
        ASSERT_TRUE(ProcessEventsUntil([&] { return done > 0; }));
        EXPECT_LE(clock.elapsed(), std::chrono::milliseconds(connectLimit).count());
        EXPECT_FALSE(servers.Refreshing());
        int again = 0;
        servers.Refresh(nullptr, [&] { ++again; });
        ASSERT_TRUE(ProcessEventsUntil([&] { return again > 0; }));
    }
    // A statement on the frozen server: the read times out, and the one
    // reconnect it makes times out as a connect.
    TMysqlResult rows{{"not run"}};
    EXPECT_TRUE(EndsWithin(std::chrono::seconds(Short.Read + Short.Connect) + Slack,
                           [&] { rows = open.Select("SELECT 1"); }));
    EXPECT_TRUE(rows.empty());
    frozen.Thaw();
    // Back: the next statement connects again.
    EXPECT_EQ(open.Select("SELECT 1"), (TMysqlResult{{"1"}}));
}

// A reconnect after the server was down and came back selects the database
// the connection was on, also when attempts failed while it was down.
TEST_F(MysqlTimeoutsTest, ReconnectAfterARestartKeepsTheDatabase) {
    TPrivateServer restarted;
    ASSERT_TRUE(restarted.Started());
    TMysqlCustom admin;
    ASSERT_TRUE(admin.Connect(QString(), Server.Host, "root", restarted.Server().Password, restarted.Server().Port));
    ASSERT_TRUE(admin.MysqlQuery("CREATE DATABASE kept"));
    ASSERT_TRUE(admin.MysqlQuery("CREATE TABLE kept.t (x INT)"));
    ASSERT_TRUE(admin.MysqlQuery("INSERT INTO kept.t VALUES (7)"));
    Nicks.Nicks["restarted"] = {Server.Host, QString::number(restarted.Server().Port), "root",
                                restarted.Server().Password, "kept"};
    TMysqlCustom connection;
    ASSERT_TRUE(connection.Connect(QStringLiteral("restarted")));
    ASSERT_TRUE(restarted.Stop());
    EXPECT_TRUE(connection.Select("SELECT x FROM t").empty());
    EXPECT_FALSE(connection.Reconnect());
    EXPECT_EQ(connection.DBName(), "kept");
    ASSERT_TRUE(restarted.Start());
    EXPECT_EQ(connection.Select("SELECT x FROM t"), (TMysqlResult{{"7"}}));
    EXPECT_TRUE(connection.ConnectedToDB());
}

}  // namespace
}  // namespace zentrel::test
