#include "app/ModuleWindows.h"

#include "database/windows/ConnectionEdit.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UOpenPlateDlg.h"
#include "database/windows/UUpdatePlate.h"

namespace zentrel {

void CreateDatabaseWindows() {
    CreateTriprogress();
    CreateUpdatePlateDlg();
    CreateConnectionEditor();
    CreateSQLMenuForm();
    CreateOpenPlateDlg();
}

void FreeDatabaseWindows() {
    FreeOpenPlateDlg();
    FreeSQLMenuForm();
    FreeConnectionEditor();
    FreeUpdatePlateDlg();
    FreeTriprogress();
}

}  // namespace zentrel
