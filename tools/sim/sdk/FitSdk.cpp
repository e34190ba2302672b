// The stand-in of the Super-I/O chip's device library: the three entry points
// the program calls, answered by the simulated world's chip over its socket,
// or, when no world answers, by a chip kept in this library's memory.
// Each returns 0 when done and 1 when the world refused the request.

#include <cstdlib>
#include <string>

#include "../SimGpioChip.h"
#include "SimSdkClient.h"

namespace {

using zentrel::sim::AskWorld;
using zentrel::sim::TSdkAnswer;
using zentrel::sim::TSimGpioChip;

TSimGpioChip& MemoryChip() {
    static TSimGpioChip chip(false);
    return chip;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int GetNowLPCICID() {
    std::string payload;
    if (AskWorld("GPIO ID", payload) == TSdkAnswer::Ok) return std::atoi(payload.c_str());
    return TSimGpioChip::ChipID;
}

__attribute__((visibility("default"))) int GPIO_LPC_R(int index, int* value, unsigned char mode) {
    std::string payload;
    switch (AskWorld("GPIO R " + std::to_string(index) + ' ' + std::to_string(mode), payload)) {
        case TSdkAnswer::Ok: *value = std::atoi(payload.c_str()); return 0;
        case TSdkAnswer::Refused: *value = 0; return 1;
        case TSdkAnswer::NoWorld: break;
    }
    *value = MemoryChip().Read(index, mode);
    return 0;
}

__attribute__((visibility("default"))) int GPIO_LPC_W(int index, int value, unsigned char mode) {
    std::string payload;
    const std::string request =
        "GPIO W " + std::to_string(index) + ' ' + std::to_string(value) + ' ' + std::to_string(mode);
    switch (AskWorld(request, payload)) {
        case TSdkAnswer::Ok: return 0;
        case TSdkAnswer::Refused: return 1;
        case TSdkAnswer::NoWorld: break;
    }
    MemoryChip().Write(index, value, mode);
    return 0;
}

}  // extern "C"
