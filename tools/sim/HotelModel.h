#pragma once
// The plate hotel's state and its answers, without the line: two towers of 21
// bays, the transfer table, the shovel, the gate and the door, the error and
// warning registers and the climate. Execute takes one command line and
// returns the reply line (without its CR).
//
// Every occupied bay holds a colony plate of the simulated optics, made from
// a seed of its own (PlateSeed + the bay's number) unless a test lays
// another; a transfer carries it between the bay and the table, where the
// peer hands it to the world's stage.
//
// A command that moves something sets Busy and clears Ready until it has run
// its time; a move that the hotel cannot do answers "er" with the code of the
// reason (05 no such bay, 25 bay empty, 26 bay occupied, 31 table empty,
// 32 table occupied, 01 busy). Moves and other actions answer "ok".
//
// Not thread-safe: the peer that owns it locks around every call.

#include <QByteArray>
#include <array>
#include <chrono>
#include <cstdint>

#include "SimClock.h"
#include "optics/SimScene.h"

namespace zentrel::sim {

class THotelModel {
public:
    using TTime = TSimClock::clock::time_point;
    static constexpr int kBays = 42;  // two towers of 21

    QByteArray Execute(const QByteArray& command, TTime now);
    uint8_t StatusByte(TTime now) const;

    // Knobs and state, for tests and the command line.
    bool BayOccupied(int bay) const;
    // An occupied bay gets the colony plate of its seed, an empty one none.
    void SetBayOccupied(int bay, bool occupied);
    // The plate in the bay (null when empty); a scene makes the bay occupied.
    TSimSceneRef BayScene(int bay) const;
    void SetBayScene(int bay, TSimSceneRef scene);
    // The bays' plates are made from seed + the bay's number.
    void SetPlateSeed(uint32_t seed) { FPlateSeed = seed; }
    uint32_t BaySeed(int bay) const { return FPlateSeed + uint32_t(bay); }
    // The plate on the table (null when none).
    TSimSceneRef TableScene() const { return FTableScene; }
    void SetTableScene(TSimSceneRef scene) { FTableScene = std::move(scene); }
    bool TableOccupied() const { return FTable; }
    void SetTableOccupied(bool occupied) { FTable = occupied; }
    void SetErrorRegister(uint8_t code) { FErrorCode = code; }
    void SetWarningRegister(uint8_t code) { FWarningCode = code; }
    void SetDoorOpen(bool open) { FDoor = open; }
    void SetTemperatures(double setPoint, double actual);
    void SetDecimalComma(bool comma) { FDecimalComma = comma; }
    // Real duration of a move (already scaled by the world's clock).
    void SetActionTime(TSimClock::clock::duration d) { FActionTime = d; }
    // Ends the running action now.
    void Finish() { FBusyUntil = {}; }

private:
    QByteArray Transfer(bool toTable, const QByteArray& argument, TTime now);
    QByteArray Temperature() const;
    QByteArray Act(TTime now);
    bool Busy(TTime now) const { return now < FBusyUntil; }

    std::array<bool, kBays + 1> FBays{};  // index 1..42
    std::array<TSimSceneRef, kBays + 1> FScenes{};
    uint32_t FPlateSeed = 1;
    bool FTable = false;
    TSimSceneRef FTableScene;
    bool FCarrying = false;  // the shovel holds a plate while a transfer runs
    bool FGate = false;
    bool FDoor = false;
    uint8_t FErrorCode = 0;
    uint8_t FWarningCode = 0;
    double FSetPoint = 37.0;
    double FActual = 36.8;
    bool FDecimalComma = false;
    TSimClock::clock::duration FActionTime = std::chrono::seconds(2);
    TTime FBusyUntil{};
};

}  // namespace zentrel::sim
