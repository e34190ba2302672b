/*
 * Brings each listed database up to date in turn over one shared connection. UpdateDatabase
 * selects the database, compares its columns with the current schema, has Window run the
 * statements for what is missing and passes the failures to Report. An Exception from one database
 * is shown and the loop goes on with the next.
 */
#include "database/updates/ApplyUpdates.h"

#include <QGuiApplication>

#include "core/services/ErrorMessages.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/updates/Uupdatetable.h"
#include "platform/AnsiCodec.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The hourglass from the first accepted database until the command ends.
class TWaitCursor {
public:
    void Show() {
        // Qt stacks override cursors, so one set here is matched by one restore in the destructor,
        // however many databases follow.
        if (FShown) return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FShown = true;
    }
    ~TWaitCursor() {
        if (FShown) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool FShown = false;
};

void Report(const QString& database, const TUpdateFailures& failures) {
    const QString name = '"' + database + '"';
    if (failures.empty()) {
        ShowInfo("The database " + name + " is up to date");
        return;
    }
    for (const TUpdateFailure& failure : failures) {
        ShowError("The database " + name + " was not updated: table " + FromAnsi(failure.Table) + ": " +
                  failure.Error);
    }
}

void UpdateDatabase(TMysqlMoltrax& Connection, int Port, const QString& database, Tupdatetable& Window,
                    TWaitCursor& cursor) {
    const QByteArray name = ToAnsi(database);
    Connection.SetDBName(name);
    // Without the name comparison, a connection still on another database would have that one's
    // columns examined.
    if (!Connection.AfterConnectDBResult || !Connection.ConnectedToDB() || Connection.DBName() != name) return;
    cursor.Show();
    const TUpdateStatements statements = BuildUpdateStatements(Connection);
    // With nothing to change the window is not run; the empty list makes Report log success.
    const TUpdateFailures failures =
        statements.empty() ? TUpdateFailures{} : Window.Execute(Connection, statements, Port);
    Report(database, failures);
}

}  // namespace

void ApplyUpdates(TMysqlMoltrax& Connection, int Port, const QStringList& Databases, Tupdatetable& Window) {
    TWaitCursor cursor;
    Connection.SetDBName(QByteArray());
    for (const QString& database : Databases) {
        try {
            UpdateDatabase(Connection, Port, database, Window, cursor);
        } catch (const Exception& e) {
            MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
        }
    }
    Connection.SetDBName(QByteArray());
}

}  // namespace zentrel
