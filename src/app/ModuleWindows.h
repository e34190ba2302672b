#pragma once
// The long-lived database windows of the database browser, made after
// StartModules and freed before StopModules: the progress window, the
// stored-plate question, the connection chooser with its editor and the
// browser itself. Main thread only.

namespace zentrel {

void CreateDatabaseWindows();
void FreeDatabaseWindows();

}  // namespace zentrel
