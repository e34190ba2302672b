#pragma once
// Digital I/O through the general-purpose pins of the computer's Super-I/O
// chip, reached through the chip maker's device library, loaded by name on
// the first call (GpioLibraryName, default "libfitsdk.so"). Its entry points
// GetNowLPCICID, GPIO_LPC_R and GPIO_LPC_W are looked up once each, after the
// load, and kept. Right after a load the registers are set up: 0x80 = 0x0F,
// 0x88 = 0xFF, 0x89 = (0x8A) or 0x0F. While the library cannot be loaded,
// every call tries again, logs the warning `Cannot load "<file>"` once and
// gives its unavailable value (0, or nothing written).
//
// Pins 0 to 3 are bits 4 to 7 of output register 0x81 and status register
// 0x82; pins 4 to 7 bits 0 to 3 of 0x89 and 0x8A. Every register call passes
// the access mode 1.
//
// Any thread. A pin write (read the status, write the output) holds one lock
// for its whole length, so the two sides' stage workers switching their
// grippers in one register never undo each other's bit; loading the library
// holds a lock too.

#include <QString>

namespace zentrel {

inline constexpr int GpioDirectionLow = 0x80;
inline constexpr int GpioOutputLow = 0x81;
inline constexpr int GpioStatusLow = 0x82;
inline constexpr int GpioDirectionHigh = 0x88;
inline constexpr int GpioOutputHigh = 0x89;
inline constexpr int GpioStatusHigh = 0x8A;

// The file the next load tries; changing it unloads a loaded library.
QString GpioLibraryName();
void SetGpioLibraryName(const QString& fileName);
// Unloads the library and forgets its entry points (program end, tests).
void StopFintekGPIO();

// True when the library is loaded (loading it when needed).
bool LoadGpioLibrary();
int GetGpioChipID();
int ReadGpioRegister(int index);
void WriteGpioRegister(int index, int value);
// 0 or 1; 0 for pins outside 0 to 7.
int ReadGpioPin(int pin);
// Pins outside 0 to 7 are ignored.
void WriteGpioPin(int pin, bool On);

}  // namespace zentrel
