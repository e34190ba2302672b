#include "app/ModuleWindows.h"

#include "database/admin/UManager.h"
#include "database/windows/ConnectionEdit.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UOpenPlateDlg.h"
#include "database/windows/UOrganism.h"
#include "database/windows/UPlateTable.h"
#include "database/windows/USavePlateDlg.h"
#include "database/windows/USelectColony.h"
#include "database/windows/UUpdatePlate.h"

namespace zentrel {

void CreateDatabaseWindows() {
    CreateTriprogress();
    CreateUpdatePlateDlg();
    CreateConnectionEditor();
    CreateSQLMenuForm();
    CreatePlateSieve();
    CreateOpenPlateDlg();
    OpenPlateDlg().PlateSieve = [](TPlateList& plates) { PlateSieve().Execute(plates); };
    CreateSelectColonyDlg();
    CreateOrganismDlg();
    CreateSavePlateDlg();
    CreateManager();
}

void FreeDatabaseWindows() {
    FreeManager();
    FreeSavePlateDlg();
    FreeOrganismDlg();
    FreeSelectColonyDlg();
    FreeOpenPlateDlg();
    FreePlateSieve();
    FreeSQLMenuForm();
    FreeConnectionEditor();
    FreeUpdatePlateDlg();
    FreeTriprogress();
}

}  // namespace zentrel
