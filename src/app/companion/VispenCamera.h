#pragma once
// The companion camera program, which can film the plate hotel's transfers.
// StartCameraApp makes sure it runs, started with the output folder as its
// one argument; the instrument window then tells it when a transfer begins
// (SIGUSR1), when it has ended (SIGUSR2) and when to end (SIGTERM). Nothing
// is sent while no companion of ours runs, and nothing waits for it
// (docs/companion-camera.md).
//
// The companion's process is process-wide, made on the first start and
// freed with the application (a companion still running then is ended with
// it) or by FreeCameraApp. Main thread only.

#include <QString>

class QProcess;

namespace zentrel {

// Starts the program AppPath unless no such file exists or our companion
// runs already.
void StartCameraApp(const QString& AppPath, const QString& OutputDir);
void SignalCameraAppMoving();
void SignalCameraAppMoved();
void CloseCameraApp();
// The companion's process, null before the first start; it stands for the
// companion's window: signals go to it while it runs.
QProcess* CameraAppProcess();
// Whether our companion runs.
bool CameraAppWindow();
// Frees the process (ending a companion that still runs).
void FreeCameraApp();

}  // namespace zentrel
