/*
 * Switches and reads eight pins by turning each pin number into a register and a bit, then calling
 * the library through function pointers. Pin calls go through the register calls, and those
 * through Entry, which hands out a kept pointer or loads the library first. The library's state is
 * one static struct under its own lock. WriteGpioPin takes pinLock first and that lock inside it;
 * nothing here takes them the other way round, and new code must keep that order.
 */
#include "devices/io/FintekGPIO.h"

#include <mutex>

#include "core/services/ErrorMessages.h"
#include "platform/DynamicLibrary.h"

namespace zentrel {

namespace {

using TGetNowLPCICID = int (*)();
using TGPIO_LPC_R = int (*)(int index, int* value, unsigned char mode);
using TGPIO_LPC_W = int (*)(int index, int value, unsigned char mode);

constexpr unsigned char AccessMode = 1;

struct TGpioLibrary {
    std::mutex Lock;  // the fields below
    QString FileName = QStringLiteral("libfitsdk.so");
    TDynamicLibrary Library;
    TGetNowLPCICID GetNowLPCICID = nullptr;
    TGPIO_LPC_R GPIO_LPC_R = nullptr;
    TGPIO_LPC_W GPIO_LPC_W = nullptr;
};

TGpioLibrary& Gpio() {
    static TGpioLibrary library;
    return library;
}

// One pin write at a time: a read of the status and a write of the output.
std::mutex pinLock;

// The caller holds g.Lock. The pointers lead into the library's code, so they are nulled together
// with the unload; the next Entry call finds null and loads again.
void Forget(TGpioLibrary& g) {
    g.GetNowLPCICID = nullptr;
    g.GPIO_LPC_R = nullptr;
    g.GPIO_LPC_W = nullptr;
    g.Library.Unload();
}

// Looks up the register entry points (kept) and sets up the registers.
void SetUpRegisters(TGpioLibrary& g) {
    g.GPIO_LPC_R = g.Library.Function<TGPIO_LPC_R>("GPIO_LPC_R");
    g.GPIO_LPC_W = g.Library.Function<TGPIO_LPC_W>("GPIO_LPC_W");
    // The set-up needs both calls; with one missing, no register is touched.
    if (!g.GPIO_LPC_R || !g.GPIO_LPC_W) return;
    g.GPIO_LPC_W(GpioDirectionLow, 0x0F, AccessMode);
    g.GPIO_LPC_W(GpioDirectionHigh, 0xFF, AccessMode);
    int status = 0;
    g.GPIO_LPC_R(GpioStatusHigh, &status, AccessMode);
    // Sets bits 0 to 3, the outputs of pins 4 to 7, and keeps the upper bits as read: a status of
    // 0xA0 is written back as 0xAF.
    g.GPIO_LPC_W(GpioOutputHigh, status | 0x0F, AccessMode);
}

// The caller holds g.Lock, which must not be locked a second time on the same thread. The
// registers are set up only after a fresh load, so later calls do not reset pins already switched.
bool LoadLocked(TGpioLibrary& g) {
    if (g.Library.Loaded()) return true;
    if (!g.Library.Load(g.FileName)) {
        ShowWarning(QStringLiteral("Cannot load \"%1\"").arg(g.FileName));
        return false;
    }
    SetUpRegisters(g);
    return true;
}

// The entry point's address, loading the library and looking it up when it
// is not known yet; null while unavailable.
template <typename F>
F Entry(F TGpioLibrary::*field, const char* name) {
    TGpioLibrary& g = Gpio();
    std::lock_guard guard(g.Lock);
    if (!(g.*field) && LoadLocked(g)) g.*field = g.Library.Function<F>(name);
    return g.*field;
}

bool ValidPin(int pin) { return pin >= 0 && pin <= 7; }
int StatusRegister(int pin) { return pin < 4 ? GpioStatusLow : GpioStatusHigh; }
int OutputRegister(int pin) { return pin < 4 ? GpioOutputLow : GpioOutputHigh; }
// Pin 2 is bit 6 (mask 0x40) of the low registers, pin 5 is bit 1 (mask 0x02) of the high ones.
int PinBit(int pin) { return pin < 4 ? pin + 4 : pin - 4; }

}  // namespace

QString GpioLibraryName() {
    std::lock_guard guard(Gpio().Lock);
    return Gpio().FileName;
}

// Unloads even when the name stays the same, so the next call loads again and repeats the register
// set-up.
void SetGpioLibraryName(const QString& fileName) {
    TGpioLibrary& g = Gpio();
    std::lock_guard guard(g.Lock);
    Forget(g);
    g.FileName = fileName;
}

void StopFintekGPIO() {
    TGpioLibrary& g = Gpio();
    std::lock_guard guard(g.Lock);
    Forget(g);
}

bool LoadGpioLibrary() {
    TGpioLibrary& g = Gpio();
    std::lock_guard guard(g.Lock);
    return LoadLocked(g);
}

int GetGpioChipID() {
    auto get = Entry(&TGpioLibrary::GetNowLPCICID, "GetNowLPCICID");
    return get ? get() : 0;
}

int ReadGpioRegister(int index) {
    auto read = Entry(&TGpioLibrary::GPIO_LPC_R, "GPIO_LPC_R");
    int value = 0;
    if (read) read(index, &value, AccessMode);
    return value;
}

void WriteGpioRegister(int index, int value) {
    if (auto write = Entry(&TGpioLibrary::GPIO_LPC_W, "GPIO_LPC_W")) write(index, value, AccessMode);
}

int ReadGpioPin(int pin) {
    if (!ValidPin(pin)) return 0;
    return (ReadGpioRegister(StatusRegister(pin)) >> PinBit(pin)) & 1;
}

void WriteGpioPin(int pin, bool On) {
    if (!ValidPin(pin)) return;
    // Without the library the pin write is one attempt, not two.
    if (!Entry(&TGpioLibrary::GPIO_LPC_R, "GPIO_LPC_R")) return;
    std::lock_guard guard(pinLock);
    const int mask = 1 << PinBit(pin);
    const int status = ReadGpioRegister(StatusRegister(pin));
    // The other bits come from the status just read: with 0x10 read, switching pin 2 on writes
    // 0x50; with 0x50 read, switching it off writes 0x10.
    WriteGpioRegister(OutputRegister(pin), On ? (status | mask) : (status & ~mask));
}

}  // namespace zentrel
