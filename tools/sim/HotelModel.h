#pragma once
// The plate hotel's state and its answers, without the line: two towers of 21
// bays, the transfer table, the shovel, the gate and the door, the error and
// warning registers and the climate. Execute takes one command line and
// returns the reply line (without its CR).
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

namespace zentrel::sim {

class THotelModel {
public:
    using TTime = TSimClock::clock::time_point;
    static constexpr int kBays = 42;  // two towers of 21

    QByteArray Execute(const QByteArray& command, TTime now);
    uint8_t StatusByte(TTime now) const;

    // Knobs and state, for tests and the command line.
    bool BayOccupied(int bay) const;
    void SetBayOccupied(int bay, bool occupied);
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
    bool FTable = false;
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
