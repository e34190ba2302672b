/*
 * Prepares and clears away what the schema and storage tests share on the server: the service
 * database under its lock, the test's users and databases, and the hook that records message
 * boxes. Helpers prepare and inspect through Admin, while Moltrax is the connection under test.
 * Databases and users are recorded when they are named, and TearDown drops whatever was recorded.
 * Each fixture starts its base first and ends it last, so the connections outlive what is built on
 * them.
 */
#include "SchemaTestSupport.h"

#include "database/connection/SafeSql.h"
#include "database/schema/ServiceDatabase.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UUpdatePlate.h"

namespace zentrel::test {

TServiceDatabaseLock::TServiceDatabaseLock(TMysqlCustom& admin) : FAdmin(admin) {
    // Waits up to 600 seconds; GET_LOCK answers 1 when taken, 0 on timeout and NULL on an error.
    // The lock belongs to the session, so the destructor must release it through the same
    // connection.
    const TMysqlResult locked = FAdmin.Select("SELECT GET_LOCK('zentrel_service_database', 600)");
    EXPECT_TRUE(!locked.empty() && locked[0][0] == "1") << "service database lock not taken";
    const TMysqlResult present = FAdmin.Select(
        "SELECT count(*) FROM information_schema.routines WHERE routine_schema='moltrax_info'");
    // A complete service database has two routines, setaccess and showinnodbstatus. Fewer means it
    // is missing or was made for a cloud host, and it is then made anew.
    if (present.empty() || present[0][0].toInt() < 2) {
        EXPECT_TRUE(InitServiceDatabase(FAdmin)) << FAdmin.LastErrorStr.toStdString();
    }
}

TServiceDatabaseLock::~TServiceDatabaseLock() { FAdmin.Select("SELECT RELEASE_LOCK('zentrel_service_database')"); }

void TSchemaTest::SetUp() {
    TDatabaseTest::SetUp();
    // The hook captures this, so TearDown has to restore the previous one before the fixture is
    // gone.
    FPreviousHook = SetDialogHook({[this](const TMessageBoxRequest& r) {
                                       Boxes << r.Text;
                                       Captions << r.Caption;
                                       return Answer;
                                   },
                                   {}});
    Moltrax = std::make_unique<TMysqlMoltrax>();
    ASSERT_TRUE(Moltrax->Connect(QString(), Server.Host, Server.User, Server.Password, Server.Port));
}

void TSchemaTest::TearDown() {
    // The connection closes first, so it no longer has a database selected that is dropped next.
    Moltrax.reset();
    for (const QByteArray& database : FDatabases) Admin->MysqlQuery("DROP DATABASE IF EXISTS " + SqlIdentifier(database));
    for (const QByteArray& user : FUsers) {
        Admin->MysqlQuery("DROP USER IF EXISTS " + SqlLiteral(*Admin, user) + "@'%'");
        // Matches by user alone and so also removes rows under other hosts, which DROP USER for
        // '%' leaves.
        Admin->MysqlQuery("DELETE FROM mysql.db WHERE User=" + SqlLiteral(*Admin, user));
    }
    SetDialogHook(FPreviousHook);
    TDatabaseTest::TearDown();
}

QByteArray TSchemaTest::ExtraDatabase(const QByteArray& suffix) {
    // Room for the suffix and for the escapes of the name's privilege pattern.
    const QByteArray name = DatabaseName.left(58 - suffix.size()) + "_" + suffix;
    Admin->MysqlQuery("DROP DATABASE IF EXISTS " + SqlIdentifier(name));
    FDatabases.push_back(name);
    return name;
}

void TSchemaTest::CreateFullAccessUser(const QByteArray& user, const QByteArray& password) {
    // Recorded before anything is created, so a failure halfway is still cleaned up.
    FUsers.push_back(user);
    const QByteArray account = SqlLiteral(*Admin, user) + "@'%'";
    Admin->MysqlQuery("DROP USER IF EXISTS " + account);
    Admin->MysqlQuery("DELETE FROM mysql.db WHERE User=" + SqlLiteral(*Admin, user));
    Exec("CREATE USER " + account + " IDENTIFIED BY " + SqlLiteral(*Admin, password));
    Exec("GRANT EXECUTE ON moltrax_info.* TO " + account);
    Exec("GRANT RELOAD ON *.* TO " + account);
    Exec("GRANT REFERENCES ON *.* TO " + account);
    // The DELETE above changes mysql.db directly, which the server notices only after a reload.
    Exec("FLUSH PRIVILEGES");
}

std::unique_ptr<TMysqlMoltrax> TSchemaTest::ConnectAs(const QByteArray& user, const QByteArray& password) {
    auto connection = std::make_unique<TMysqlMoltrax>();
    EXPECT_TRUE(connection->Connect(QString(), Server.Host, QString::fromLatin1(user),
                                    QString::fromLatin1(password), Server.Port));
    return connection;
}

void TSchemaTest::CreateApplicationDatabase() {
    // The database has to go first so that CreateDB builds the schema from nothing.
    Exec("DROP DATABASE " + SqlIdentifier(DatabaseName));
    {
        TServiceDatabaseLock lock(*Admin);
        Moltrax->CreateDB(DatabaseName);
    }
    Moltrax->SetDBName(DatabaseName);
    ASSERT_TRUE(Moltrax->ConnectedToDB());
}

QStringList TSchemaTest::Rows(const QByteArray& query) {
    QStringList rows;
    for (const TMysqlRow& row : Admin->Select(query)) {
        QStringList cells;
        for (const QByteArray& cell : row) cells << QString::fromLatin1(cell);
        rows << cells.join('|');
    }
    return rows;
}

QImage GreyImage(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        // For x 100, y 2 and seed 1 the sum is 300 + 10 + 17 = 327, stored as 71.
        for (int x = 0; x < w; ++x) line[x] = static_cast<uchar>((x * 3 + y * 5 + seed * 17) % 256);
    }
    return image;
}

void TStorageTest::SetUp() {
    TSchemaTest::SetUp();
    CreateTriprogress();
    CreateUpdatePlateDlg();
    CreateApplicationDatabase();
    // Boxes from the preparation are dropped, so a test sees only its own.
    Boxes.clear();
}

void TStorageTest::TearDown() {
    FreeUpdatePlateDlg();
    FreeTriprogress();
    TSchemaTest::TearDown();
}

QByteArray TStorageTest::Cell(TMysqlCustom& db, const QByteArray& query) {
    const TMysqlResult rows = db.Select(query);
    // The marker keeps a missing row apart from an empty cell.
    return rows.empty() ? QByteArray("<none>") : rows[0][0];
}

}  // namespace zentrel::test
