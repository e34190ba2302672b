#pragma once
// The long-lived database windows, made after StartModules and freed before
// StopModules: the progress window, the stored-plate question, the
// connection chooser with its editor, the browser, and the instrument
// window's plate-information dialog (with its colony and organism choosers)
// and server administration. Main thread only.

namespace zentrel {

void CreateDatabaseWindows();
void FreeDatabaseWindows();

}  // namespace zentrel
