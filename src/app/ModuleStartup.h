#pragma once
// The process-wide modules the program runs today, started in the program's
// module order and stopped in reverse: the settings file and standard
// folders, the logger and the pending-error list, the data folders of the
// run, the two BLAS bindings, the inference library (libdravik.so, by name),
// the plate model's worker pool, the chart icons and the chart editor behind
// the charts' double click, the camera list (empty until the vendor drivers
// enumerate into it), the Basler and PixeLINK cameras, the principal axis
// minimiser, the calibration state, the server list ("Servers.dat") and
// MainDB, connected to the nick selected in that list (none selected:
// MainDB stays unconnected), the barcode listener, the colony cache, the
// background judge on the models folder, the two-sided stage's [Motors]
// settings and drives, the user manual's topics with its server, the help
// window, and the alarm sender's thread (libcurl initialised).
// Main thread only; the windows need the QApplication made before.

namespace zentrel {

void StartModules();
void StopModules();

}  // namespace zentrel
