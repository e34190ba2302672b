/*
 * Plays a servo drive on a serial line: Receive cuts the bytes into commands, and Handle answers
 * them or has Act carry them out. No timer moves the axis; a motion is stored as start, time,
 * velocity and target, and PositionAt computes the encoder from the clock when asked. The line's
 * loop learns from NextDue when the motion ends and calls Due, which settles the position and
 * sends the notification. The private helpers expect FStateLock to be held and do not take it.
 */
#include "ServoDrivePeer.h"

#include <charconv>
#include <cmath>

#include "SimWorld.h"

namespace zentrel::sim {

namespace {

bool IsQuery(const QByteArray& name) {
    return name == "GPC" || name == "GCC" || name == "GSER" || name == "POS";
}

}  // namespace

// Takes capital letters, then nothing or one whole decimal number. from_chars accepts a minus but
// no plus or space, and it reports overflow, so "SP+5", "SP 5", "SP5X" and a number too large for
// long long give nothing.
std::optional<TDriveCommand> ParseDriveCommand(const QByteArray& line) {
    qsizetype letters = 0;
    while (letters < line.size() && line[letters] >= 'A' && line[letters] <= 'Z') ++letters;
    if (letters == 0) return std::nullopt;
    TDriveCommand command{line.left(letters), std::nullopt};
    if (letters == line.size()) return command;
    const char* first = line.constData() + letters;
    const char* last = line.constData() + line.size();
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    command.Argument = value;
    return command;
}

TServoDrivePeer::TServoDrivePeer(TSimWorld& world, const QString& name)
    : TSimLine(world, name), FSerial(QString::number(1000000 + world.Random() % 9000000)) {
    SetRequiredSpeed(FBaud);
}

TServoDrivePeer::~TServoDrivePeer() { Stop(); }  // the line's thread uses this peer's state

void TServoDrivePeer::SetSerialNumber(const QString& serial) {
    std::lock_guard guard(FStateLock);
    FSerial = QString(serial.constData(), serial.size());  // not shared with the caller
}

QString TServoDrivePeer::SerialNumber() const {
    std::lock_guard guard(FStateLock);
    return QString(FSerial.constData(), FSerial.size());
}

void TServoDrivePeer::SetBaud(int baud) {
    {
        std::lock_guard guard(FStateLock);
        FBaud = baud;
    }
    SetRequiredSpeed(baud);
}

int TServoDrivePeer::Baud() const {
    std::lock_guard guard(FStateLock);
    return FBaud;
}

int TServoDrivePeer::AnswerMode() const {
    std::lock_guard guard(FStateLock);
    return FAnswerMode;
}

bool TServoDrivePeer::Enabled() const {
    std::lock_guard guard(FStateLock);
    return FEnabled;
}

int TServoDrivePeer::Speed() const {
    std::lock_guard guard(FStateLock);
    return FSpeed;
}

int TServoDrivePeer::PeakCurrent() const {
    std::lock_guard guard(FStateLock);
    return FPeakCurrent;
}

int TServoDrivePeer::ContCurrent() const {
    std::lock_guard guard(FStateLock);
    return FContCurrent;
}

int TServoDrivePeer::Encoder() const {
    std::lock_guard guard(FStateLock);
    return int(std::lround(PositionAt(World().Clock().Now())));
}

void TServoDrivePeer::SetEncoder(int counts) {
    {
        std::lock_guard guard(FStateLock);
        FMotion.reset();
        FPosition = counts;
    }
    Rewake();
}

bool TServoDrivePeer::InMotion() const {
    std::lock_guard guard(FStateLock);
    return FMotion.has_value();
}

void TServoDrivePeer::SetStalled(bool stalled) {
    {
        std::lock_guard guard(FStateLock);
        if (stalled == FStalled) return;
        const auto now = World().Clock().Now();
        if (stalled) {
            // Read before FStalled is set, because PositionAt returns the old FPosition once the
            // drive counts as stalled.
            FPosition = PositionAt(now);
        } else if (FMotion) {  // the motion goes on from where it stopped
            FMotion->Start = FPosition;
            FMotion->StartTime = now;
        }
        FStalled = stalled;
    }
    Rewake();
}

void TServoDrivePeer::Reject(const QByteArray& name, bool refused) {
    std::lock_guard guard(FStateLock);
    if (refused)
        FRejected.insert(name.toStdString());
    else
        FRejected.erase(name.toStdString());
}

void TServoDrivePeer::Receive(const QByteArray& bytes) {
    // A command may arrive in pieces: FPartial keeps the unfinished one until its CR. LF is
    // skipped, so CR LF works as well.
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c != '\r') {
            FPartial += c;
            continue;
        }
        const std::optional<TDriveCommand> command = ParseDriveCommand(FPartial);
        World().NoteCommand(Name(), FPartial);
        FPartial.clear();
        QByteArray reply;
        {
            std::lock_guard guard(FStateLock);
            reply = command ? Handle(*command) : QByteArray("Unknown command!");
        }
        if (!reply.isEmpty()) Reply(reply + "\r\n");
        SetRequiredSpeed(Baud());  // after the acknowledgement of a new speed
    }
}

// Queries are answered first, so they reply in each answer mode and Reject does not affect them.
// The answer mode is read after Act, so "ANSW2" is itself acknowledged with "OK" and "ANSW0" is
// not.
QByteArray TServoDrivePeer::Handle(const TDriveCommand& command) {
    if (IsQuery(command.Name) && !command.Argument) return Query(command.Name);
    if (FRejected.count(command.Name.toStdString())) return "Invalid parameter";
    if (!Act(command)) return "Unknown command!";
    return FAnswerMode >= 2 ? QByteArray("OK") : QByteArray();
}

QByteArray TServoDrivePeer::Query(const QByteArray& name) const {
    if (name == "GPC") return QByteArray::number(FPeakCurrent);
    if (name == "GCC") return QByteArray::number(FContCurrent);
    if (name == "GSER") return FSerial.toLatin1();
    return QByteArray::number(qint64(std::llround(PositionAt(World().Clock().Now()))));
}

// Returns false for an unknown name, a missing or surplus argument or a value out of range:
// "BAUD0" and "SP-1" fail their tests and reach the last branch. "M" clears the flag set by "NP",
// so one "NP" serves one motion.
bool TServoDrivePeer::Act(const TDriveCommand& command) {
    const QByteArray& name = command.Name;
    if (!command.Argument) {
        if (name == "EN" || name == "DI") FEnabled = name == "EN";
        else if (name == "NP") FNotifyArmed = true;
        else if (name == "M") StartMotion(FLoadedTarget, std::exchange(FNotifyArmed, false));
        else if (name == "GOHOSEQ") StartMotion(0, false);
        else if (name == "SO" || name == "CO") World().SetDigitalOutput(Name(), name == "SO");
        else return false;
        return true;
    }
    const long long value = *command.Argument;
    if (name == "ANSW" && value >= 0 && value <= 2) FAnswerMode = int(value);
    else if (name == "BAUD" && value > 0) FBaud = int(value);
    else if (name == "SP" && value >= 0) FSpeed = int(value);
    else if (name == "LPC") FPeakCurrent = int(value);
    else if (name == "LCC") FContCurrent = int(value);
    else if (name == "LA") FLoadedTarget = double(value);
    else if (name == "LR") FLoadedTarget = PositionAt(World().Clock().Now()) + double(value);
    else if (name == "V") StartJog(value);
    else return false;
    return true;
}

// Replaces a motion under way, which then sends nothing, and starts from where the axis is now.
// During a stall the motion is stored, and SetStalled(false) sets it going.
void TServoDrivePeer::StartMotion(double target, bool notify) {
    const auto now = World().Clock().Now();
    const double start = PositionAt(now);
    if (FStalled) FPosition = start;
    const double velocity = target >= start ? FSpeed : -FSpeed;
    FMotion = TMotion{start, now, velocity, target, notify};
}

void TServoDrivePeer::StartJog(long long velocity) {
    const auto now = World().Clock().Now();
    const double here = PositionAt(now);
    if (velocity == 0) {  // the jog stops where it is, ending now
        // EndTime puts the end of a motion without distance at its start, so Due closes this one
        // and sends "h", or "p" if the stopped move was started with "NP" armed.
        if (FMotion) FMotion = TMotion{here, now, 0, here, FMotion->NotifyPosition};
        return;
    }
    FMotion = TMotion{here, now, double(velocity), std::nullopt, false};
}

// Undoes the clock's scaling: at a factor of 0.1, 0.05 real seconds count as 0.5 nominal seconds.
double TServoDrivePeer::NominalSeconds(TSimClock::clock::duration real) const {
    return std::chrono::duration<double>(real).count() / World().Clock().TimeFactor();
}

double TServoDrivePeer::PositionAt(TTimePoint now) const {
    if (!FMotion || FStalled) return FPosition;
    const TMotion& m = *FMotion;
    const double p = m.Start + m.Velocity * NominalSeconds(now - m.StartTime);
    if (!m.Target) return p;
    // Held at the target because Due may run late: from 0 to 1000 at 10000 counts a second, 0.2
    // seconds give 2000, which is cut to 1000.
    return m.Velocity >= 0 ? std::min(p, *m.Target) : std::max(p, *m.Target);
}

// Nothing while the axis rests, jogs or is stalled. Otherwise 20000 counts at 10000 a second take
// 2 nominal seconds, or 0.2 real ones at a factor of 0.1.
std::optional<TServoDrivePeer::TTimePoint> TServoDrivePeer::EndTime() const {
    if (!FMotion || FStalled || !FMotion->Target) return std::nullopt;
    const double distance = std::abs(*FMotion->Target - FMotion->Start);
    // Tested before the velocity, so that a motion stopped by "V0", whose velocity is 0, still
    // ends.
    if (distance == 0) return FMotion->StartTime;
    if (FMotion->Velocity == 0) return std::nullopt;
    const double seconds = distance / std::abs(FMotion->Velocity) * World().Clock().TimeFactor();
    return FMotion->StartTime +
           std::chrono::duration_cast<TSimClock::clock::duration>(std::chrono::duration<double>(seconds));
}

std::optional<TSimLine::TTimePoint> TServoDrivePeer::NextDue() {
    std::lock_guard guard(FStateLock);
    return EndTime();
}

void TServoDrivePeer::Due() {
    QByteArray note;
    {
        std::lock_guard guard(FStateLock);
        const auto end = EndTime();
        // Checked again under the lock, since another thread may have changed the motion after
        // NextDue. A value here also means that FMotion and its target exist, as the next lines
        // need.
        if (!end || *end > World().Clock().Now()) return;
        FPosition = *FMotion->Target;
        note = FMotion->NotifyPosition ? "p" : "h";
        FMotion.reset();
        if (FAnswerMode < 1) return;
    }
    Reply(note + "\r\n");
}

}  // namespace zentrel::sim
