/*
 * Sets up a database-window test: a server list with one login for the test's own database, and
 * MainDB connected through it; TearDown takes these down in the opposite order.
 */
#include "WindowsTestSupport.h"

#include "database/connection/SafeSql.h"
#include "database/servers/Servers.h"
#include "database/storage/MainDB.h"

namespace zentrel::test {

void TWindowsDbTest::SetUp() {
    StartServers();
    TSchemaTest::SetUp();
    // A fatal failure in the base SetUp leaves just that function, so it is checked here before
    // the database is used.
    if (HasFatalFailure()) return;
    CreateApplicationDatabase();
    SetNickResolver(&Servers());
    Servers().Add(Server.Host, Port(), Server.User, Server.Password, "", QString::fromLatin1(DatabaseName));
    StartMainDB();
    ASSERT_TRUE(MainDB().Connect(DatabaseNick()));
    Logged.clear();
    Boxes.clear();
}

void TWindowsDbTest::TearDown() {
    StopMainDB();
    TSchemaTest::TearDown();
    StopServers();
}

QString TWindowsDbTest::DatabaseNick() const {
    return TServers::MakeNick(Server.Host, Port(), Server.User, QString::fromLatin1(DatabaseName));
}

QByteArray TWindowsDbTest::Cell(const QByteArray& query) {
    const TMysqlResult rows = Db->Select(query);
    return rows.empty() || rows[0].empty() ? QByteArray("<none>") : rows[0][0];
}

int TWindowsDbTest::Insert(const QByteArray& table, const QByteArray& columns, const QByteArray& values) {
    const QByteArray statement = "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")";
    EXPECT_TRUE(Db->MysqlQuery(statement)) << statement.constData();
    // MySQL keeps this id per connection, so it is asked through the same Db that ran the insert.
    return Cell("SELECT LAST_INSERT_ID()").toInt();
}

}  // namespace zentrel::test
