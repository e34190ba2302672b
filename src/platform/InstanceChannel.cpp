/*
 * Picks an owner-only folder, builds file names in it and keeps two kinds of flock files there.
 * TStartLock is one file per program that starts compete for; TStartMark is one file per process,
 * which StartInProgress probes by trying to lock it. What counts is the lock, not that the file
 * exists. TInstanceChannel hands the socket path to a TChannelServer and remembers whether
 * listening worked.
 */
#include "platform/InstanceChannel.h"

#include <QDir>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ChannelServer.h"

namespace zentrel {

namespace {

// A folder only this user can enter: a directory, no link, owned by the
// user, with no rights for group and others.
bool OwnerOnlyFolder(const QString& folder, QString& cause) {
    struct stat info {};
    // lstat looks at the link itself, so a symbolic link to a good folder fails the S_ISDIR test.
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        cause = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) cause = QStringLiteral("not a folder");
    else if (info.st_uid != getuid()) cause = QStringLiteral("owned by another user");
    else if ((info.st_mode & 077) != 0) cause = QStringLiteral("open to other users");
    // Success is read off an empty cause, so cause must come in empty; InstanceFolder clears it
    // before its second call.
    return cause.isEmpty();
}

QString HolderOf(int file) {
    char text[32] = {};
    const ssize_t n = pread(file, text, sizeof(text) - 1, 0);
    return n > 0 ? QString::fromLatin1(text, static_cast<int>(n)).trimmed() : QStringLiteral("unknown");
}

}  // namespace

QString InstanceFolder(const TChannelLog& log) {
    QString cause;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && OwnerOnlyFolder(runtime, cause)) return runtime;
    const QString own = QDir::tempPath() + QStringLiteral("/zentrel-%1").arg(getuid());
    // The result is ignored since the folder may exist from an earlier run; the check below
    // decides either way.
    mkdir(QFile::encodeName(own).constData(), 0700);
    cause.clear();
    if (OwnerOnlyFolder(own, cause)) return own;
    log(QStringLiteral("Instance channel: no folder of this user's own for the channel: %1: %2").arg(own, cause));
    return {};
}

QString InstanceSocketPath(const QString& folder, const QString& programName) {
    return folder + u'/' + programName + QStringLiteral(".socket");
}

QString InstanceLockPath(const QString& folder, const QString& programName) {
    return folder + u'/' + programName + QStringLiteral(".lock");
}

TStartLock::~TStartLock() { Release(); }

bool TStartLock::Take(const QString& fileName, std::chrono::milliseconds wait, QString& error) {
    Release();
    // Opened before the lock is won, hence without O_TRUNC, which would wipe the holder's process
    // id that HolderOf reads.
    const int file = open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        error = QStringLiteral("cannot open %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(file, LOCK_EX | LOCK_NB) != 0) {
        // The deadline is looked at after a failed try, so a wait of 0 still tries once; with 120
        // ms the tries come at about 0, 50, 100 and 150 ms.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            error = QStringLiteral("%1 is held by process %2").arg(fileName, HolderOf(file));
            close(file);
            return false;
        }
        QThread::msleep(50);
    }
    const QByteArray pid = QByteArray::number(static_cast<qint64>(getpid())) + '\n';
    // Without emptying the file, 4711 written over 123456 would leave a second line with the old
    // 6.
    if (ftruncate(file, 0) != 0 || pwrite(file, pid.constData(), pid.size(), 0) != pid.size()) {
        error = QStringLiteral("cannot write %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        close(file);
        return false;
    }
    FFile = file;
    return true;
}

// The file stays: if it were unlinked, a waiter with the old file open and a newcomer creating a
// new one could both get a lock.
void TStartLock::Release() {
    if (FFile < 0) return;
    flock(FFile, LOCK_UN);
    close(FFile);
    FFile = -1;
}

namespace {

QString StartMarkPath(const QString& folder, const QString& programName, long pid) {
    return folder + u'/' + programName + QStringLiteral(".starting.%1").arg(pid);
}

}  // namespace

TStartMark::~TStartMark() { Clear(); }

void TStartMark::Set(const QString& folder, const QString& programName) {
    Clear();
    FFileName = StartMarkPath(folder, programName, getpid());
    FFile = open(QFile::encodeName(FFileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFile >= 0 && flock(FFile, LOCK_EX | LOCK_NB) != 0) Clear();
}

void TStartMark::Clear() {
    if (FFile < 0) return;
    unlink(QFile::encodeName(FFileName).constData());
    close(FFile);
    FFile = -1;
}

bool StartInProgress(const QString& folder, const QString& programName, long pid) {
    const QByteArray path = QFile::encodeName(StartMarkPath(folder, programName, pid));
    const int file = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) return false;
    // A shared lock is refused only while an exclusive one is held, so two checks at once do not
    // take each other for a mark. The file of a killed start can be locked and gives false.
    const bool held = flock(file, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(file);
    return held;
}

TInstanceChannel::TInstanceChannel(const QString& socketPath, TChannelLog log)
    : FServer(std::make_unique<TChannelServer>(std::move(log))) {
    FListening = FServer->Listen(socketPath);
}

// Defined here because unique_ptr needs the complete TChannelServer to delete it, and the header
// only declares that class.
TInstanceChannel::~TInstanceChannel() = default;

}  // namespace zentrel
