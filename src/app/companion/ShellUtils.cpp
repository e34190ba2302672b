/*
 * Starts a program with two timed waits, one for its start and one for an early exit, and checks
 * later whether it still runs.
 */
#include "app/companion/ShellUtils.h"

#include <QProcess>

#include "core/services/Syslogger.h"

namespace zentrel {

bool StartProgramAndFindWindow(const QString& AppName, const QString& CommandLine, QProcess& ProcessHandle) {
    ProcessHandle.setProgram(AppName);
    ProcessHandle.setArguments({CommandLine});
    ProcessHandle.setProcessChannelMode(QProcess::ForwardedChannels);
    ProcessHandle.setStandardInputFile(QProcess::nullDevice());
    ProcessHandle.start();
    if (!ProcessHandle.waitForStarted(int(ProgramStartLimit.count()))) {
        LogIfStarted("Program " + AppName + " did not start: " + ProcessHandle.errorString());
        ProcessHandle.kill();
        ProcessHandle.waitForFinished(int(ProgramSettleTime.count()));
        return false;
    }
    // True here is the bad case, an exit within the settle time, so a good start takes its caller
    // that full second.
    if (ProcessHandle.waitForFinished(int(ProgramSettleTime.count()))) {
        LogIfStarted("Program " + AppName + " ended at its start, exit code " +
                     QString::number(ProcessHandle.exitCode()));
        return false;
    }
    return true;
}

bool ProcessRuns(QProcess& Process) {
    // waitForFinished also returns false for a process that is not running, so the state is asked
    // first.
    return Process.state() == QProcess::Running && !Process.waitForFinished(0);
}

}  // namespace zentrel
