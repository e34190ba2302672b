/*
 * Collects the bytes between a start and an end byte into frames, answers each by its first byte
 * and logs it. Receive passes a finished body to Frame, which copies the reply settings under
 * FStateLock and then lets Answer read or switch the world's stage without holding it. The log
 * entry comes last and wakes WaitForFrames.
 */
#include "RelayBoardPeer.h"

#include "SimWorld.h"

namespace zentrel::sim {

namespace {

constexpr char FrameStart = char(0xFE);
constexpr char FrameEnd = 0x0D;
constexpr int RelayCount = 2;

}  // namespace

TRelayBoardPeer::TRelayBoardPeer(TSimWorld& world, const QString& name, TRelayRole role)
    : TSimLine(world, name), FRole(role), FProbeReply("RL\xCD\x01\x0D", 5) {
    SetRequiredSpeed(115200);
}

void TRelayBoardPeer::SetBaud(int baud) { SetRequiredSpeed(baud); }

void TRelayBoardPeer::SetProbeReply(const QByteArray& reply) {
    std::lock_guard guard(FStateLock);
    // Building from pointer and length copies the bytes, so the board's reply shares no buffer
    // with the caller's array.
    FProbeReply = QByteArray(reply.constData(), reply.size());
}

void TRelayBoardPeer::SetStuck(bool stuck) {
    std::lock_guard guard(FStateLock);
    FStuck = stuck;
}

QList<QByteArray> TRelayBoardPeer::Frames() const {
    std::lock_guard guard(FStateLock);
    return FFrames;
}

bool TRelayBoardPeer::WaitForFrames(qsizetype count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(FStateLock);
    return FFramed.wait_for(lock, timeout, [&] { return FFrames.size() >= count; });
}

void TRelayBoardPeer::Receive(const QByteArray& bytes) {
    for (char c : bytes) {
        if (!FInFrame) {
            // Bytes outside a frame are dropped, and the start byte itself is not stored.
            FInFrame = c == FrameStart;
            continue;
        }
        // There is no escaping: 0D ends the frame wherever it stands, while a second FE inside a
        // frame is kept as data.
        if (c != FrameEnd) {
            FPartial += c;
            continue;
        }
        FInFrame = false;
        const QByteArray body = FPartial;
        FPartial.clear();
        Frame(body);
    }
}

TSimSwitch TRelayBoardPeer::SwitchOf(int relay) const {
    if (FRole == TRelayRole::Lights) return relay == 0 ? TSimSwitch::PlateLight : TSimSwitch::Laser;
    return relay == 0 ? TSimSwitch::HeaterFan : TSimSwitch::HeaterCoil;
}

void TRelayBoardPeer::Frame(const QByteArray& body) {
    QByteArray probe;
    bool stuck = false;
    {
        std::lock_guard guard(FStateLock);
        probe = FProbeReply;
        stuck = FStuck;
    }
    if (const QByteArray answer = Answer(body, probe, stuck); !answer.isEmpty()) Reply(answer);
    // Recorded once answered, so a test that saw the frame may expect its answer.
    std::lock_guard guard(FStateLock);
    FFrames.append(body);
    FFramed.notify_all();
}

QByteArray TRelayBoardPeer::Answer(const QByteArray& body, const QByteArray& probe, bool stuck) {
    // FE 0D has an empty body. It gets no answer but is still logged, and the test protects the
    // access to body[0].
    if (body.isEmpty()) return {};
    const int code = static_cast<unsigned char>(body[0]);
    if (code == 0xF6) return probe;
    if (code == 0x1B || code == 0x31) return {};
    // The low three bits pick the relay and the rest the action: code 9 is relay 1 on, code 1
    // relay 1 off, code 17 asks for relay 1. Code 10 would be relay 2, which is beyond RelayCount
    // and stays unanswered.
    const int relay = code % 8;
    if (relay >= RelayCount || code >= 24) return {};
    if (code >= 16) return QByteArray(1, World().Stage().Switch(SwitchOf(relay)) ? '\x01' : '\x00');
    if (!stuck) World().Stage().SetSwitch(SwitchOf(relay), code >= 8);
    return QByteArray(1, '\x55');
}

}  // namespace zentrel::sim
