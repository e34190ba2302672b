#pragma once
// Starting an outside program and finding it running. On this system the
// started process is the handle by which the program is found and told
// things (docs/companion-camera.md); a desktop-wide search of windows by
// their titles is not offered, as it could reach any program of the session.
//
// Main thread only: the start blocks its caller for at most
// ProgramStartLimit.

#include <QString>
#include <chrono>

class QProcess;

namespace zentrel {

// How long the program may take to start (the original's search for its
// window gave up after about 10 s).
inline constexpr std::chrono::milliseconds ProgramStartLimit{10000};
// A program that ends within this time of its start is not counted as found;
// it is also the time a companion has to set up its signal handlers before
// the first signal may come (SIGUSR1 and SIGUSR2 end a program by default).
inline constexpr std::chrono::milliseconds ProgramSettleTime{1000};

// Starts AppName with CommandLine as its one argument (no shell reads it),
// in the caller's environment and folder, its output to ours and no input.
// True when the program has started within ProgramStartLimit and still runs
// ProgramSettleTime later; a failure is logged with its cause.
bool StartProgramAndFindWindow(const QString& AppName, const QString& CommandLine, QProcess& ProcessHandle);

// True while the process runs (an exit is noticed at once, without waiting
// for the event loop).
bool ProcessRuns(QProcess& Process);

}  // namespace zentrel
