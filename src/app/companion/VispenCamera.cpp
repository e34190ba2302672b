/*
 * Keeps one companion process behind a guarded pointer; the signal functions and the start ask
 * first whether it runs.
 */
#include "app/companion/VispenCamera.h"

#include <signal.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include "app/companion/ShellUtils.h"

namespace zentrel {

namespace {

// The process-wide companion; owned by the application object, so it never
// outlives it.
QPointer<QProcess>& Companion() {
    // A QPointer turns null when its QProcess is deleted, by FreeCameraApp or with the application
    // object, so no dangling pointer is left.
    static QPointer<QProcess> process;
    return process;
}

void Signal(int Number) {
    if (CameraAppWindow()) ::kill(pid_t(Companion()->processId()), Number);
}

}  // namespace

QProcess* CameraAppProcess() { return Companion().data(); }

bool CameraAppWindow() { return Companion() && ProcessRuns(*Companion()); }

void StartCameraApp(const QString& AppPath, const QString& OutputDir) {
    if (!QFileInfo(AppPath).isFile() || CameraAppWindow()) return;
    // Clears away a companion that has ended, as its object outlives the process and would
    // otherwise stay until the application ends.
    FreeCameraApp();
    Companion() = new QProcess(QCoreApplication::instance());
    StartProgramAndFindWindow(AppPath, OutputDir, *Companion());
}

void SignalCameraAppMoving() { Signal(SIGUSR1); }

void SignalCameraAppMoved() { Signal(SIGUSR2); }

void CloseCameraApp() { Signal(SIGTERM); }

void FreeCameraApp() {
    if (CameraAppWindow()) {
        Companion()->kill();
        Companion()->waitForFinished(int(ProgramSettleTime.count()));
    }
    delete Companion().data();
}

}  // namespace zentrel
