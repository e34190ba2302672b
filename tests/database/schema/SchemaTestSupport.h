#pragma once
// Support of the application-schema and schema-update tests.
//
// TServiceDatabaseLock holds a server-wide named lock while a test uses or
// remakes the service database, which all test processes share, and makes
// it when it is missing. TSchemaTest adds to TDatabaseTest an application
// connection Moltrax, the message boxes shown (answered with Answer), and
// databases and users made by the test, dropped after it. TStorageTest is a
// TSchemaTest in the test's application database with the progress window
// and the plate-update dialog that storing plates, classes and models uses.

#include <QImage>
#include <QStringList>

#include "../DatabaseTestSupport.h"
#include "database/schema/MysqlMoltrax.h"

namespace zentrel::test {

class TServiceDatabaseLock {
public:
    explicit TServiceDatabaseLock(TMysqlCustom& admin);
    ~TServiceDatabaseLock();
    TServiceDatabaseLock(const TServiceDatabaseLock&) = delete;
    TServiceDatabaseLock& operator=(const TServiceDatabaseLock&) = delete;

private:
    TMysqlCustom& FAdmin;
};

class TSchemaTest : public TDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A database name of this test with a suffix; dropped after the test.
    QByteArray ExtraDatabase(const QByteArray& suffix);
    // A user at "%" with the service database's EXECUTE, RELOAD and
    // REFERENCES, as a full-access user has them; dropped after the test.
    void CreateFullAccessUser(const QByteArray& user, const QByteArray& password);
    std::unique_ptr<TMysqlMoltrax> ConnectAs(const QByteArray& user, const QByteArray& password);
    // Makes the application schema in the test's own database and selects it.
    void CreateApplicationDatabase();
    // Rows of a statement on Admin, cells joined by "|".
    QStringList Rows(const QByteArray& query);

    std::unique_ptr<TMysqlMoltrax> Moltrax;
    // Texts and captions of the message boxes shown, and the answer to them.
    QStringList Boxes;
    QStringList Captions;
    TModalResult Answer = mrOk;

private:
    TDialogHook FPreviousHook;
    std::vector<QByteArray> FDatabases;
    std::vector<QByteArray> FUsers;
};

// A grey picture of a seeded diagonal pattern, as stored plate and colony
// images.
QImage GreyImage(int w, int h, int seed);

class TStorageTest : public TSchemaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first cell of a statement on `db` (on Moltrax), "<none>" without rows.
    QByteArray Cell(TMysqlCustom& db, const QByteArray& query);
    QByteArray Cell(const QByteArray& query) { return Cell(*Moltrax, query); }
    int Count(const QByteArray& table) { return Cell("SELECT count(*) FROM " + table).toInt(); }
};

}  // namespace zentrel::test
