#pragma once
// The windows and dialogs that live for the whole run, made after the
// hidden main window (or, for the database browser, after StartModules) and
// freed in reverse order before StopModules, none of them shown: in order
// the plate save, organism, plate open, model load and save, colony
// selection, plate sieve, progress, administration, size chart, find
// colonies, plate update, update table, 3-D plot, microscope view, camera
// selector, calibration stop, SQL menu, connection editor, filter test,
// search and count report windows. The plate open dialog's sieve is the
// program's plate sieve. Main thread only.

namespace zentrel {

void CreateProgramWindows();
void FreeProgramWindows();

}  // namespace zentrel
