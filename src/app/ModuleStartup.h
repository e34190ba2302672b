#pragma once
// The process-wide modules of the program, started in the program's module
// order and stopped in reverse (docs/program-start-up.md has the list): the
// settings file and standard folders, the logger and the pending-error
// list, the BLAS bindings, the no-device switch with the data folders, the
// single-instance check with the splash, the SLIC and inference libraries
// with the model catalogue, the support-vector binding, the feature
// registries, the message bus, the worker pool, the chart icons and editor,
// the camera list with its drivers, the principal-axis minimiser, the server
// list and MainDB, the barcode listener, the colony cache, the calibration
// state, the background judge, the two-sided stage's motor settings, the
// user manual's help, the alarm sender and keep-awake.
// Main thread only; the windows need the QApplication made before.

#include <QString>
#include <functional>

#include "core/services/DefaultIniFile.h"

namespace zentrel {

// The program runs the instrument (the single-instance check and the
// splash belong to that run), or one of its plate or database views.
enum class TStartKind { skInstrument, skView };

// False when this start is to end at once with exit code 0 (the check found
// a running copy, or the operator kept one that does not answer); the
// modules started before the check are then stopped again. The folders and
// the settings file come from sources: the running program's, or, for a
// tool that works on the program's settings and data, the program file's
// it names.
bool StartModules(TStartKind kind, const TFolderSources& sources = PlatformFolderSources());
void StopModules();

// Each module's start and stop is reported by name ("start Syslogger",
// "stop Syslogger"); an empty function stops the reports.
void SetModuleRecorder(std::function<void(const QString& line)> recorder);
// Reports a further step of the start-up by name (the program's "modules
// started", "windows made", "ready").
void RecordStartupStep(const QString& step);
// Whether a recorder is set.
bool RecordingStartup();

}  // namespace zentrel
