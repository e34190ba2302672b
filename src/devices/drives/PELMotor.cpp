/*
 * Runs one servo axis over a serial port as exchanges of one command or query and its reply. While
 * Connect sets the line up, replies are read straight from the port; after that RxChar cuts the
 * received bytes into lines on the port's thread and HandleLine passes them on. A data line is
 * stored and DataEvent wakes the sender in WaitReply, whereas a motion line sets MoveEvent, which
 * WaitMove waits on, or goes to the OnTranspoint handler. CritSection keeps exchanges apart, and
 * FLock guards the buffers and the handler shared by both sides.
 */
#include "devices/drives/PELMotor.h"

#include <climits>
#include <thread>

#include "core/services/ErrorMessages.h"
#include "devices/drives/PELMotorProtocol.h"
#include "platform/AnsiCodec.h"
#include "platform/serial/ComPort.h"

namespace zentrel {

namespace {

using namespace std::chrono_literals;

constexpr int kBaud9600 = 7;  // speed indexes of the serial component
constexpr int kBaud115200 = 13;
constexpr int kDirectReadMs = 500;  // read time-out of the connection's replies
constexpr auto kBaudSettle = 100ms;  // the drive's switch to the new speed
constexpr auto kLockWait = 1000ms;
constexpr auto kReplyWait = 1000ms;
constexpr auto kMoveWatch = 3000ms;  // encoder check interval while moving
constexpr auto kStuckGrace = 500ms;
const QString kParameterLine = QStringLiteral("SP10000");

const char* const kEncoderErrors[] = {"Get Position Error 1.", "Get Position Error 2.",
                                      "Get Position Fatal Error."};

}  // namespace

// MoveEvent starts set, so WaitMove does not wait for a motion when nothing has been moved yet.
TPELMotor::TPELMotor(const QString& aPort, const TPELMotorSettings& settings)
    : FClock(settings.Clock ? settings.Clock : std::make_shared<TSteadyWaitClock>()),
      MoveEvent(FClock, true, true),
      DataEvent(FClock, true, false),
      CritSection(FClock, false, true),
      Port(std::make_unique<TComPort>()) {
    Connect(aPort, settings);
}

TPELMotor::~TPELMotor() {
    if (Port->Connected()) {
        Port->ClearBuffer(true, true);
        WriteLine(QStringLiteral("BAUD9600"));  // the next start finds the drive at 9600
    }
    Port->Close();
}

// An unacknowledged parameter line or a refused current is reported and the sequence goes on,
// while a refused EN ends it with the serial number still empty.
void TPELMotor::Connect(const QString& aPort, const TPELMotorSettings& settings) {
    Port->SetPort(aPort);
    Port->SetBaudIndex(kBaud9600);
    Port->SetDataBits(8);
    Port->SetStopBits(TStopBits::sbOneStopBit);
    Port->SetSyncMethod(TSyncMethod::smNone);
    Port->SetOnError([](const QString& text) { ShowWarning(text); });
    try {
        Port->Open();
    } catch (const EComPort&) {
        NotAMotor = true;
        return;
    }
    Port->SetDTR(true);
    Port->SetReadTotalTimeout(kDirectReadMs);
    if (!Handshake()) {
        Port->Close();
        return;
    }
    FAnswered = true;
    if (!WriteLine(kParameterLine) || !IsAcknowledged(FromAnsi(ReadDirect())))
        ShowError("Error: Port " + aPort + " Parameter: " + kParameterLine);
    // The direct reads must be finished here, since the handler takes the bytes from now on.
    // SendCommand and SendRequest depend on it, because DataEvent is set nowhere but in
    // HandleLine.
    Port->SetOnRxChar([this](int Count) { RxChar(Count); });
    if (SendCommand(QStringLiteral("EN")) != TWaitResult::wrSignaled) return;
    SetPeakCurrent(settings.PeakCurrent);
    SetContCurrent(settings.ContCurrent);
    QString serial;
    if (SendRequest(QStringLiteral("GSER")) == TWaitResult::wrSignaled &&
        WaitReply(serial) == TWaitResult::wrSignaled)
        fSerial = serial;
    else
        ShowError("Cannot get serial number from the motor at " + aPort);
    if (fSerial.isEmpty()) return;
    int pos = StaticPos;
    if (ReadEncoder(pos) == TWaitResult::wrSignaled) StaticPos = pos;
}

// The first half matters only to a drive still at 9600. One already at 115200 is found by the
// second ANSW2, so a missing first answer is not yet a failure.
bool TPELMotor::Handshake() {
    WriteLine(QStringLiteral("ANSW2"));
    if (IsAcknowledged(FromAnsi(ReadDirect()))) {
        WriteLine(QStringLiteral("ANSW1"));
        WriteLine(QStringLiteral("BAUD115200"));
        std::this_thread::sleep_for(kBaudSettle);
    }
    Port->SetBaudIndex(kBaud115200);
    WriteLine(QStringLiteral("ANSW2"));
    return IsAcknowledged(FromAnsi(ReadDirect()));
}

// Reads byte by byte so that nothing beyond the first CR LF is taken from the port. A read gets
// only what is left of the total: after 120 ms the next one may wait 380 ms. On a time-out the
// partial text is returned.
QByteArray TPELMotor::ReadDirect() {
    // What arrives within the read time-out, up to the end of the first line.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDirectReadMs);
    QByteArray reply;
    while (!reply.contains("\r\n")) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Less than a millisecond left truncates to 0 and ends the loop, so the port is not given
        // a time-out of 0.
        if (left.count() <= 0) break;
        Port->SetReadTotalTimeout(int(left.count()));
        const QByteArray got = Port->Read(1);
        if (got.isEmpty()) break;
        reply += got;
    }
    Port->SetReadTotalTimeout(kDirectReadMs);
    return reply;
}

bool TPELMotor::WriteLine(const QString& line) { return Port->WriteStr(CommandLine(line)); }

bool TPELMotor::PortOpen() const { return Port->Connected(); }

float TPELMotor::Position() const {
    // Widened to 64 bits so that negating the lowest 32-bit count cannot overflow. With spm 1000,
    // 2500 counts are 2.5 mm, or -2.5 mm when Reverse is set.
    const int64_t counts = StaticPos;
    return float(double(Reverse ? -counts : counts) / spm);
}

// Reversing swaps the limits as well as their signs, which keeps MinX below MaxX: Stepmin 0 and
// Stepmax 200000 at spm 1000 give -200 to 0 mm.
float TPELMotor::MinX() const { return float(double(Reverse ? -int64_t(Stepmax) : Stepmin) / spm); }

float TPELMotor::MaxX() const { return float(double(Reverse ? -int64_t(Stepmin) : Stepmax) / spm); }

int TPELMotor::PeakCurrent() {
    int value = 0;
    ReadInteger(QStringLiteral("GPC"), value);
    return value;
}

void TPELMotor::SetPeakCurrent(int value) { SendCommand("LPC" + QString::number(value)); }

int TPELMotor::ContCurrent() {
    int value = 0;
    ReadInteger(QStringLiteral("GCC"), value);
    return value;
}

void TPELMotor::SetContCurrent(int value) { SendCommand("LCC" + QString::number(value)); }

void TPELMotor::SetOnTranspoint(TOnTranspoint handler) {
    std::unique_lock lock(FLock);
    OnTranspoint = std::move(handler);
    // A handler that changes itself must not wait here: its own call is still counted, so the wait
    // would never end.
    if (std::this_thread::get_id() == FTranspointThread) return;
    FTranspointDone.wait(lock, [this] { return FTranspointCalls == 0; });
}

// Runs a copy of the handler without FLock, so the handler can replace OnTranspoint without a
// deadlock and without destroying the function being executed.
void TPELMotor::CallTranspoint(const TOnTranspoint& handler) {
    handler(*this);
    {
        std::lock_guard guard(FLock);
        --FTranspointCalls;
    }
    FTranspointDone.notify_all();
}

// Needs the command lock, or it would wipe another thread's reply. SaveBuf may keep its old text,
// because WaitReply reads it only once DataEvent is set again.
void TPELMotor::ClearReply() {
    DataEvent.ResetEvent();
    std::lock_guard guard(FLock);
    DataBuf.clear();
}

// After wrSignaled the caller must call WaitReply once, or the lock stays taken and later senders
// time out. After another result it must not, because that could free a lock held by another
// exchange.
TWaitResult TPELMotor::BeginExchange(const QString& line, const QString& failed) {
    if (!CritSection.WaitFor(kLockWait)) {
        ShowError(failed);
        return TWaitResult::wrTimeout;
    }
    ClearReply();
    if (WriteLine(line)) return TWaitResult::wrSignaled;  // the lock stays taken until WaitReply
    CritSection.SetEvent();
    ShowError(failed);
    return TWaitResult::wrError;
}

// A reply time-out is passed on as wrTimeout. A line without OK becomes wrError, as does a failure
// to start the exchange, even a lock time-out.
TWaitResult TPELMotor::SendCommand(const QString& str) {
    const QString failed = "Command " + str + " to " + AxisName + " failed";
    if (BeginExchange(str, failed) != TWaitResult::wrSignaled) return TWaitResult::wrError;
    QString reply;
    const TWaitResult result = WaitReply(reply);
    if (result != TWaitResult::wrSignaled || IsAcknowledged(reply)) return result;
    ShowError(failed);
    return TWaitResult::wrError;
}

TWaitResult TPELMotor::SendRequest(const QString& cmd) {
    return BeginExchange(cmd, "Request " + cmd + " to " + AxisName + " failed");
}

TWaitResult TPELMotor::WaitReply(QString& s) {
    TWaitResult result = TWaitResult::wrSignaled;
    if (DataEvent.WaitFor(kReplyWait)) {
        std::lock_guard guard(FLock);
        s = SaveBuf;
    } else {
        s.clear();
        ShowError(AxisName + " " + "WaitData timeout");
        result = TWaitResult::wrTimeout;
    }
    // Released only after the reply is copied, since the next exchange may overwrite SaveBuf as
    // soon as the lock is free.
    CritSection.SetEvent();
    return result;
}

TWaitResult TPELMotor::ReadInteger(const QString& cmd, int& Value) {
    Value = 0;
    if (SendRequest(cmd) != TWaitResult::wrSignaled) {
        ShowError("Motor " + AxisName + " Query Failed. Data :");
        return TWaitResult::wrError;
    }
    QString reply;
    const TWaitResult result = WaitReply(reply);
    if (result != TWaitResult::wrSignaled) return result;
    if (const auto value = ParseIntegerReply(reply)) {
        Value = *value;
        return result;
    }
    // A reply that is not a number is a failed read, so the caller may try again.
    ShowError("Motor " + AxisName + ": Exception: " + IntegerConversionMessage(reply) + " Command: " + cmd +
              " Data:" + reply);
    return TWaitResult::wrError;
}

TWaitResult TPELMotor::ReadEncoder(int& pos) {
    TWaitResult result = TWaitResult::wrError;
    for (const char* error : kEncoderErrors) {
        ++readencodercounter;
        // A separate variable, because ReadInteger zeroes its argument before asking. A silent
        // drive costs about 3 s here, three reply waits of 1000 ms.
        int value = 0;
        result = ReadInteger(QStringLiteral("POS"), value);
        if (result == TWaitResult::wrSignaled) {
            pos = value;
            return result;
        }
        ShowError("Motor " + AxisName + QLatin1String(error) + " Data:");
    }
    return result;
}

// Only starts the motion; WaitMove waits for its end. fTarget holds the target after clamping to
// the travel limits.
void TPELMotor::Move(float x) {
    Moving = true;
    if (x < MinX()) x = MinX();
    if (x > MaxX()) x = MaxX();
    fTarget = x;
    // Reset before the commands go out, so that the end of a very short motion is not wiped out by
    // a later reset.
    MoveEvent.ResetEvent();
    // A failed command does not stop the following ones.
    SendCommand("LA" + QString::number(CountsOfPosition(x, Reverse, spm)));
    SendCommand(QStringLiteral("NP"));
    SendCommand(QStringLiteral("M"));
}

// Counts from the last encoder value stored, not from where the axis is now: with 10 mm stored,
// two calls of Moveby(2) without a WaitMove between them both aim at 12 mm.
void TPELMotor::Moveby(float dx) { Move(Position() + dx); }

void TPELMotor::Home() {
    if (!PortOpen()) return;
    Moving = true;
    fTarget = 0;
    MoveEvent.ResetEvent();
    SendCommand(QStringLiteral("GOHOSEQ"));
}

void TPELMotor::SetOutput() { SendCommand(QStringLiteral("SO")); }

void TPELMotor::ClearOutput() { SendCommand(QStringLiteral("CO")); }

// The encoder is read after 3000 ms without MoveEvent, and two equal readings in a row count as a
// stall. Readings of 1200, 4800 and 4800 lead to that after about 9 s, and wrTimeout follows
// unless the motion ends within the 500 ms grace.
TWaitResult TPELMotor::WaitMove(int /*timeout*/) {
    TWaitResult result = TWaitResult::wrSignaled;
    int last = INT_MAX;
    // A drive that never answered has no motion to wait for.
    while (FAnswered && !MoveEvent.WaitFor(kMoveWatch)) {
        int position = last;
        result = ReadEncoder(position);
        if (result != TWaitResult::wrSignaled) break;
        if (position == last) {
            if (MoveEvent.WaitFor(kStuckGrace)) break;
            ShowError("Motor " + AxisName + " stuck.");
            result = TWaitResult::wrTimeout;
            break;
        }
        last = position;
    }
    // Reached after a stall too, so Position() then tells where the axis stopped. A failure found
    // in the loop outranks the result of this read.
    int pos = StaticPos;
    const TWaitResult read = ReadEncoder(pos);
    if (read == TWaitResult::wrSignaled)
        StaticPos = pos;
    else
        ShowError("Motor " + AxisName + " Error reading Encoder.");
    return result == TWaitResult::wrSignaled ? read : result;
}

void TPELMotor::RxChar(int Count) {
    QByteArray bytes;
    Port->ReadStr(bytes, Count);
    QStringList lines;
    {
        std::lock_guard guard(FLock);
        lines = TakeReplyLines(Accum, bytes);
    }
    // Handled after FLock is released, because HandleLine takes the same non-recursive mutex.
    for (const QString& line : lines) HandleLine(line);
}

void TPELMotor::HandleLine(const QString& line) {
    const TReplyKind kind = KindOfReply(line);
    TOnTranspoint transpoint;
    {
        std::lock_guard guard(FLock);
        DataBuf = line;
        if (kind == TReplyKind::rkData) SaveBuf = line;
        // Copying the handler and counting its call under one hold of FLock means that
        // SetOnTranspoint either replaces it first or sees the call and waits.
        if (kind == TReplyKind::rkPositionReached && OnTranspoint) {
            transpoint = OnTranspoint;
            ++FTranspointCalls;
            FTranspointThread = std::this_thread::get_id();
        }
    }
    switch (kind) {
    case TReplyKind::rkMotionEnded:
        EndMotion();
        break;
    case TReplyKind::rkPositionReached:
        if (transpoint)
            CallTranspoint(transpoint);
        else
            EndMotion();
        break;
    case TReplyKind::rkData:
        DataEvent.SetEvent();
        break;
    }
}

void TPELMotor::EndMotion() {
    // Cleared before the event is set, so a thread woken by MoveEvent does not find Moving still
    // true from this motion.
    Moving = false;
    MoveEvent.SetEvent();
}

}  // namespace zentrel
