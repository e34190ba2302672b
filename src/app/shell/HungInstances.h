#pragma once
// The hung-copy check: other processes of this user running the program's
// executable (by base name, without regard to case) whose hidden main window
// did not answer. The operator is asked whether to end them; they are killed
// and awaited. Only the user's own processes count: another user's copy is
// neither asked about nor touched. Main thread.

#include <QString>
#include <functional>
#include <sys/types.h>

namespace zentrel {

inline constexpr const char* HungCopyQuestion =
    "Zentrel is already running in the background and does not respond (it probably got stuck while "
    "closing). It keeps the cameras busy.\n\nEnd it and start Zentrel again?";
inline constexpr const char* HungCopyNotEnded =
    "Could not end the old Zentrel. End zentrel in the system monitor and start Zentrel again.";
// How long the check waits for each ended copy to be gone.
constexpr int kHungCopyWaitMs = 10000;

// A process that is itself starting (and so no hung copy).
using TStartingProcess = std::function<bool(pid_t pid)>;

// True when this start may go on: no other copy, or every one ended on the
// operator's Yes. False on No, or when a copy could not be ended (after the
// error box). Processes for which starting holds do not count.
bool EndHungInstances(const TStartingProcess& starting = {});
// The same for the processes whose executable is named exeName.
bool EndHungInstancesNamed(const QString& exeName, const TStartingProcess& starting = {});

}  // namespace zentrel
