/*
 * Runs a serial line with a reader thread that polls the device and an eventfd, appends what
 * arrives to FInput and announces it. Announcements either call the handlers directly or go as one
 * queued event to a notifier on the main thread; both ways end in DeliverPending. Three locks
 * divide the work: FLock guards the input and pending flags, FWriteLock keeps each write whole,
 * and the gate's lock keeps the port alive during delivery. The gate is locked before FLock, and
 * handlers run without FLock, so they may call Read. After a hang-up the handle stays open until
 * Close.
 */
#include "platform/serial/ComPort.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

Q_LOGGING_CATEGORY(lcSerial, "zentrel.serial", QtInfoMsg)

const QEvent::Type kPortEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Bytes handed to another thread are deep copies: the implicit sharing of
// QByteArray counts references inside Qt, where ThreadSanitizer cannot see it.
QByteArray Copy(const QByteArray& bytes, qsizetype count) {
    return QByteArray(bytes.constData(), std::min(count, bytes.size()));
}

QString Cause(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The early return spares the hex conversion of every transfer while debug logging is off.
void LogTraffic(const QString& port, const char* direction, const char* data, qsizetype count) {
    if (!lcSerial().isDebugEnabled()) return;
    qCDebug(lcSerial).noquote() << port << direction << QByteArray(data, count).toHex(' ');
}

}  // namespace

// Lives on the main thread and hands the reader's announcements to the port
// there. It holds only the gate, so an event that arrives after the port was
// closed or freed finds no port and does nothing.
class TComPortNotifier : public QObject {
public:
    explicit TComPortNotifier(std::shared_ptr<TComPort::TGate> gate) : FGate(std::move(gate)) {}

protected:
    bool event(QEvent* e) override {
        TakeOver(e);
        if (e->type() != kPortEvent) return QObject::event(e);
        // The local copy keeps the gate, and with it the locked mutex, alive until the guard is
        // released, even if a handler closes the port and the port drops its own reference.
        auto gate = FGate;
        std::lock_guard guard(gate->Lock);
        if (gate->Port) gate->Port->DeliverPending();
        return true;
    }

private:
    std::shared_ptr<TComPort::TGate> FGate;
};

int BaudRateOfIndex(int index) {
    switch (index) {
        case 7: return 9600;
        case 9: return 19200;
        case 10: return 38400;
        case 11: return 56000;
        case 12: return 57600;
        case 13: return 115200;
        case 14: return 128000;
        case 15: return 256000;
        default: break;
    }
    throw EComPort(QStringLiteral("Unknown baud rate index %1").arg(index));
}

TComPort::TComPort() { FSettings.Baud = BaudRateOfIndex(FBaudIndex); }

TComPort::~TComPort() { Close(); }

void TComPort::SetBaudIndex(int index) {
    // An unknown index throws here, before either member has changed.
    FSettings.Baud = BaudRateOfIndex(index);
    FBaudIndex = index;
    ApplySettings();
}

void TComPort::SetDataBits(int bits) {
    // The range is checked here because DataBitsFlag turns every value other than 5, 6 and 7 into
    // eight bits.
    if (bits < 5 || bits > 8) throw EComPort(QStringLiteral("Invalid data bits %1").arg(bits));
    FSettings.DataBits = bits;
    ApplySettings();
}

void TComPort::SetParity(TParityBits parity) {
    FSettings.Parity = parity;
    ApplySettings();
}

void TComPort::SetStopBits(TStopBits stopBits) {
    FSettings.StopBits = stopBits;
    ApplySettings();
}

void TComPort::ApplySettings() {
    // On a closed port the settings are only stored; Open applies them.
    if (FHandle < 0) return;
    if (!ApplyLineSettings(FHandle, FSettings))
        throw EComPort(QStringLiteral("Cannot set up serial port %1: %2").arg(FPort, Cause(errno)));
}

void TComPort::SetOnRxChar(TRxCharEvent handler) {
    // DeliverPending copies the handler under the same lock, so it sees either the old or the new
    // one whole.
    std::lock_guard guard(FLock);
    FOnRxChar = std::move(handler);
}

void TComPort::SetOnError(TComErrorEvent handler) {
    std::lock_guard guard(FLock);
    FOnError = std::move(handler);
}

void TComPort::Open() {
    // A port that hung up still has its handle, so it needs a Close before Open can connect it
    // again.
    if (FHandle >= 0) return;
    const QByteArray path = FPort.toLocal8Bit();
    // With O_NONBLOCK, reads and writes return at once, and poll does the waiting with its own
    // time limits.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw EComPort(QStringLiteral("Cannot open serial port %1: %2").arg(FPort, Cause(errno)));
    // Callers build the cause text before the call, so the close cannot overwrite the errno it
    // came from.
    auto fail = [&](const QString& why) {
        ::close(fd);
        throw EComPort(QStringLiteral("Cannot open serial port %1: %2").arg(FPort, why));
    };
    // The lock comes before the line is configured or flushed, so a port held by another TComPort
    // is left undisturbed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail(errno == EWOULDBLOCK ? QStringLiteral("the port is in use") : Cause(errno));
    if (!::isatty(fd)) fail(QStringLiteral("not a serial port"));
    if (::ioctl(fd, TIOCEXCL) != 0) fail(Cause(errno));
    if (!ApplyLineSettings(fd, FSettings)) fail(Cause(errno));
    ::tcflush(fd, TCIOFLUSH);
    FWakeHandle = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (FWakeHandle < 0) fail(Cause(errno));
    FHandle = fd;
    {
        std::lock_guard guard(FLock);
        FInput.clear();
        FOverrunLogged = false;
        FRxPending = false;
        FErrorPending.clear();
        FPosted = false;
    }
    // Each Open gets a new gate. An event left over from an earlier session holds the old gate,
    // whose Port is null, and cannot reach this session.
    FGate = std::make_shared<TGate>();
    FGate->Port = this;
    auto* app = QCoreApplication::instance();
    // Without an application object FNotifier stays null, and handlers run on the reader thread as
    // with smNone.
    if (FSyncMethod == TSyncMethod::smThreadSync && app) {
        FNotifier = new TComPortNotifier(FGate);
        if (FNotifier->thread() != app->thread()) FNotifier->moveToThread(app->thread());
    }
    // Must be set before the reader starts: HangUp reports only when it finds the flag true, so an
    // immediate hang-up would otherwise go unreported.
    FConnected = true;
    qCDebug(lcSerial).noquote() << FPort << "open at" << FSettings.Baud;
    FReader = std::thread([this] { ReaderLoop(); });
}

// Writing to the eventfd makes it readable, which ends the reader's unlimited poll. A reader that
// ended by itself after a hang-up is still joinable and must be joined too.
void TComPort::StopReader() {
    if (!FReader.joinable()) return;
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(FWakeHandle, &one, sizeof one);
    FReader.join();
}

void TComPort::Close() {
    // Cleared first, so that a hang-up noticed during closing is not reported as an error.
    FConnected = false;
    // The reader is joined before the gate is locked: a handler on the reader thread runs with the
    // gate held, and joining under that lock would deadlock.
    StopReader();
    if (FGate) {
        // Waits for a delivery running on another thread. The mutex is recursive, so a handler on
        // the main thread can itself call Close.
        std::lock_guard guard(FGate->Lock);
        FGate->Port = nullptr;
    }
    FGate.reset();
    // Deletion is deferred because Close may have been called from within this notifier's own
    // event().
    if (FNotifier) FNotifier->deleteLater();
    FNotifier = nullptr;
    if (FHandle >= 0) {
        ::ioctl(FHandle, TIOCNXCL);
        ::close(FHandle);  // also releases the lock
        qCDebug(lcSerial).noquote() << FPort << "closed";
    }
    if (FWakeHandle >= 0) ::close(FWakeHandle);
    FHandle = FWakeHandle = -1;
    std::lock_guard guard(FLock);
    FInput.clear();
    // Wakes any Read still waiting; it finds FConnected false and returns without using up its
    // time-out.
    FArrived.notify_all();
}

void TComPort::SetDTR(bool on) {
    if (FHandle < 0) return;
    int bits = TIOCM_DTR;
    if (::ioctl(FHandle, on ? TIOCMBIS : TIOCMBIC, &bits) != 0)
        qCDebug(lcSerial).noquote() << FPort << "has no DTR line:" << Cause(errno);
}

void TComPort::ClearBuffer(bool input, bool output) {
    if (FHandle < 0) return;
    // Input waits in two places, the kernel's queue and FInput, so both are emptied. FRxPending
    // may stay set; DeliverPending then finds a count of 0 and calls no handler.
    if (input && output) ::tcflush(FHandle, TCIOFLUSH);
    else if (input) ::tcflush(FHandle, TCIFLUSH);
    else if (output) ::tcflush(FHandle, TCOFLUSH);
    if (!input) return;
    std::lock_guard guard(FLock);
    FInput.clear();
}

int TComPort::InputCount() const {
    std::lock_guard guard(FLock);
    return int(FInput.size());
}

QByteArray TComPort::PeekInput() const {
    std::lock_guard guard(FLock);
    return Copy(FInput, FInput.size());
}

QByteArray TComPort::Read(int count) {
    if (count <= 0) return {};
    std::unique_lock lock(FLock);
    // For count = 10 with 4 bytes there at the time-out, those 4 are returned. After a hang-up the
    // wait ends at once, and bytes already received can still be read.
    FArrived.wait_for(lock, std::chrono::milliseconds(FReadTimeoutMs),
                      [&] { return FInput.size() >= count || !FConnected; });
    const QByteArray taken = Copy(FInput, count);
    FInput.remove(0, taken.size());
    return taken;
}

int TComPort::ReadStr(QByteArray& str, int count) {
    str = Read(count);
    return int(str.size());
}

bool TComPort::Write(const char* data, int count) {
    if (!FConnected) return false;
    QString failure;
    bool written = false;
    {
        std::lock_guard writing(FWriteLock);
        written = WriteAll(data, count, failure);
    }
    // Reported outside the write lock: an error handler may write again.
    if (!failure.isEmpty()) HangUp(failure);
    return written;
}

bool TComPort::WriteAll(const char* data, int count, QString& failure) {
    LogTraffic(FPort, ">", data, count);
    // One deadline covers the whole transfer, however many partial writes it takes: with 1000 ms
    // allowed and 300 used, the next poll waits at most 700.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FWriteTimeoutMs);
    while (count > 0) {
        const ssize_t n = ::write(FHandle, data, size_t(count));
        if (n > 0) {
            data += n;
            count -= int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            failure = Cause(errno);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd out{FHandle, POLLOUT, 0};
        // Only a poll result of 0 counts as a time-out. If poll is interrupted or flags an error,
        // the loop writes again, and that write yields the real cause.
        if (left.count() <= 0 || ::poll(&out, 1, int(left.count())) == 0) {
            qCWarning(lcSerial).noquote() << FPort << "write timed out with" << count << "bytes left";
            return false;
        }
    }
    return true;
}

void TComPort::ReaderLoop() {
    pollfd fds[2] = {{FHandle, POLLIN, 0}, {FWakeHandle, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            HangUp(Cause(errno));
            return;
        }
        // The wake handle is checked first, so Close is not held up by a line that keeps
        // delivering.
        if (fds[1].revents) return;
        // Input is tested before the hang-up flags, so bytes that arrived ahead of a hang-up are
        // still taken.
        if (fds[0].revents & POLLIN) {
            if (!TakeInput()) return;
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            HangUp(QStringLiteral("the line hung up"));
            return;
        }
    }
}

bool TComPort::TakeInput() {
    char buffer[4096];
    const ssize_t n = ::read(FHandle, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n <= 0) {
        HangUp(n == 0 ? QStringLiteral("end of file") : Cause(errno));
        return false;
    }
    LogTraffic(FPort, "<", buffer, n);
    {
        std::lock_guard guard(FLock);
        // With a limit of 65536 and 65000 bytes waiting, room is 536, so 464 of 1000 new bytes are
        // dropped. The lower bound of 0 covers a limit reduced below what is already stored.
        const qsizetype room = std::max<qsizetype>(0, FInputLimit - FInput.size());
        if (n > room && !FOverrunLogged) {
            qCWarning(lcSerial).noquote() << FPort << "input buffer full, bytes dropped";
            FOverrunLogged = true;
        }
        FInput.append(buffer, std::min<qsizetype>(n, room));
        FRxPending = true;
        FArrived.notify_all();
    }
    // Called after FLock is released, because both paths of Announce lock it again and it is not
    // recursive.
    Announce();
    return true;
}

void TComPort::HangUp(const QString& cause) {
    // The reader and a writer may notice the same failure; the atomic exchange lets just one of
    // them report it.
    if (!FConnected.exchange(false)) return;
    const QString text = QStringLiteral("Serial port %1 hung up: %2").arg(FPort, cause);
    qCWarning(lcSerial).noquote() << text;
    {
        std::lock_guard guard(FLock);
        FErrorPending = text;
        FArrived.notify_all();
    }
    Announce();
}

void TComPort::Announce() {
    if (!FNotifier) {
        std::lock_guard guard(FGate->Lock);
        if (FGate->Port) DeliverPending();
        return;
    }
    std::lock_guard guard(FLock);
    // One queued event covers all input that arrives before it is handled, so a busy line does not
    // flood the main thread's queue.
    if (FPosted) return;
    FPosted = true;
    auto* event = new QEvent(kPortEvent);
    HandOver(event);
    QCoreApplication::postEvent(FNotifier, event);
}

void TComPort::DeliverPending() {
    // Runs with the gate locked; a handler may close or even free the port,
    // so nothing of this object is touched once a handler has run.
    const std::shared_ptr<TGate> gate = FGate;
    QString error;
    TComErrorEvent onError;
    TRxCharEvent onRxChar;
    bool rx = false;
    {
        std::lock_guard guard(FLock);
        // Cleared before the handlers run, so bytes arriving meanwhile post a new event.
        FPosted = false;
        error.swap(FErrorPending);
        rx = FRxPending;
        FRxPending = false;
        onError = FOnError;
        onRxChar = FOnRxChar;
    }
    if (!error.isEmpty() && onError) onError(error);
    // Port is null here if the error handler closed the port.
    if (!rx || !onRxChar || !gate->Port) return;
    const int count = gate->Port->InputCount();
    if (count > 0) onRxChar(count);
}

}  // namespace zentrel
