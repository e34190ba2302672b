/*
 * Owns the single application database object behind an accessor that raises while there is none.
 */
#include "database/storage/MainDB.h"

#include <memory>

#include "database/servers/Servers.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

std::unique_ptr<TMysqlMoltrax> TheMainDB;

}  // namespace

void StartMainDB() {
    // Made outside the try block: a failed connect leaves the object in place, while a failure to
    // construct it reaches the caller.
    TheMainDB = std::make_unique<TMysqlMoltrax>();
    try {
        TheMainDB->Connect(Servers().Selected());
    } catch (const Exception& e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
    }
}

void StopMainDB() { TheMainDB.reset(); }

TMysqlMoltrax& MainDB() {
    if (!TheMainDB) throw EAssertionFailed(QStringLiteral("MainDB is not started"));
    return *TheMainDB;
}

}  // namespace zentrel
