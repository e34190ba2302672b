#pragma once
// The system's processes as /proc shows them, and ending one of them.

#include <QString>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace zentrel {

struct TProcessInfo {
    pid_t Pid = 0;
    uid_t User = 0;
    QString ExeName;  // base name of the executable, "" when it cannot be read
};

// Every process of the system; nothing when /proc cannot be read.
std::optional<std::vector<TProcessInfo>> ProcessSnapshot();
// The processes of the snapshot other than this one that belong to user
// and whose executable's base name is exeName, compared without regard to case.
std::vector<pid_t> ProcessesNamed(const std::vector<TProcessInfo>& snapshot, const QString& exeName, uid_t user);
// The base name of this process's executable.
QString OwnExeName();
// When the process started, in clock ticks since the system's boot; none
// when it has ended or cannot be read. 0 is this process.
std::optional<unsigned long long> ProcessStartTime(pid_t pid = 0);
// Sends SIGKILL and waits up to timeoutMs for the process to end; false
// with the cause in error when it cannot be signalled or does not end.
bool KillAndWait(pid_t pid, int timeoutMs, QString& error);

}  // namespace zentrel
