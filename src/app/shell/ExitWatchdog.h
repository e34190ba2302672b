#pragma once
// The exit watchdog: ends a program whose shut-down does not finish.
//
// StartExitWatchdog(Seconds) starts a free-running thread and returns at
// once. The thread sleeps Seconds; when the process has ended before,
// nothing else happens. Otherwise it appends one line to the day's log file
// (LogPath + "yyyyMMdd" + ".log"), directly and not through the logger:
// "yyyy-mm-dd hh:nn:ss ERROR: Zentrel did not close in <Seconds> s, ending
// it. Dump: <dump file>" and CR LF; a failure of that write is ignored. A
// second thread then writes the dump (WriteHangDump) into LogPath + "hang_"
// + "yyyyMMdd_hhmmss" + ".txt"; the watchdog waits for it at most
// DumpWaitLimit and then ends the process with exit code 1 (_exit: no
// destructor or exit handler runs, since they may be what hangs).
//
// The folder is taken when the watchdog starts (the settings module may be
// gone by the time it wakes); the names and the time when it wakes.
// Threads: StartExitWatchdog on any thread; the watchdog touches nothing of
// the program but its two files.

#include <QString>
#include <chrono>

namespace zentrel {

inline constexpr std::chrono::milliseconds DumpWaitLimit{30000};

void StartExitWatchdog(int Seconds);
// Writes every thread's name, state and stack as text (ThreadStacks.h) into
// FileName, replacing it; False when the file cannot be created (nothing is
// written then).
bool WriteHangDump(const QString& FileName);

}  // namespace zentrel
