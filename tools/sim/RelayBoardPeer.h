#pragma once
// A relay board: frames FE cc 0D (the set-up frame FE 31 01 0D carries one
// byte more). FE F6 0D is the probe, answered by the probe reply (five bytes,
// the third 0xCD); FE 1B 0D and FE 31 01 0D set the board up without an
// answer; FE n 0D switches relay n off and FE (8 + n) 0D on,
// each answered by one byte 55; FE (16 + n) 0D asks for relay n's state,
// answered 00 or 01. As relay board, relay 0 drives the world's plate light
// and relay 1 its laser; as heater board, the heater fan and coil.
//
// The board understands only its own speed (115200 baud at first). A stuck
// board acknowledges switching without changing any relay.

#include <QByteArray>
#include <QList>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "SimLine.h"
#include "StageState.h"

namespace zentrel::sim {

enum class TRelayRole { Lights, Heater };

class TRelayBoardPeer : public TSimLine {
public:
    TRelayBoardPeer(TSimWorld& world, const QString& name, TRelayRole role);

    void SetBaud(int baud);
    void SetProbeReply(const QByteArray& reply);
    void SetStuck(bool stuck);
    // Frames received, each without its FE and 0D.
    QList<QByteArray> Frames() const;
    // Waits until `count` frames have been answered.
    bool WaitForFrames(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

protected:
    void Receive(const QByteArray& bytes) override;

private:
    void Frame(const QByteArray& body);
    QByteArray Answer(const QByteArray& body, const QByteArray& probe, bool stuck);
    TSimSwitch SwitchOf(int relay) const;

    const TRelayRole FRole;
    QByteArray FPartial;  // line thread only
    bool FInFrame = false;
    mutable std::mutex FStateLock;
    mutable std::condition_variable FFramed;
    QByteArray FProbeReply;
    bool FStuck = false;
    QList<QByteArray> FFrames;
};

}  // namespace zentrel::sim
