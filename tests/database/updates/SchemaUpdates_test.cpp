// Schema updates of older application databases on the test server: the
// statements built from the table cache, the update window driven tick by
// tick, and the command over the checked databases.

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "../schema/SchemaTestSupport.h"
#include "database/connection/SafeSql.h"
#include "database/updates/ApplyUpdates.h"
#include "database/updates/Uupdatetable.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

// Drives Tupdatetable without real time passing: CreateOldDatabase builds a database that lacks
// columns, Apply hooks the window's Shown callback and calls OnTimer by hand, and the tests then
// read the recorded labels, the log and information_schema. TSchemaTest supplies the server, the
// Admin and Moltrax connections and the Logged lines.
class SchemaUpdatesTest : public TSchemaTest {
protected:
    // Qualifies the table with its database, so the statements work whatever database the
    // connection has selected. Only the database part goes through SqlIdentifier; name is appended
    // as it is and must be valid SQL unquoted.
    QByteArray Table(const QByteArray& database, const char* name) { return SqlIdentifier(database) + "." + name; }

    // An application database of an older format: plate without robotid and
    // csr, colony without checked, class without experimentid and
    // update_time, model without update_time, class_plate without colonies.
    void CreateOldDatabase(const QByteArray& database, bool withClass = true) {
        // IF NOT EXISTS lets the same helper fill the test's own database and one from
        // ExtraDatabase that may not exist yet.
        Admin->MysqlQuery("CREATE DATABASE IF NOT EXISTS " + SqlIdentifier(database));
        Exec("CREATE TABLE " + Table(database, "plate") +
             " (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,barcode CHAR(80),name CHAR(80),experimentid INT,"
             "update_time DATETIME,incubation_time INT,temperature INT,colonycount INT,deviceid INT,"
             "camera_serial INT UNSIGNED,dpm DOUBLE,agarcompensation DOUBLE,maxdiameter DOUBLE,exposure DOUBLE)");
        Exec("CREATE TABLE " + Table(database, "colony") +
             " (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,name CHAR(8),roundness DOUBLE,exposure DOUBLE,"
             "chain INT,color INT)");
        // Leaving class out makes the ALTER of that table fail on the server while the other
        // tables can still be altered.
        if (withClass) Exec("CREATE TABLE " + Table(database, "class") + " (id INT PRIMARY KEY,name CHAR(80))");
        Exec("CREATE TABLE " + Table(database, "model") + " (id INT PRIMARY KEY,data LONGBLOB)");
        Exec("CREATE TABLE " + Table(database, "class_plate") + " (classid INT,plateid INT)");
        Exec("CREATE TABLE " + Table(database, "catalognumber") + " (id INT PRIMARY KEY,genusid INT,speciesid INT,"
             "subspeciesid INT,serotypeid INT,pathotypeid INT,resistanceid INT,pathogenicityid INT)");
        // These three rows are the only ones the helper inserts, and OldDatabaseIsBroughtUpToDate
        // expects a window total of 3 from them.
        Exec("INSERT INTO " + Table(database, "plate") + " (name,deviceid) VALUES ('a',1),('b',2),('c',3)");
    }

    // Matches the end of a line, so whatever the log puts before the message is ignored, but text
    // after it prevents a match.
    bool LoggedLine(const QString& text) const {
        return std::any_of(Logged.begin(), Logged.end(), [&](const QString& line) { return line.endsWith(text); });
    }
    // Sorting by ordinal_position keeps the physical column order, so a test sees where an AFTER
    // clause placed a column and not merely that it exists.
    QString PlateColumns(const QByteArray& database) {
        return Rows("SELECT column_name FROM information_schema.columns WHERE table_schema=" +
                    SqlLiteral(*Admin, database) + " AND table_name='plate' ORDER BY ordinal_position")
            .join(',');
    }
    // Runs the command with the window driven by hand: once the worker is
    // done, whatever check comes first, then the ticks of the countdown.
    void Apply(const QStringList& databases, const std::function<void(Tupdatetable&)>& whileRunning = {}) {
        // The callback stays in Window after Apply returns, so it holds its own copy of
        // whileRunning instead of a reference to the parameter.
        Window.Shown = [this, whileRunning](Tupdatetable& window) {
            // With the timer stopped, ticks come from the explicit OnTimer calls alone, which
            // makes the recorded countdown repeatable.
            window.Timer->stop();
            ++Shown;
            if (whileRunning) whileRunning(window);
            // A failed ASSERT returns from this lambda only, not from Apply or the test, so the
            // expectations after Apply still run.
            ASSERT_TRUE(window.WaitDone(60s));
            // Delivers the events still queued for this thread before the labels are read.
            QCoreApplication::processEvents();
            RowLabels << window.Label1->text() + " / " + window.Label2->text();
            CountDown.clear();
            // Runs until the window hides itself. The size check allows one call more than
            // CountDownTicks, so a window that never closes gives an overlong list and a failed
            // comparison instead of an endless loop.
            while (window.isVisible() && CountDown.size() <= Tupdatetable::CountDownTicks) {
                window.OnTimer();
                CountDown << window.Label3->text();
            }
        };
        ApplyUpdates(*Moltrax, Server.Port, databases, Window);
    }

    // One window serves every database of a run, so what is read from it after Apply describes the
    // last use.
    Tupdatetable Window;
    // Counts how often the window was shown; Window.Shown is the callback that increments it.
    int Shown = 0;
    // Gains one entry per shown window, while CountDown is cleared each time and keeps only the
    // last countdown.
    QStringList RowLabels;
    QStringList CountDown;
};

TEST_F(SchemaUpdatesTest, StatementsOfAnOldDatabase) {
    CreateOldDatabase(DatabaseName);
    // The statements are built for the selected database, so the name must be set first.
    Moltrax->SetDBName(DatabaseName);
    const TUpdateStatements expected{
        {"plate", "add robotid INT after deviceid,add csr INT after robotid"},
        {"colony", "add checked INT default 1 after name"},
        {"class", "add experimentid INT after name,add update_time DATETIME after name"},
        {"model", "add update_time DATETIME after data"},
        {"class_plate", "add colonies LONGBLOB"}};
    // The comparison covers order too. For class, both columns go after name, so running the
    // statement would give name, update_time, experimentid.
    EXPECT_EQ(BuildUpdateStatements(*Moltrax), expected);
    EXPECT_EQ(UpdateStatement(expected[0]), "alter table plate add robotid INT after deviceid,add csr INT after robotid");
}

// The statements are only built and compared here, never run, so it does not matter that some name
// columns, such as deviceid, that the table does not have.
TEST_F(SchemaUpdatesTest, MissingTablesLackEveryColumn) {
    Exec("CREATE TABLE " + Table(DatabaseName, "plate") + " (id INT PRIMARY KEY)");
    auto connection = NewConnection();
    connection->SetDBName(DatabaseName);
    const TUpdateStatements expected{
        {"plate", "add agarcompensation DOUBLE after dpm,add colonycount INT after incubation_time,"
                  "add camera_serial INT UNSIGNED after deviceid,add update_time DATETIME after experimentid,"
                  "add exposure DOUBLE after maxdiameter,add barcode CHAR(80) after id,"
                  "add temperature INT after incubation_time,add robotid INT after deviceid,"
                  "add csr INT after robotid"},
        // Each column is added before another is placed after it.
        {"colony", "add checked INT default 1 after name,add exposure DOUBLE after roundness,"
                   "add chain INT after exposure,add color INT after chain"},
        {"class", "add experimentid INT after name,add update_time DATETIME after name"},
        {"model", "add update_time DATETIME after data"},
        {"class_plate", "add colonies LONGBLOB"}};
    EXPECT_EQ(BuildUpdateStatements(*connection), expected);
}

TEST_F(SchemaUpdatesTest, CurrentDatabaseNeedsNoStatement) {
    CreateApplicationDatabase();
    EXPECT_TRUE(BuildUpdateStatements(*Moltrax).empty());
    Apply({QString::fromLatin1(DatabaseName)});
    // With nothing to alter the window is not opened at all, yet the log still reports the
    // database as up to date.
    EXPECT_EQ(Shown, 0);
    EXPECT_TRUE(LoggedLine("Info: The database \"" + QString::fromLatin1(DatabaseName) + "\" is up to date"));
    EXPECT_TRUE(Moltrax->DBName().isEmpty());
}

TEST_F(SchemaUpdatesTest, OldDatabaseIsBroughtUpToDate) {
    CreateOldDatabase(DatabaseName);
    Apply({QString::fromLatin1(DatabaseName)});
    EXPECT_EQ(Shown, 1);
    EXPECT_EQ(Window.total(), 3);
    EXPECT_EQ(RowLabels, QStringList{"Table:     class_plate / Statement: add colonies LONGBLOB"});
    // Each label is stored after its OnTimer call, so fifteen calls give 15 down to 1, and the
    // list holds no 0.
    EXPECT_EQ(CountDown, (QStringList{"15", "14", "13", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2",
                                      "1"}));
    EXPECT_FALSE(Window.isVisible());
    // robotid lands after deviceid, then csr after robotid, which puts both ahead of
    // camera_serial.
    EXPECT_EQ(PlateColumns(DatabaseName),
              "id,barcode,name,experimentid,update_time,incubation_time,temperature,colonycount,deviceid,robotid,csr,"
              "camera_serial,dpm,agarcompensation,maxdiameter,exposure");
    // IFNULL turns a missing default into '-', so the result 1 shows that the default itself was
    // applied.
    EXPECT_EQ(Rows("SELECT IFNULL(column_default,'-') FROM information_schema.columns WHERE table_schema=" +
                   SqlLiteral(*Admin, DatabaseName) + " AND table_name='colony' AND column_name='checked'"),
              QStringList{"1"});
    EXPECT_TRUE(LoggedLine("Info: The database \"" + QString::fromLatin1(DatabaseName) + "\" is up to date"));
    // The selection added the tables an older database lacks.
    EXPECT_EQ(Rows("SELECT count(*) FROM information_schema.tables WHERE table_schema=" +
                   SqlLiteral(*Admin, DatabaseName) + " AND table_name IN ('taxonomy','appendix')"),
              QStringList{"2"});
}

TEST_F(SchemaUpdatesTest, WindowShowsTheRowBeingApplied) {
    CreateOldDatabase(DatabaseName);
    // Added without the default 1, yet no colony statement is expected: having a column of that
    // name is enough.
    Exec("ALTER TABLE " + Table(DatabaseName, "colony") + " ADD checked INT");
    Exec("ALTER TABLE " + Table(DatabaseName, "class") + " ADD experimentid INT, ADD update_time DATETIME");
    Exec("ALTER TABLE " + Table(DatabaseName, "model") + " ADD update_time DATETIME");
    Exec("ALTER TABLE " + Table(DatabaseName, "class_plate") + " ADD colonies LONGBLOB");
    // Only plate still lacks columns, so its statement is the last one the labels show.
    Apply({QString::fromLatin1(DatabaseName)});
    EXPECT_EQ(RowLabels, QStringList{"Table:     plate / Statement: add robotid INT after deviceid,"
                                     "add csr INT after robotid"});
}

TEST_F(SchemaUpdatesTest, DatabaseWithoutClassReportsThatStatementAndGetsTheOthers) {
    CreateOldDatabase(DatabaseName, false);
    Apply({QString::fromLatin1(DatabaseName)});
    EXPECT_EQ(Shown, 1);
    EXPECT_TRUE(PlateColumns(DatabaseName).contains("robotid,csr"));
    // The four are update_time in plate, which was there from the start, and in model, checked in
    // colony and colonies in class_plate. A class table would have added a fifth.
    EXPECT_EQ(Rows("SELECT count(*) FROM information_schema.columns WHERE table_schema=" +
                   SqlLiteral(*Admin, DatabaseName) + " AND column_name IN ('checked','colonies','update_time')"),
              QStringList{"4"});
    EXPECT_FALSE(LoggedLine("Info: The database \"" + QString::fromLatin1(DatabaseName) + "\" is up to date"));
    const QString reported = "ERROR: The database \"" + QString::fromLatin1(DatabaseName) +
                             "\" was not updated: table class: ";
    EXPECT_EQ(std::count_if(Logged.begin(), Logged.end(),
                            [&](const QString& line) { return line.contains(reported) && line.endsWith("class' doesn't exist"); }),
              1)
        << Logged.join('\n').toStdString();
}

TEST_F(SchemaUpdatesTest, CloseButtonWaitsForTheWorker) {
    CreateOldDatabase(DatabaseName);
    // An open transaction that has read plate keeps its ALTER waiting.
    auto blocker = NewConnection();
    // The read below takes a metadata lock on plate that lasts until the transaction ends, which
    // holds the worker at its first statement until the COMMIT.
    ASSERT_TRUE(blocker->MysqlQuery("START TRANSACTION"));
    ASSERT_EQ(blocker->Select("SELECT id FROM " + Table(DatabaseName, "plate")).size(), 3u);
    bool enabledEarly = true;
    bool closedEarly = true;
    // Both flags start as true, so the test also fails if this callback never runs.
    Apply({QString::fromLatin1(DatabaseName)}, [&](Tupdatetable& window) {
        window.OnTimer();
        EXPECT_EQ(window.ProgressBar->value(), 0);
        enabledEarly = window.closebtn->isEnabled();
        // Closing and rejecting are separate ways out of a dialog, and both must leave it open
        // while the worker runs.
        window.close();
        window.reject();
        closedEarly = !window.isVisible();
        EXPECT_FALSE(window.Done());
        blocker->MysqlQuery("COMMIT");
        ASSERT_TRUE(window.WaitDone(60s));
        // The button is enabled by a tick that finds the worker done, so this call has to come
        // before the click.
        window.OnTimer();
        EXPECT_TRUE(window.closebtn->isEnabled());
        window.closebtn->click();
    });
    EXPECT_FALSE(enabledEarly);
    EXPECT_FALSE(closedEarly);
    EXPECT_FALSE(Window.isVisible());
    // The click hid the window, so Apply's countdown loop never ran.
    EXPECT_TRUE(CountDown.isEmpty());
    EXPECT_TRUE(PlateColumns(DatabaseName).contains("robotid,csr"));
}

TEST_F(SchemaUpdatesTest, EachCheckedDatabaseInTurnAndAlienOnesPassedOver) {
    const QByteArray second = ExtraDatabase("second");
    const QByteArray alien = ExtraDatabase("alien");
    CreateOldDatabase(DatabaseName);
    CreateOldDatabase(second);
    // An empty database has none of the application's tables; it opens no window, gets no
    // up-to-date line and does not stop the run from reaching the next one.
    Exec("CREATE DATABASE " + SqlIdentifier(alien));
    Apply({QString::fromLatin1(DatabaseName), QString::fromLatin1(alien), QString::fromLatin1(second)});
    EXPECT_EQ(Shown, 2);
    EXPECT_TRUE(PlateColumns(second).contains("robotid,csr"));
    EXPECT_TRUE(LoggedLine("Info: The database \"" + QString::fromLatin1(second) + "\" is up to date"));
    EXPECT_FALSE(Logged.filter("\"" + QString::fromLatin1(alien) + "\" is up to date").size());
    EXPECT_TRUE(Moltrax->DBName().isEmpty());
}

TEST_F(SchemaUpdatesTest, WindowWithoutDatabaseAsksForOne) {
    Tupdatetable window;
    // No database is selected, so Execute only shows the message. An empty failure list therefore
    // does not prove that the statements were applied.
    EXPECT_TRUE(window.Execute(*Moltrax, {{"plate", "add csr INT"}}, Server.Port).empty());
    EXPECT_EQ(Boxes, QStringList{"Select DATABASE"});
}

TEST_F(SchemaUpdatesTest, WorkerThatCannotReachTheDatabaseAppliesNothing) {
    CreateOldDatabase(DatabaseName);
    Moltrax->SetDBName(DatabaseName);
    // Picks a port that differs from the server's: 1, or 2 when the server itself listens on 1.
    const int wrongPort = Server.Port == 1 ? 2 : 1;
    Window.Shown = [](Tupdatetable& window) {
        window.Timer->stop();
        ASSERT_TRUE(window.WaitDone(60s));
        window.OnTimer();
        window.closebtn->click();
    };
    // The statements are built over the working Moltrax connection; only the worker is given the
    // wrong port.
    const TUpdateFailures failures = Window.Execute(*Moltrax, BuildUpdateStatements(*Moltrax), wrongPort);
    // Five statements yield a single failure with an empty Table, which marks an error that
    // belongs to no particular statement.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].Table.isEmpty());
    EXPECT_FALSE(failures[0].Error.isEmpty());
    EXPECT_FALSE(PlateColumns(DatabaseName).contains("csr"));
}

TEST_F(SchemaUpdatesTest, InsertedRowsCountIsZeroWithoutTheCounter) {
    // Held to the end of the test, so the count is read under the lock.
    TServiceDatabaseLock lock(*Admin);
    EXPECT_EQ(InsertedRowsCount(*Admin), 0);
}

}  // namespace
}  // namespace zentrel::test
