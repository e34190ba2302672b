/*
 * Puts a terminal into raw mode with the requested framing and speed through termios2, and reads
 * the speed back. Failures are returned, with errno left for the caller to report.
 */
#include "platform/serial/LineSettings.h"

// termios2 lives in the kernel's header, which clashes with <termios.h>; this
// file therefore uses the kernel's names only.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zentrel {

namespace {

tcflag_t DataBitsFlag(int dataBits) {
    switch (dataBits) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

tcflag_t ParityFlags(TParityBits parity) {
    switch (parity) {
        case TParityBits::prOdd: return PARENB | PARODD;
        case TParityBits::prEven: return PARENB;
        // CMSPAR makes the parity bit constant: 1 with PARODD, 0 without.
        case TParityBits::prMark: return PARENB | PARODD | CMSPAR;
        case TParityBits::prSpace: return PARENB | CMSPAR;
        case TParityBits::prNone: break;
    }
    return 0;
}

}  // namespace

bool ApplyLineSettings(int fd, const TLineSettings& settings) {
    struct termios2 tio {};
    // Reading the current state first keeps the fields not assigned below.
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_iflag = settings.Parity == TParityBits::prNone ? IGNPAR : INPCK;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    // BOTHER takes the speed as a plain number from the two speed fields, so rates without a B
    // constant, such as 56000, work. CLOCAL ignores the carrier line.
    tio.c_cflag = CREAD | CLOCAL | BOTHER | DataBitsFlag(settings.DataBits) |
                  ParityFlags(settings.Parity) |
                  (settings.StopBits == TStopBits::sbTwoStopBits ? CSTOPB : 0);
    tio.c_ispeed = static_cast<speed_t>(settings.Baud);
    tio.c_ospeed = static_cast<speed_t>(settings.Baud);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

int ReadLineSpeed(int fd) {
    struct termios2 tio {};
    // A result of 0 means the speed could not be read.
    if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return static_cast<int>(tio.c_ospeed);
}

}  // namespace zentrel
