/*
 * Answers register reads and writes of a chip with two groups of pins. A status register is not
 * stored: Status works it out on each read from the group's direction and output registers and
 * from FInputs, which SetInput changes. PinLevel goes the same way, so it agrees with what Read
 * shows. Status expects its caller to hold FLock.
 */
#include "SimGpioChip.h"

namespace zentrel::sim {

namespace {

constexpr int GroupBase[2] = {0x80, 0x88};

int GroupOf(int pin) { return pin < 4 ? 0 : 1; }
// Pin 2 is bit 6 of group 0, pin 5 is bit 1 of group 1.
int BitOf(int pin) { return pin < 4 ? pin + 4 : pin - 4; }
bool ValidPin(int pin) { return pin >= 0 && pin <= 7; }

// The group whose status register the index is, else -1.
int StatusGroup(int index) {
    for (int group : {0, 1})
        if (index == GroupBase[group] + 2) return group;
    return -1;
}

}  // namespace

uint8_t TSimGpioChip::Status(int group) const {
    const uint8_t direction = FRegisters[GroupBase[group]];
    const uint8_t output = FRegisters[GroupBase[group] + 1];
    // With direction 0x20, output 0x00 and inputs 0xFF the result is 0xDF.
    return uint8_t((output & direction) | (FInputs[group] & ~direction));
}

int TSimGpioChip::Read(int index, int mode) {
    std::lock_guard guard(FLock);
    const int group = StatusGroup(index);
    const int value = group >= 0 ? Status(group) : index >= 0 && index <= 0xFF ? FRegisters[index] : 0;
    if (FRecord) FAccesses.push_back({false, index, value, mode});
    return value;
}

void TSimGpioChip::Write(int index, int value, int mode) {
    std::lock_guard guard(FLock);
    if (FRecord) FAccesses.push_back({true, index, value, mode});
    // A status register or an index outside 0 to 255 changes nothing, though the access is
    // recorded above.
    if (index < 0 || index > 0xFF || StatusGroup(index) >= 0) return;
    FRegisters[index] = uint8_t(value);
}

int TSimGpioChip::PinLevel(int pin) const {
    if (!ValidPin(pin)) return 0;
    std::lock_guard guard(FLock);
    return (Status(GroupOf(pin)) >> BitOf(pin)) & 1;
}

void TSimGpioChip::SetInput(int pin, int level) {
    if (!ValidPin(pin)) return;
    std::lock_guard guard(FLock);
    const uint8_t mask = uint8_t(1 << BitOf(pin));
    uint8_t& inputs = FInputs[GroupOf(pin)];
    inputs = level ? uint8_t(inputs | mask) : uint8_t(inputs & ~mask);
}

std::vector<TSimGpioChip::TAccess> TSimGpioChip::Accesses() const {
    std::lock_guard guard(FLock);
    return FAccesses;
}

void TSimGpioChip::ClearAccesses() {
    std::lock_guard guard(FLock);
    FAccesses.clear();
}

}  // namespace zentrel::sim
