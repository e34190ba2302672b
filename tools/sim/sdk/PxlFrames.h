#pragma once
// The PixeLINK stand-in's frames: the checks of a frame request, and the copy
// of a frame the world rendered into the caller's buffer with its descriptor.
// The world sends one byte per sample up to 8 bits and two above, most
// significant byte first (the stand-in asks for that order); the caller gets
// the two-byte samples in the same order with their significant bits at the top (a 12-bit 4095 arrives as 0xFFF0), so a
// shift right by 16 minus the bit count gives the value back. Plain C++.

#include <cstdint>
#include <string_view>

#include "platform/PixeLINKSdk.h"

namespace zentrel::sim {

struct TPxlWorldFrame {
    uint32_t Width = 0, Height = 0;
    uint32_t PixelFormat = 0;
    int Bits = 8;  // significant bits of a sample
    double Time = 0.0;
    float Exposure = 0.0f, Gain = 0.0f;
    std::string_view Samples;  // as the world sends them
};

// PxlNullPointer without buffer or descriptor, PxlInvalidParameter when the
// descriptor's size is not 624; else PxlSuccess.
int32_t CheckFrameRequest(const void* buffer, const pxl::TPxlFrameDesc* desc);

// Bytes of the frame in the caller's buffer; 0 for a pixel format without a size.
uint64_t FrameBytes(const TPxlWorldFrame& frame);

// Copies the frame into buffer and fills the descriptor (its size stays).
// A format the stand-in cannot deliver: PxlInvalidFrame; samples that do not
// fill the frame exactly: ApiBadFrameSizeError. A buffer of fewer than FrameBytes bytes:
// PxlBufferTooSmall. In both cases nothing is written.
int32_t DeliverFrame(const TPxlWorldFrame& frame, uint32_t frameNumber, uint32_t bufferSize, void* buffer,
                     pxl::TPxlFrameDesc* desc);

}  // namespace zentrel::sim
