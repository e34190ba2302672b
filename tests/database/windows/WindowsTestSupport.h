#pragma once
// Support of the database-window tests: the program-wide server list (on a
// profile of its own) lists the test server's root login with the test's
// application database, which MainDB is connected to. The connection under
// test, Moltrax, stays on the test's own nick.

#include "../schema/SchemaTestSupport.h"
#include "../servers/ServersTestSupport.h"

namespace zentrel::test {

class TWindowsDbTest : public TSchemaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Port() const { return QString::number(Server.Port); }
    // The nick of the test's database in the server list.
    QString DatabaseNick() const;
    // The first cell of a statement in the test's database.
    QByteArray Cell(const QByteArray& query);
    int Count(const QByteArray& table) { return Cell("SELECT count(*) FROM " + table).toInt(); }
    // Inserts a row and gives its id.
    int Insert(const QByteArray& table, const QByteArray& columns, const QByteArray& values);

    TTestProfile Profile;
};

}  // namespace zentrel::test
