/*
 * Plays a stepper controller that collects motions into a program and runs it on demand. Receive
 * cuts the bytes into lines at CR, Execute cuts a line into tokens, and Token answers queries at
 * once or hands the rest to ProgramToken, which stores settings and motions. Run then moves the
 * world's stage and sends '^' after the computed time. FStateLock guards the state that other
 * threads read or set; replies go out without it.
 */
#include "StepperPeer.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>

#include "SimWorld.h"
#include "devices/stages/vxm/AccelerationTable.h"

namespace zentrel::sim {

namespace {

constexpr int DefaultSpeed = 2000;
constexpr int DefaultRow = 2;
constexpr int64_t TravelSteps = 62000;  // the far limit switch
constexpr int FastBaud = 38400;

}  // namespace

TStepperPeer::TStepperPeer(TSimWorld& world, const QString& name, bool oneMotor)
    : TSimLine(world, name), FMotorCount(oneMotor ? "2" : "4") {
    SetRequiredSpeed(FBaud);
}

void TStepperPeer::SetBaud(int baud) {
    {
        std::lock_guard guard(FStateLock);
        FBaud = baud;
    }
    SetRequiredSpeed(baud);
}

int TStepperPeer::Baud() const {
    std::lock_guard guard(FStateLock);
    return FBaud;
}

void TStepperPeer::SetMotorCountReply(const QByteArray& text) {
    std::lock_guard guard(FStateLock);
    // A deep copy, so the line's thread shares no buffer with the caller.
    FMotorCount = QByteArray(text.constData(), text.size());
}

int TStepperPeer::Setting(const std::map<int, int>& settings, int motor, int fallback) {
    const auto it = settings.find(motor);
    return it == settings.end() ? fallback : it->second;
}

int TStepperPeer::MotorSpeed(int motor) const {
    std::lock_guard guard(FStateLock);
    return Setting(FSpeeds, motor, DefaultSpeed);
}

int TStepperPeer::MotorAccelRow(int motor) const {
    std::lock_guard guard(FStateLock);
    return Setting(FRows, motor, DefaultRow);
}

int TStepperPeer::LastRunTime() const {
    std::lock_guard guard(FStateLock);
    return FLastRunTime;
}

QList<QByteArray> TStepperPeer::Lines() const {
    std::lock_guard guard(FStateLock);
    return FLines;
}

void TStepperPeer::Receive(const QByteArray& bytes) {
    for (char c : bytes) {
        // A line may arrive in pieces, so FPartial keeps its start between calls. An LF after the
        // CR would open the next line and is trimmed off only when the tokens are cut.
        if (c != '\r') {
            FPartial += c;
            continue;
        }
        const QByteArray line = FPartial;
        FPartial.clear();
        {
            std::lock_guard guard(FStateLock);
            FLines.append(line);
        }
        Execute(line);
    }
}

void TStepperPeer::Execute(const QByteArray& line) {
    for (const QByteArray& token : line.split(',')) Token(token.trimmed());
}

int64_t TStepperPeer::Position(int motor) const {
    if (motor == 3) return World().Stage().X();
    if (motor == 1) return World().Stage().Y();
    // Other motors have no stored position: each of their moves is timed as if it began at 0, and
    // SetPosition ignores them.
    return 0;
}

void TStepperPeer::SetPosition(int motor, int64_t steps) {
    TSimStageState& stage = World().Stage();
    if (motor == 3) stage.SetXY(steps, stage.Y());
    if (motor == 1) stage.SetXY(stage.X(), steps);
}

int64_t TStepperPeer::Target(const TMotion& motion) const {
    switch (motion.Kind) {
        case TMotionKind::Absolute:
            return std::clamp<int64_t>(motion.N, 0, TravelSteps);
        case TMotionKind::Relative:
            // A move ends at the switch: from 61500, a move by 1000 gives 62000, and Run times
            // only 500 steps.
            return std::clamp<int64_t>(Position(motion.Motor) + motion.N, 0, TravelSteps);
        case TMotionKind::ToLimit:
        case TMotionKind::SetZero:
            break;
    }
    return 0;
}

void TStepperPeer::Token(const QByteArray& token) {
    if (token == "getD0") return Reply("V2.02\r");
    if (token == "getD1") return Reply("09-03-11\r");
    if (token == "getD2") {
        std::unique_lock guard(FStateLock);
        const QByteArray reply = FMotorCount + '\r';
        guard.unlock();
        return Reply(reply);
    }
    if (token == "setB38") return SetBaud(FastBaud);
    if (token == "R") return Run();
    // Locked only here, because SetBaud and Run above take the same non-recursive mutex
    // themselves.
    std::lock_guard guard(FStateLock);
    ProgramToken(token);
}

void TStepperPeer::ProgramToken(const QByteArray& token) {
    static const QRegularExpression speed(QStringLiteral("^SA?(\\d)M(\\d+)$"));
    static const QRegularExpression row(QStringLiteral("^A(\\d)M(\\d+)$"));
    static const QRegularExpression move(QStringLiteral("^I(A?)(\\d)M(-?\\d+)$"));
    const QString text = QString::fromLatin1(token);
    // Clears the motions only; speeds and rows given earlier stay in force.
    if (token == "C") FProgram.clear();
    if (token == "(") {
        FInGroup = true;
        FProgram.append(TSegment());
    }
    if (token == ")") FInGroup = false;
    if (const auto m = speed.match(text); m.hasMatch()) FSpeeds[m.captured(1).toInt()] = m.captured(2).toInt();
    if (const auto m = row.match(text); m.hasMatch()) FRows[m.captured(1).toInt()] = m.captured(2).toInt();
    const auto m = move.match(text);
    if (!m.hasMatch()) return;
    const bool absolute = !m.captured(1).isEmpty();
    const QString amount = m.captured(3);
    TMotionKind kind = absolute ? TMotionKind::Absolute : TMotionKind::Relative;
    // Compared as text, since the number loses the sign: I3M-0 runs to the limit and IA3M-0 sets
    // zero, while I3M0 is a relative move by no steps.
    if (amount == QLatin1String("-0")) kind = absolute ? TMotionKind::SetZero : TMotionKind::ToLimit;
    const int motor = m.captured(2).toInt();
    // Speed and row are copied into the motion, so a later S or A token leaves it unchanged.
    const TMotion motion{motor, kind, amount.toLongLong(), Setting(FSpeeds, motor, DefaultSpeed),
                         Setting(FRows, motor, DefaultRow)};
    // Outside a group each motion gets a segment of its own: I3M100,(I1M5,I3M7) makes two
    // segments, the second with two motions. The empty check covers a C inside a group, which
    // removes the group's segment.
    if (!FInGroup || FProgram.isEmpty()) FProgram.append(TSegment());
    FProgram.last().append(motion);
}

void TStepperPeer::Run() {
    QList<TSegment> program;
    {
        std::lock_guard guard(FStateLock);
        // The program is copied, not used up: a second R runs it again, relative moves included.
        program = FProgram;
        FInGroup = false;
    }
    int total = 0;
    for (const TSegment& segment : std::as_const(program)) {
        // Motions of a segment overlap, so its longest one counts, and segments add up: 300 and
        // 500 ms together, then 200 ms, make 700.
        int longest = 0;
        for (const TMotion& motion : segment) {
            const int64_t target = Target(motion);
            // Zeroing takes no time: the axis counts from where the motor stands.
            const int64_t steps = motion.Kind == TMotionKind::SetZero ? 0 : std::llabs(target - Position(motion.Motor));
            longest = std::max(longest, MoveTimeSteps(int(steps), motion.Speed, motion.Row));
            // The stage takes its new position at once, before '^' goes out; the next motion of
            // this motor starts from there.
            SetPosition(motion.Motor, target);
        }
        total += longest;
    }
    {
        std::lock_guard guard(FStateLock);
        // Stored before the reply is queued, so whoever has seen '^' reads this run's time.
        FLastRunTime = total;
    }
    ReplyAfter("^", std::chrono::milliseconds(total));
}

}  // namespace zentrel::sim
