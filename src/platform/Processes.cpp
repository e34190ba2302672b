/*
 * Reads processes from /proc and ends one through a pidfd. ProcessSnapshot collects number, owner
 * and executable name, and ProcessesNamed filters such a snapshot without touching /proc again, so
 * its answer is as old as the snapshot. KillAndWait therefore may meet a process that has ended
 * since, and reports that as an error.
 */
#include "platform/Processes.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zentrel {

namespace {

// Takes a /proc directory and follows its exe link; an unreadable link gives an empty name.
QString ExeBaseName(const QString& procEntry) {
    QString target = QFileInfo(procEntry + QStringLiteral("/exe")).symLinkTarget();
    if (target.endsWith(QStringLiteral(" (deleted)"))) target.chop(10);  // replaced since it started
    return QFileInfo(target).fileName();
}

// Reads errno, so it must be called before another system call can overwrite it.
QString Cause() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

std::optional<std::vector<TProcessInfo>> ProcessSnapshot() {
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) return std::nullopt;
    std::vector<TProcessInfo> processes;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        // /proc also holds directories that are no processes, such as "sys"; only numeric names
        // count.
        if (!number) continue;
        const QString path = proc.filePath(entry);
        struct stat info {};
        if (stat(QFile::encodeName(path).constData(), &info) != 0) continue;  // ended meanwhile
        processes.push_back({pid, info.st_uid, ExeBaseName(path)});
    }
    return processes;
}

std::vector<pid_t> ProcessesNamed(const std::vector<TProcessInfo>& snapshot, const QString& exeName, uid_t user) {
    std::vector<pid_t> found;
    // Empty names are left out because they mean an unreadable executable, which would otherwise
    // match an empty exeName. This process is skipped even when its name and user match.
    for (const TProcessInfo& process : snapshot)
        if (process.Pid != getpid() && process.User == user && !process.ExeName.isEmpty() &&
            process.ExeName.compare(exeName, Qt::CaseInsensitive) == 0)
            found.push_back(process.Pid);
    return found;
}

QString OwnExeName() { return ExeBaseName(QStringLiteral("/proc/self")); }

std::optional<unsigned long long> ProcessStartTime(pid_t pid) {
    QFile stat(pid == 0 ? QStringLiteral("/proc/self/stat") : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold blanks; the fields after it start
    // with the state (field 3), and the start time is field 22.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    bool number = false;
    // The list begins with field 3, so field 22 has index 22 - 3 = 19, and at least 20 entries are
    // needed. With a shorter text number stays false and the answer is nothing.
    const unsigned long long ticks = fields.size() > 19 ? fields[19].toULongLong(&number) : 0;
    if (!number) return std::nullopt;
    return ticks;
}

// Writes error only on failure; on success the caller's text stays as it was.
bool KillAndWait(pid_t pid, int timeoutMs, QString& error) {
    // A pidfd names this very process even if its number is used again.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        error = QStringLiteral("cannot open process %1: %2").arg(pid).arg(Cause());
        return false;
    }
    bool ended = false;
    if (syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0) != 0) {
        error = QStringLiteral("cannot end process %1: %2").arg(pid).arg(Cause());
    } else {
        // A pidfd becomes readable when its process terminates, so poll answers 1 then and 0 when
        // the time runs out.
        pollfd wait{process, POLLIN, 0};
        ended = poll(&wait, 1, timeoutMs) == 1;
        if (!ended) error = QStringLiteral("process %1 did not end within %2 ms").arg(pid).arg(timeoutMs);
    }
    // Reached after a failed signal as well, so the descriptor is released on every path that
    // opened it.
    close(process);
    return ended;
}

}  // namespace zentrel
