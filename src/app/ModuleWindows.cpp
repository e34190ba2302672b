/*
 * Makes and frees the program's long-lived windows from one table of function pairs.
 * CreateProgramWindows walks the table forwards and FreeProgramWindows walks it backwards, so the
 * two orders cannot drift apart. Once the windows are made, the plate open dialog gets a callback
 * that reaches the plate sieve.
 */
#include "app/ModuleWindows.h"

#include "cameras/windows/CameraSel.h"
#include "cameras/windows/MicroscopLive.h"
#include "cameras/windows/UCalibrationStop.h"
#include "database/admin/UManager.h"
#include "database/updates/Uupdatetable.h"
#include "database/windows/ConnectionEdit.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/SearchEngine.h"
#include "database/windows/Triprogress.h"
#include "database/windows/UDBLoadModel.h"
#include "database/windows/UDBSaveModelDlg.h"
#include "database/windows/UOpenPlateDlg.h"
#include "database/windows/UOrganism.h"
#include "database/windows/UPlateTable.h"
#include "database/windows/USavePlateDlg.h"
#include "database/windows/USelectColony.h"
#include "database/windows/UUpdatePlate.h"
#include "imaging/windows/CountReport.h"
#include "imaging/windows/FilterTestForm.h"
#include "imaging/windows/FindColonidlg.h"
#include "imaging/windows/Plot3D.h"
#include "imaging/windows/SizeChart.h"

namespace zentrel {

namespace {

// One row pairs a window's maker with its own release function. A new window needs both in the
// same row, and the row's place decides when it is made and, mirrored, when it is freed.
struct TProgramWindow {
    void (*Create)();
    void (*Free)();
};

// In the order they are made.
constexpr TProgramWindow ProgramWindows[] = {
    {CreateSavePlateDlg, FreeSavePlateDlg},       {CreateOrganismDlg, FreeOrganismDlg},
    {CreateOpenPlateDlg, FreeOpenPlateDlg},       {CreateDBLoadModel, FreeDBLoadModel},
    {CreateDBSaveModel, FreeDBSaveModel},         {CreateSelectColonyDlg, FreeSelectColonyDlg},
    {CreatePlateSieve, FreePlateSieve},           {CreateTriprogress, FreeTriprogress},
    {CreateManager, FreeManager},                 {CreateSizeChart, FreeSizeChart},
    {CreateFindColonies, FreeFindColonies},       {CreateUpdatePlateDlg, FreeUpdatePlateDlg},
    {CreateUpdatetable, FreeUpdatetable},         {CreatePlot3D, FreePlot3D},
    {StartMicroscopView, StopMicroscopView},      {StartCameraSelector, StopCameraSelector},
    {CreateStopCalibration, FreeStopCalibration}, {CreateSQLMenuForm, FreeSQLMenuForm},
    {CreateConnectionEditor, FreeConnectionEditor}, {CreateFilterTestForm, FreeFilterTestForm},
    {CreateSearchForm, FreeSearchForm},           {CreateCountForm, FreeCountForm},
};

}  // namespace

void CreateProgramWindows() {
    for (const TProgramWindow& w : ProgramWindows) w.Create();
    // Set after the loop, when both dialogs have been made. The callback looks PlateSieve() up at
    // each call instead of holding a reference, and passes the caller's own list on.
    OpenPlateDlg().PlateSieve = [](TPlateList& plates) { PlateSieve().Execute(plates); };
}

// The plate sieve goes before the plate open dialog here, so the dialog's callback must not run
// any more once freeing has begun.
void FreeProgramWindows() {
    for (auto w = std::rbegin(ProgramWindows); w != std::rend(ProgramWindows); ++w) w->Free();
}

}  // namespace zentrel
