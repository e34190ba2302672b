/*
 * Checks how a connection treats statements that fail: how often they are sent and logged, when it
 * reconnects, and what an open transaction changes. Outside a transaction a failed statement gets
 * a second attempt, on a new connection if the old one is gone; inside one, a lost connection
 * makes the rest fail up to the commit. Db does the work under test, while the separate Admin
 * connection counts the rows that really arrived. The log lines gathered in Logged and the pending
 * errors show what would be recorded and what the user would see.
 */
#include "database/connection/MysqlCustom.h"

#include <gtest/gtest.h>

#include "../DatabaseTestSupport.h"
#include "database/connection/SafeSql.h"

using namespace zentrel;
using namespace zentrel::test;

namespace {

class MysqlStatementsTest : public TDatabaseTest {
protected:
    // Counts over the Admin connection, so rows of a transaction still open on Db do not show.
    // COUNT(*) gives a row even for an empty table, so -1 means the query itself failed.
    int Count(const QByteArray& table) {
        const TMysqlResult rows = Admin->Select("SELECT COUNT(*) FROM " + SqlIdentifier(DatabaseName) + "." + table);
        return rows.empty() ? -1 : rows[0][0].toInt();
    }
    // Must ask over Db, because session counters belong to the connection that reads them. Column
    // 0 is the counter's name and column 1 its value.
    int Status(const QByteArray& name) {
        const TMysqlResult rows = Db->Select("SHOW SESSION STATUS LIKE '" + name + "'");
        return rows.empty() ? -1 : rows[0][1].toInt();
    }
};

}  // namespace

TEST_F(MysqlStatementsTest, FailingStatementIsSentAndLoggedTwiceAndWithIgnoreErrorsOnceUnlogged) {
    // A non-transactional table counts how often the statement reached the server.
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE hits(n INT) ENGINE=Aria"));
    // The insert comes before the SIGNAL and its row stays, so the table gains one row for each
    // time the call reaches the server.
    ASSERT_TRUE(Db->MysqlQuery("CREATE PROCEDURE refuse() BEGIN INSERT INTO hits VALUES (1); "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; END"));
    EXPECT_FALSE(Db->MysqlQuery("CALL refuse()"));
    EXPECT_EQ(Count("hits"), 2);
    EXPECT_EQ(LoggedFailures("CALL refuse()"), 2);
    EXPECT_TRUE(Logged.front().endsWith(" 1644 refused: CALL refuse()")) << Logged.front().toStdString();
    // 1644 is the server's error number for a raised SIGNAL that nothing handles; its MESSAGE_TEXT
    // becomes the error text.
    EXPECT_EQ(Db->LastError, 1644);
    EXPECT_EQ(Db->LastErrorStr, "refused");

    Db->IgnoreErrors = true;
    EXPECT_FALSE(Db->MysqlQuery("CALL refuse()"));
    EXPECT_EQ(Count("hits"), 3);
    // The log was not cleared, so the unchanged 2 means the call with IgnoreErrors added no line.
    EXPECT_EQ(LoggedFailures("CALL refuse()"), 2);
    EXPECT_EQ(PendingErrorCount(), 0) << "statement failures are never shown";
}

// Regression: the reconnect used the client library's default port, not the
// port of the last connect.
TEST_F(MysqlStatementsTest, AfterAKillTheNextStatementReconnectsOnTheSamePortSelectsTheDatabaseAndRuns) {
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE t(n INT)"));
    ASSERT_TRUE(Db->MysqlQuery("INSERT INTO t VALUES (7)"));
    // Taken before the kill: a different id afterwards proves a new session and not one that
    // survived.
    const int64_t before = ConnectionId(*Db);
    Kill(*Db);
    // The table is named without its database, so the row can only come back if the reconnect
    // selected the database again.
    const TMysqlResult rows = Db->Select("SELECT n FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "7");
    // The single line is the attempt on the killed connection; the second attempt succeeded.
    EXPECT_EQ(LoggedFailures("SELECT n FROM t"), 1) << Logged.join('\n').toStdString();
    EXPECT_TRUE(Db->ConnectedToDB());
    EXPECT_EQ(Db->DBName(), DatabaseName);
    EXPECT_EQ(Db->Port(), Server.Port);
    EXPECT_NE(ConnectionId(*Db), before);
    EXPECT_EQ(PendingErrorCount(), 0);
}

TEST_F(MysqlStatementsTest, FailingReconnectLogsTwiceShowsOneErrorAndTheProgramGoesOn) {
    Exec("DROP USER IF EXISTS 'zt_locked'@'127.0.0.1'");
    Exec("CREATE USER 'zt_locked'@'127.0.0.1' IDENTIFIED BY 'pw'");
    Exec("GRANT ALL ON " + SqlIdentifier(DatabaseName) + ".* TO 'zt_locked'@'127.0.0.1'");
    Nicks.Nicks["locked"] = {Server.Host, QString::number(Server.Port), "zt_locked", "pw",
                             QString::fromLatin1(DatabaseName)};
    TMysqlCustom connection;
    ASSERT_TRUE(connection.Connect("locked"));
    // A locked account refuses new logins but keeps its running sessions. So the lock comes after
    // Connect, and the kill after the lock, which leaves the reconnect no chance to succeed.
    Exec("ALTER USER 'zt_locked'@'127.0.0.1' ACCOUNT LOCK");
    Kill(connection);
    Logged.clear();
    EXPECT_FALSE(connection.MysqlQuery("SELECT 1"));
    EXPECT_EQ(LoggedFailures("SELECT 1"), 2) << Logged.join('\n').toStdString();
    EXPECT_EQ(PendingErrorCount(), 1);
    EXPECT_FALSE(connection.Connected());
    Exec("DROP USER 'zt_locked'@'127.0.0.1'");
}

TEST_F(MysqlStatementsTest, NestedTransactionsSendOneStartAndOneEnd) {
    struct TCase {
        const char* Steps;  // S start, C commit, R rollback
        int Begins, Commits, Rollbacks, DepthAfter;
    };
    // The depth decides what is sent. In SSCC it runs 1, 2, 1, 0, and only the first start and the
    // last commit reach the server. A rollback ends everything at once, so SSR goes from 2 to 0,
    // and the C in SRC then finds nothing open.
    const TCase cases[] = {
        {"C", 0, 0, 0, 0},   {"S", 1, 0, 0, 1},    {"SC", 1, 1, 0, 0},  {"SSCC", 1, 1, 0, 0},
        {"SSC", 1, 0, 0, 1}, {"SSR", 1, 0, 1, 0},  {"SRC", 1, 0, 1, 0}, {"R", 0, 0, 0, 0},
        {"SCSC", 2, 2, 0, 0},
    };
    for (const TCase& c : cases) {
        // The counters grow over the whole session, so each case compares against its own starting
        // values.
        const int begins = Status("Com_begin"), commits = Status("Com_commit"),
                  rollbacks = Status("Com_rollback");
        for (const char* step = c.Steps; *step; ++step) {
            if (*step == 'S') Db->StartTransaction();
            if (*step == 'C') Db->Commit();
            if (*step == 'R') Db->Rollback();
        }
        EXPECT_EQ(Status("Com_begin") - begins, c.Begins) << c.Steps;
        EXPECT_EQ(Status("Com_commit") - commits, c.Commits) << c.Steps;
        EXPECT_EQ(Status("Com_rollback") - rollbacks, c.Rollbacks) << c.Steps;
        EXPECT_EQ(Db->TransactionCount(), c.DepthAfter) << c.Steps;
        // Closes what cases such as S and SSC leave open, so that the next one starts at depth 0.
        // The next case reads its starting values after this, so this rollback is not counted
        // there.
        Db->Rollback();
    }
}

TEST_F(MysqlStatementsTest, CommittedTransactionKeepsItsRowsAndRolledBackOneNone) {
    // The engine must be transactional, or the rolled back row would stay in the table.
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE t(n INT) ENGINE=InnoDB"));
    Db->StartTransaction();
    Db->MysqlQuery("INSERT INTO t VALUES (1)");
    Db->Rollback();
    Db->StartTransaction();
    Db->StartTransaction();
    Db->MysqlQuery("INSERT INTO t VALUES (2)");
    EXPECT_TRUE(Db->Commit());
    EXPECT_EQ(Count("t"), 0) << "the inner commit leaves the transaction open";
    EXPECT_TRUE(Db->Commit());
    // The one row is 2, since row 1 went with the rollback.
    EXPECT_EQ(Count("t"), 1);
}

// Regression: a statement failing inside a transaction was retried on a new
// connection, outside the transaction, so half the work was committed.
TEST_F(MysqlStatementsTest, ConnectionLostInsideATransactionCommitsNothing) {
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE t(n INT) ENGINE=InnoDB"));
    Db->StartTransaction();
    EXPECT_TRUE(Db->MysqlQuery("INSERT INTO t VALUES (1)"));
    // The server rolls back the open transaction when its session ends, so row 1 is already lost
    // when the next insert is tried.
    Kill(*Db);
    EXPECT_FALSE(Db->MysqlQuery("INSERT INTO t VALUES (2)"));
    EXPECT_FALSE(Db->MysqlQuery("INSERT INTO t VALUES (3)"));
    // The commit reports the failure and also resets the depth to 0, which is what lets the insert
    // of 4 reconnect. The final count of 1 is that row alone.
    EXPECT_FALSE(Db->Commit());
    EXPECT_EQ(Count("t"), 0);
    EXPECT_EQ(PendingErrors()->GetText(), "ERROR: Transaction rolled back: a statement in it failed\n");
    EXPECT_EQ(Db->TransactionCount(), 0);
    EXPECT_TRUE(Db->MysqlQuery("INSERT INTO t VALUES (4)")) << "outside a transaction it reconnects again";
    EXPECT_EQ(Count("t"), 1);
}

// Regression: a failed statement was logged whole, megabytes for an image save.
TEST_F(MysqlStatementsTest, LongFailingStatementIsLoggedCutWithItsLength) {
    // The statement has 8 + 3000 + 20 = 3028 bytes, and that full length is what the log line must
    // end with.
    const QByteArray statement = "SELECT '" + QByteArray(3000, 'x') + "' FROM no_such_table";
    Db->IgnoreErrors = false;
    EXPECT_FALSE(Db->MysqlQuery(statement));
    ASSERT_EQ(Logged.size(), 2);
    for (const QString& line : Logged) {
        EXPECT_TRUE(line.endsWith(QString(" ... (%1 bytes)").arg(statement.size()))) << line.left(80).toStdString();
        // The log keeps the first 1000 bytes: the 8 of SELECT ' and 992 times x.
        EXPECT_TRUE(line.contains(": SELECT '" + QString(992, 'x') + " ..."));
        EXPECT_LT(line.size(), 1200);
    }
}

TEST_F(MysqlStatementsTest, FailingStatementHoldingAPasswordLeavesNoTraceOfIt) {
    const QByteArray statement = "CREATE USER 'zt_pw'@'127.0.0.1' IDENTIFIED BY 'Hush-7731' NONSENSE";
    // NONSENSE makes the server reject the statement. The second argument is the text logged in
    // its place, so a caller with a password in the statement has to pass a masked copy.
    EXPECT_FALSE(Db->MysqlQuery(statement, "CREATE USER 'zt_pw'@'127.0.0.1' IDENTIFIED BY '***'"));
    EXPECT_EQ(LoggedFailures("CREATE USER 'zt_pw'@'127.0.0.1' IDENTIFIED BY '***'"), 2);
    // Checks whole lines, since they also carry the server's own error message.
    for (const QString& line : Logged) EXPECT_FALSE(line.contains("Hush-7731")) << line.toStdString();
}

TEST_F(MysqlStatementsTest, SelectCountAndLastInsertId) {
    ASSERT_TRUE(Db->MysqlQuery("CREATE TABLE t(id INT AUTO_INCREMENT PRIMARY KEY, n INT)"));
    ASSERT_TRUE(Db->MysqlQuery("INSERT INTO t(n) VALUES (5),(6)"));
    EXPECT_EQ(Db->LastInsertId(), 1) << "the first id of a multi-row insert";
    ASSERT_TRUE(Db->MysqlQuery("INSERT INTO t(n) VALUES (7)"));
    EXPECT_EQ(Db->LastInsertId(), 3);
    EXPECT_EQ(Db->SelectCount("t", ""), 3);
    EXPECT_EQ(Db->SelectCount("t", "n>5"), 2);
    Db->IgnoreErrors = true;
    // A failed count gives 0, which a caller cannot tell from an empty table by the result alone.
    EXPECT_EQ(Db->SelectCount("no_such_table", ""), 0);
    EXPECT_EQ(TMysqlCustom().LastInsertId(), 0);
}
