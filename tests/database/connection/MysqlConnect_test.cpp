/*
 * Checks how a connection is opened, kept, renewed and refused against a running test server.
 * Connect takes either a nick, looked up in the settings held by Nicks, or an empty nick with
 * host, user, password and port. Failures come back as a false result, a queued message, a dialog
 * or an exception, and the tests pin down which one applies. The last two tests replace the client
 * library that the connections share, so they drop the fixture's connections first and restore the
 * library at the end.
 */
#include "database/connection/MysqlCustom.h"

#include <gtest/gtest.h>

#include "../DatabaseTestSupport.h"
#include "database/connection/MysqlLibrary.h"
#include "platform/Exceptions.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

class MysqlConnectTest : public TDatabaseTest {};

struct THostCase {
    const char* Host;
    bool Reaches;  // the test server listens on 127.0.0.1 only
};

}  // namespace

TEST_F(MysqlConnectTest, LocalhostInAnyCaseWithBlanksReachesTheLoopbackAddressLongerNamesPassUnchanged) {
    // On Unix the MySQL client library takes the name localhost as a request for the socket file
    // and not for TCP, so reaching the server by its port depends on the replacement by 127.0.0.1.
    const THostCase cases[] = {{"localhost", true}, {" LocalHost ", true}, {"LOCALHOST", true},
                               {"127.0.0.1", true}, {"localhost2", false}};
    for (const THostCase& c : cases) {
        TMysqlCustom connection;
        const bool ok = connection.Connect("", c.Host, Server.User, Server.Password, Server.Port);
        EXPECT_EQ(ok, c.Reaches) << c.Host;
        EXPECT_EQ(connection.Connected(), c.Reaches) << c.Host;
        if (!c.Reaches) {
            // The error text has to name localhost2 in full, which shows that the replacement
            // matches the whole name and not its beginning.
            EXPECT_TRUE(connection.LastErrorStr.contains(QString(c.Host).trimmed())) << connection.LastErrorStr.toStdString();
        }
    }
    EXPECT_EQ(PendingErrorCount(), 1) << "the failed connect is shown once";
}

TEST_F(MysqlConnectTest, EmptyHostOrUserIsReportedWithoutAnAttempt) {
    // Text of blanks counts as empty, for the user in the first pair and for the host in the
    // second.
    for (const auto& [host, user] : {std::pair{"localhost", "  "}, std::pair{" ", "root"}}) {
        TMysqlCustom connection;
        EXPECT_FALSE(connection.Connect("", host, user, Server.Password, Server.Port));
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(connection.LastError, 0) << "no connect was attempted";
    }
    ASSERT_EQ(PendingErrorCount(), 2);
    // Messages wait in one queue, each ending with a line break, and equal ones are not merged.
    EXPECT_EQ(PendingErrors()->GetText(),
              "ERROR: Host and User Name are to be\nERROR: Host and User Name are to be\n");
}

TEST_F(MysqlConnectTest, ConnectByTheSameNickKeepsTheConnectionAnotherNickConnectsAnew) {
    // The server gives each connection its own number, so an equal number means the connection was
    // kept and a different one means it was opened anew.
    const int64_t first = ConnectionId(*Db);
    ASSERT_GT(first, 0);
    EXPECT_TRUE(Db->Connect("test"));
    EXPECT_EQ(ConnectionId(*Db), first);
    // Both nicks hold identical settings, so the changed nick alone must cause the new connection.
    Nicks.Nicks["other"] = Nicks.Nicks["test"];
    EXPECT_TRUE(Db->Connect("other"));
    EXPECT_NE(ConnectionId(*Db), first);
    EXPECT_EQ(Db->Nick(), "other");
    EXPECT_TRUE(Db->ConnectedToDB());
    EXPECT_EQ(Db->DBName(), DatabaseName);
}

TEST_F(MysqlConnectTest, UnknownNickFailsSilently) {
    TMysqlCustom connection;
    EXPECT_FALSE(connection.Connect("nobody"));
    // Unlike a host that cannot be reached, a nick without settings queues no message.
    EXPECT_EQ(PendingErrorCount(), 0);
}

TEST_F(MysqlConnectTest, NickWithoutDatabaseConnectsToTheServerOnly) {
    Nicks.Nicks["server"] = Nicks.Nicks["test"];
    Nicks.Nicks["server"].Database.clear();
    TMysqlCustom connection;
    EXPECT_TRUE(connection.Connect("server"));
    EXPECT_TRUE(connection.Connected());
    EXPECT_FALSE(connection.ConnectedToDB());
    // The next query has to succeed over a renewed connection, and renewing must cope with an
    // empty database name.
    Kill(connection);
    EXPECT_TRUE(connection.MysqlQuery("SELECT 1"));
    EXPECT_FALSE(connection.ConnectedToDB()) << "a reconnect selects no database";
}

TEST_F(MysqlConnectTest, PortAsTextMustBeAWholeNumber) {
    TMysqlCustom connection;
    EXPECT_TRUE(connection.Connect("", Server.Host, QString::number(Server.Port), Server.User, Server.Password));
    EXPECT_EQ(connection.Port(), Server.Port);
    // The third character is the letter o. The text raises an exception and is not read as 33.
    EXPECT_THROW(connection.Connect("", Server.Host, "33o6", Server.User, Server.Password), Exception);
}

TEST_F(MysqlConnectTest, UnknownDatabaseIsShownAndLeavesTheServerConnection) {
    QString shown;
    // The hook answers the dialog so that the test does not wait for a user. It holds a reference
    // to the local variable shown, so the previous hook must be put back before this test ends.
    const TDialogHook previous = SetDialogHook({[&](const TMessageBoxRequest& r) {
                                                    shown = r.Text;
                                                    return mrOk;
                                                },
                                                {}});
    Db->SetDBName("zt_no_such_database");
    SetDialogHook(previous);
    EXPECT_TRUE(shown.contains("zt_no_such_database")) << shown.toStdString();
    EXPECT_TRUE(Db->Connected());
    EXPECT_FALSE(Db->ConnectedToDB());
    EXPECT_TRUE(Db->DBName().isEmpty());
}

TEST_F(MysqlConnectTest, ConnectionFactsAndMessages) {
    EXPECT_TRUE(Db->GetServerInfo().contains("MariaDB"));
    EXPECT_TRUE(Db->ClientInfo().startsWith("3."));
    EXPECT_FALSE(Db->Amazon());
    EXPECT_TRUE(Db->ConnectedToDBMessage());
    Db->D_isconnect();
    EXPECT_FALSE(Db->Connected());
    EXPECT_TRUE(Db->GetServerInfo().isEmpty());
    EXPECT_FALSE(Db->ConnectedToDBMessage());
    // ConnectedToDBMessage was called twice, but the call made while connected queued nothing.
    EXPECT_EQ(PendingErrors()->GetText(), "ERROR: Not connected to a database\n");
    TMysqlCustom cloud;
    cloud.Connect("", "db.eu-west-1.rds.AMAZONaws.com", "", "p", 1);  // no user: no attempt
    // The host is remembered even though no connect was attempted, and the check on it ignores
    // case.
    EXPECT_TRUE(cloud.Amazon());
}

TEST_F(MysqlConnectTest, WithoutTheClientLibraryEveryCallRaisesAndStartUpGoesOn) {
    // Handles belong to the loaded library, so both connections must be gone before it is stopped.
    Db.reset();
    Admin.reset();
    StopMysqlLibrary();
    EXPECT_FALSE(StartMysqlLibrary("libzentrel-no-such-client.so.3"));
    EXPECT_FALSE(MysqlLibraryLoaded());
    TMysqlCustom connection;
    try {
        connection.Connect("", Server.Host, Server.User, Server.Password, Server.Port);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "MySQL: libmysql not loaded");
    }
    EXPECT_THROW(connection.EscapeString("x"), Exception);
    EXPECT_FALSE(connection.Connected()) << "without a handle nothing is asked of the library";
    // The library state outlives this test, so it is loaded again, and Admin, released above, is
    // opened anew.
    EXPECT_TRUE(StartMysqlLibrary());
    Admin = NewConnection();
}

TEST_F(MysqlConnectTest, ClientOfVersion8OrNewerCountsAsMissing) {
    Db.reset();
    Admin.reset();
    // A refused version ends like a missing file, with false and nothing loaded, but the last log
    // line names the version found.
    EXPECT_FALSE(StartMysqlLibrary(ZENTREL_MYSQL8_CLIENT_STUB));
    EXPECT_FALSE(MysqlLibraryLoaded());
    ASSERT_FALSE(Logged.isEmpty());
    EXPECT_TRUE(Logged.back().contains("8.0.36")) << Logged.back().toStdString();
    EXPECT_THROW(TMysqlCustom().ClientInfo(), Exception);
    EXPECT_TRUE(StartMysqlLibrary());
    Admin = NewConnection();
}
