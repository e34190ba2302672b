#pragma once
// Line settings of a serial device on the kernel's own termios2 interface, so
// that every speed, the odd ones (56000, 128000, 256000) included, is set the
// same way. Raw mode: no echo, no line editing, no translation of CR or LF, no
// flow control, the receiver on and modem lines ignored.

namespace zentrel {

enum class TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum class TStopBits { sbOneStopBit, sbTwoStopBits };

struct TLineSettings {
    int Baud = 9600;
    int DataBits = 8;  // 5 to 8
    TParityBits Parity = TParityBits::prNone;
    TStopBits StopBits = TStopBits::sbOneStopBit;
};

// Applies the settings to an open terminal; false with errno set on failure.
bool ApplyLineSettings(int fd, const TLineSettings& settings);
// The output speed of the terminal in baud, 0 when it cannot be read. On the
// master side of a pseudo-terminal this is the speed its slave was set to.
int ReadLineSpeed(int fd);

}  // namespace zentrel
