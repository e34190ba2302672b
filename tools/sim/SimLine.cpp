/*
 * Runs a simulated device on a pseudo-terminal: the driver opens the slave end and one thread
 * serves the master end. Run waits for input, a due time or Wake; TakeInput logs the bytes and
 * hands them to the peer's Receive. Replies pass through ReplyAfter, where faults and delays
 * apply, and go to WriteToDriver at once or by way of the FPending queue. FLock guards the log,
 * the fault settings and the queue; writing has its own FWriteLock, so a slow write does not hold
 * up the rest.
 */
#include "SimLine.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include "SimWorld.h"
#include "platform/serial/LineSettings.h"

namespace zentrel::sim {

namespace {

[[noreturn]] void Fail(const QString& what) {
    throw std::runtime_error((what + ": " + QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}

}  // namespace

TSimLine::TSimLine(TSimWorld& world, const QString& name) : FWorld(world), FName(name) {
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) Fail("pseudo-terminal");
    char slave[128];
    if (::ptsname_r(FMaster, slave, sizeof slave) != 0) Fail("pseudo-terminal name");
    FSlavePath = QString::fromLocal8Bit(slave);
    // Kept open by the line itself, so that the master end does not report a hangup while no
    // driver has the slave open.
    FSlave = ::open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FSlave < 0) Fail("pseudo-terminal slave");
    // Raw mode, or the terminal would echo the replies back as input and translate line ends.
    termios raw{};
    ::tcgetattr(FSlave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(FSlave, TCSANOW, &raw);
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FWake < 0) Fail("eventfd");
    const QString folder = world.Options().LinkFolder;
    if (folder.isEmpty()) return;
    FLinkPath = QDir(folder).filePath(name);
    QFile::remove(FLinkPath);
    if (!QFile::link(FSlavePath, FLinkPath)) Fail("link " + FLinkPath);
}

// Run calls virtual methods, so a derived class has to call Stop in its own destructor, before its
// part is gone; the call here then finds nothing to join.
TSimLine::~TSimLine() {
    Stop();
    Unpublish();
    for (int fd : {FMaster, FSlave, FWake})
        if (fd >= 0) ::close(fd);
}

int TSimLine::LineSpeed() const { return FVanished ? 0 : ReadLineSpeed(FMaster); }

// On Linux the master end reports the slave's settings, so these are the flags the driver has set.
unsigned TSimLine::LineFlags() const {
    termios tio{};
    if (FVanished || ::tcgetattr(FMaster, &tio) != 0) return 0;
    return unsigned(tio.c_cflag);
}

void TSimLine::Start() {
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
}

void TSimLine::Stop() {
    FStopping = true;
    Wake();
    if (FThread.joinable()) FThread.join();
}

void TSimLine::Unpublish() {
    if (!FLinkPath.isEmpty()) QFile::remove(FLinkPath);
}

void TSimLine::Wake() {
    const uint64_t one = 1;
    // The count stays in the eventfd until Run reads it, so a wake sent just before poll is not
    // lost.
    [[maybe_unused]] auto written = ::write(FWake, &one, sizeof one);
}

void TSimLine::DropNextReply() {
    std::lock_guard guard(FLock);
    FDropNext = true;
}

void TSimLine::GarbleNextReply() {
    std::lock_guard guard(FLock);
    FGarbleNext = true;
}

void TSimLine::ReplaceNextReply(const QByteArray& bytes) {
    std::lock_guard guard(FLock);
    FReplaceNext = true;
    FReplacement = QByteArray(bytes.constData(), bytes.size());
}

void TSimLine::SetReplyDelay(std::chrono::milliseconds nominal) {
    std::lock_guard guard(FLock);
    FDelay = nominal;
}

void TSimLine::SetSilent(bool silent) {
    std::lock_guard guard(FLock);
    FSilent = silent;
}

void TSimLine::SetRequiredSpeed(int baud) {
    std::lock_guard guard(FLock);
    FRequiredSpeed = baud;
}

void TSimLine::SetDeaf(bool deaf) {
    {
        std::lock_guard guard(FLock);
        FDeaf = deaf;
    }
    // A poll under way keeps its old events, so Run has to come round and build the set anew.
    Wake();
}

bool TSimLine::Deaf() const {
    std::lock_guard guard(FLock);
    return FDeaf;
}

void TSimLine::Vanish() {
    // The thread has to be gone before the descriptors are closed, since Run polls them without
    // FWriteLock.
    Stop();
    FVanished = true;
    Unpublish();
    // Under the write lock: a peer may be replying from a thread of its own.
    std::lock_guard guard(FWriteLock);
    ::close(FSlave);
    ::close(FMaster);  // the driver's side hangs up now
    // Makes later replies return early in WriteToDriver and keeps the destructor from closing the
    // descriptors twice.
    FSlave = FMaster = -1;
}

QByteArray TSimLine::Received() const {
    // A deep copy: the log is shared with the line's thread.
    std::lock_guard guard(FLock);
    return QByteArray(FReceived.constData(), FReceived.size());
}

bool TSimLine::WaitForHandled(const std::function<bool(const QByteArray&)>& done,
                              std::chrono::milliseconds timeout) const {
    std::unique_lock lock(FLock);
    // The predicate gets just the bytes that TakeInput has finished with. It runs with FLock held,
    // so it must not call methods that take that lock.
    return FChanged.wait_for(lock, timeout, [&] { return done(FReceived.left(FHandled)); });
}

bool TSimLine::WaitForReceived(const std::function<bool(const QByteArray&)>& done,
                               std::chrono::milliseconds timeout) const {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, timeout, [&] { return done(FReceived); });
}

void TSimLine::Reply(const QByteArray& bytes) { ReplyAfter(bytes, std::chrono::milliseconds(0)); }

void TSimLine::ReplyAfter(const QByteArray& bytes, std::chrono::milliseconds nominal) {
    QByteArray sent(bytes.constData(), bytes.size());  // may go to the line's thread
    {
        std::lock_guard guard(FLock);
        // The order matters: a silent line uses up none of the faults, a dropped reply leaves the
        // other two for the next one, and a replacement can itself be garbled.
        if (FSilent) return;
        if (FDropNext) {
            FDropNext = false;
            return;
        }
        if (FReplaceNext) {
            FReplaceNext = false;
            sent = QByteArray(FReplacement.constData(), FReplacement.size());
        }
        if (FGarbleNext) {
            FGarbleNext = false;
            sent = Garbled(sent);
        }
        if (FDelay.count() > 0 || nominal.count() > 0) {
            // The two delays add up before scaling: 200 ms and 100 ms at a factor of 0.1 make 30
            // real ms.
            auto due = FWorld.Clock().Now() + FWorld.Clock().Scaled(FDelay + nominal);
            // Not earlier than the last one queued, because Run and SendDue look at the front
            // alone.
            if (!FPending.empty()) due = std::max(due, FPending.back().Due);
            FPending.push_back({due, sent});
            Wake();
            return;
        }
        if (!FPending.empty()) {  // keeps the order behind late replies
            FPending.push_back({FWorld.Clock().Now(), sent});
            Wake();
            return;
        }
    }
    WriteToDriver(sent);
}

QByteArray TSimLine::Garbled(QByteArray bytes) {
    // One byte before the line end flips bits, chosen by the world's generator.
    if (bytes.isEmpty()) return bytes;
    // Leaves out the last two bytes of a longer reply, so in "OK" with its CR LF either the "O" or
    // the "K" is changed.
    const qsizetype span = bytes.size() > 2 ? bytes.size() - 2 : bytes.size();
    const qsizetype at = qsizetype(FWorld.Random() % uint32_t(span));
    bytes[at] = char(bytes[at] ^ char(0x55));
    return bytes;
}

void TSimLine::WriteToDriver(const QByteArray& bytes) {
    std::lock_guard guard(FWriteLock);
    if (FMaster < 0) return;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The descriptor is non-blocking, so a write may take only some of the bytes or none; the
        // loop goes on with the rest.
        const ssize_t n = ::write(FMaster, data, size_t(left));
        if (n > 0) {
            data += n;
            left -= n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{FMaster, POLLOUT, 0};
            if (::poll(&out, 1, 1000) <= 0) return;  // the driver reads nothing: dropped
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

void TSimLine::Run() {
    while (!FStopping) {
        std::optional<TTimePoint> due = NextDue();
        short events = POLLIN;
        {
            std::lock_guard guard(FLock);
            if (FDeaf) events = 0;
            if (!FPending.empty() && (!due || FPending.front().Due < *due)) due = FPending.front().Due;
        }
        int timeout = -1;
        if (due) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*due - FWorld.Clock().Now());
            // The cast drops fractions, so 0.4 ms left would give a timeout of 0 and a busy loop
            // until the time comes; the added 1 ms prevents that. With nothing due the timeout
            // stays -1 and poll waits for an event.
            timeout = int(std::max<std::chrono::milliseconds::rep>(0, left.count() + 1));
        }
        pollfd fds[2] = {{FMaster, events, 0}, {FWake, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] auto got = ::read(FWake, &count, sizeof count);
        }
        if ((fds[0].revents & POLLIN) && !Deaf()) TakeInput();
        SendDue();
        // Asked again, because the input just taken may have started, changed or ended what the
        // peer waits for.
        const std::optional<TTimePoint> action = NextDue();
        if (action && *action <= FWorld.Clock().Now()) Due();
    }
}

void TSimLine::TakeInput() {
    char buffer[4096];
    const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
    if (n <= 0) return;
    const QByteArray bytes(buffer, n);
    // The speed of the bytes, read before anyone learns of them and changes it.
    const int speed = LineSpeed();
    int required = 0;
    {
        std::lock_guard guard(FLock);
        FReceived += bytes;
        required = FRequiredSpeed;
    }
    FChanged.notify_all();
    // At another speed the device sees only noise and does not answer.
    if (required == 0 || speed == required) Receive(bytes);
    {
        std::lock_guard guard(FLock);
        // Bytes skipped for their speed count as handled too, so WaitForHandled does not hang on
        // them.
        FHandled = FReceived.size();
    }
    FChanged.notify_all();
}

void TSimLine::SendDue() {
    for (;;) {
        QByteArray bytes;
        {
            std::lock_guard guard(FLock);
            if (FPending.empty() || FPending.front().Due > FWorld.Clock().Now()) return;
            bytes = FPending.front().Bytes;
            FPending.pop_front();
        }
        WriteToDriver(bytes);
    }
}

}  // namespace zentrel::sim
