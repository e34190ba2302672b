/*
 * Turns one command line into a reply and updates bays, table and registers on the way. Execute
 * answers the queries and the register reset itself, hands the two bay moves to Transfer and the
 * other timed actions to Act, which starts the busy period. The time comes in as an argument, so
 * being busy is a comparison with a stored end time and ends without a further call. Bay flags and
 * scenes are parallel arrays indexed from 1, with slot 0 unused.
 */
#include "HotelModel.h"

#include <utility>

namespace zentrel::sim {

namespace {

// The upper-casing binds to the digits alone, so Code("bs", 0x0A) gives "bs 0A" with the kind left
// in lower case.
QByteArray Code(const char* kind, uint8_t code) {
    return QByteArray(kind) + ' ' + QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
}

QByteArray Decimal(double value, bool comma) {
    QByteArray text = QByteArray::number(value, 'f', 1);
    if (comma) text.replace('.', ',');
    return text;
}

}  // namespace

bool THotelModel::BayOccupied(int bay) const { return bay >= 1 && bay <= kBays && FBays[bay]; }

void THotelModel::SetBayOccupied(int bay, bool occupied) {
    if (bay < 1 || bay > kBays) return;
    FBays[bay] = occupied;
    FScenes[bay] = occupied ? std::make_shared<const TSimScene>(ColonyPlate(BaySeed(bay))) : nullptr;
}

TSimSceneRef THotelModel::BayScene(int bay) const { return BayOccupied(bay) ? FScenes[bay] : nullptr; }

void THotelModel::SetBayScene(int bay, TSimSceneRef scene) {
    if (bay < 1 || bay > kBays) return;
    FBays[bay] = scene != nullptr;
    FScenes[bay] = std::move(scene);
}

void THotelModel::SetTemperatures(double setPoint, double actual) {
    FSetPoint = setPoint;
    FActual = actual;
}

// An idle hotel with an open door and a plate on the table gives 0x02 + 0x40 + 0x80 = 0xC2.
// FCarrying stays set after a transfer has run its time, so it counts only while busy.
uint8_t THotelModel::StatusByte(TTime now) const {
    uint8_t status = Busy(now) ? 0x01 : 0x02;
    if (FWarningCode) status |= 0x04;
    if (FErrorCode) status |= 0x08;
    if (FCarrying && Busy(now)) status |= 0x10;
    if (FGate) status |= 0x20;
    if (FDoor) status |= 0x40;
    if (FTable) status |= 0x80;
    return status;
}

QByteArray THotelModel::Temperature() const {
    return "it " + Decimal(FSetPoint, FDecimalComma) + ' ' + Decimal(FActual, FDecimalComma);
}

QByteArray THotelModel::Act(TTime now) {
    if (Busy(now)) return Code("er", 0x01);
    FCarrying = false;
    FBusyUntil = now + FActionTime;
    return "ok";
}

QByteArray THotelModel::Transfer(bool toTable, const QByteArray& argument, TTime now) {
    bool ok = false;
    const int bay = argument.toInt(&ok);
    // The argument must be exactly three characters: "007" is bay 7, while "7" is refused with 05.
    if (argument.size() != 3 || !ok || bay < 1 || bay > kBays) return Code("er", 0x05);
    // Checked here although Act checks it too: Act runs after the bay and table have been changed,
    // when a refusal would come too late.
    if (Busy(now)) return Code("er", 0x01);
    if (toTable && !FBays[bay]) return Code("er", 0x25);
    if (toTable && FTable) return Code("er", 0x32);
    if (!toTable && !FTable) return Code("er", 0x31);
    if (!toTable && FBays[bay]) return Code("er", 0x26);
    // Occupancy and scenes change when the move starts, so queries show the final places while the
    // hotel is still busy.
    FBays[bay] = !toTable;
    FTable = toTable;
    if (toTable) FTableScene = std::exchange(FScenes[bay], nullptr);
    else FScenes[bay] = std::exchange(FTableScene, nullptr);
    const QByteArray reply = Act(now);
    // Must follow Act, which clears the flag for every action it starts.
    FCarrying = true;
    return reply;
}

QByteArray THotelModel::Execute(const QByteArray& command, TTime now) {
    const QByteArray verb = command.left(5);
    // Skips the separator at index 5: "mv:st 012" splits into "mv:st" and "012". A bare "mv:st"
    // fails the size test below and ends as error 03.
    const QByteArray argument = command.mid(6);
    if (command == "ch:bs") return Code("bs", StatusByte(now));
    if (command == "ch:it") return Temperature();
    if (command == "ch:be") return Code("be", FErrorCode);
    if (command == "ch:bw") return Code("bw", FWarningCode);
    if (command == "rs:be") {
        FErrorCode = 0;
        FWarningCode = 0;
        return "ok";
    }
    if (verb == "mv:st" && command.size() > 5 && command[5] == ' ') return Transfer(true, argument, now);
    if (verb == "mv:ts" && command.size() > 5 && command[5] == ' ') return Transfer(false, argument, now);
    if (command == "ll:gp 002" || command == "ll:gp 001") {
        FGate = command.endsWith('2');
        return Act(now);
    }
    // Acknowledged even while busy, and starts no busy period.
    if (command == "sb:cp 000" || command == "sb:cp 001") return "ok";
    static const QByteArray kActions[] = {"ll:in", "sb:im", "sb:ih", "sb:is", "sb:id",
                                          "ll:wp", "mv:wh", "mv:hw"};
    for (const QByteArray& action : kActions)
        if (command == action) return Act(now);
    return Code("er", 0x03);
}

}  // namespace zentrel::sim
