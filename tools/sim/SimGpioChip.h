#pragma once
// The Super-I/O chip's general-purpose pins in the simulated world: two
// register groups, each with a direction register (0x80, 0x88; bit 1 = the
// pin drives its output), an output register (0x81, 0x89) and a status
// register (0x82, 0x8A, read only) that shows, bit by bit, the output where
// the direction drives it and the input level elsewhere. Undriven inputs are
// pulled high. Pins 0 to 3 are bits 4 to 7 of the first group, pins 4 to 7
// bits 0 to 3 of the second. What the instrument wires to them: pin 0 the
// loading-deck sensor (0 while the deck is busy), pins 4 and 5 the grippers of
// sides A and B, pin 6 the plate light.
//
// Accesses are recorded with their mode. Plain C++ without Qt: the GPIO
// library's stand-in keeps one of these in memory when no world answers.
// Any thread.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zentrel::sim {

class TSimGpioChip {
public:
    static constexpr int ChipID = 0x5A17;
    static constexpr int DeckSensorPin = 0;
    static constexpr int GripperPinA = 4;
    static constexpr int GripperPinB = 5;
    static constexpr int PlateLightPin = 6;

    struct TAccess {
        bool Write;
        int Index;
        int Value;
        int Mode;
        bool operator==(const TAccess&) const = default;
    };

    // record: keep every access for Accesses (the world's chip); the
    // stand-in's chip in memory keeps none.
    explicit TSimGpioChip(bool record = true) : FRecord(record) {}

    int Read(int index, int mode);
    void Write(int index, int value, int mode);

    // The level at a pin: the output where driven, else the input.
    int PinLevel(int pin) const;
    // Input levels (pull-up 1 until set); the deck knob is pin 0's input.
    void SetInput(int pin, int level);
    void SetDeckBusy(bool busy) { SetInput(DeckSensorPin, busy ? 0 : 1); }

    std::vector<TAccess> Accesses() const;
    void ClearAccesses();

private:
    uint8_t Status(int group) const;

    mutable std::mutex FLock;
    std::array<uint8_t, 256> FRegisters{};
    std::array<uint8_t, 2> FInputs{0xFF, 0xFF};
    const bool FRecord;
    std::vector<TAccess> FAccesses;
};

}  // namespace zentrel::sim
