/*
 * Validates a frame request and moves a world frame into the caller's buffer with a filled
 * descriptor. CheckFrameRequest() comes first, since DeliverFrame() uses both pointers without
 * testing them. DeliverFrame() finishes its checks before its first write, so a failure leaves
 * buffer and descriptor as they were.
 */
#include "PxlFrames.h"

#include <cstring>

namespace zentrel::sim {

using namespace pxl;

namespace {

// World samples (two bytes, most significant first, the value's bits at the
// bottom) to the caller's (the same with the bits at the top).
void CopyWideSamples(const unsigned char* from, uint64_t count, int bits, unsigned char* to) {
    // Needs bits from 1 to 16, which DeliverFrame() ensures. For 10 bits the shift is 6: bytes 01
    // 55 (0x0155) leave as 55 40 (0x5540).
    const int shift = 16 - bits;
    if (shift == 0) {
        std::memcpy(to, from, count * 2);
        return;
    }
    for (uint64_t i = 0; i < count; ++i, from += 2, to += 2) {
        const uint16_t value = uint16_t(((from[0] << 8) | from[1]) << shift);
        to[0] = uint8_t(value >> 8);
        to[1] = uint8_t(value);
    }
}

int WorldBytesPerSample(int bits) { return bits > 8 ? 2 : 1; }

}  // namespace

int32_t CheckFrameRequest(const void* buffer, const TPxlFrameDesc* desc) {
    if (!buffer || !desc) return PxlNullPointer;
    if (desc->Size != PxlFrameDescSize) return PxlInvalidParameter;
    return PxlSuccess;
}

uint64_t FrameBytes(const TPxlWorldFrame& frame) {
    // Widened to 64 bits before multiplying, because the product of two 32-bit dimensions may not
    // fit in 32 bits.
    return uint64_t(frame.Width) * frame.Height * uint64_t(PxlBytesPerPixel(frame.PixelFormat));
}

int32_t DeliverFrame(const TPxlWorldFrame& frame, uint32_t frameNumber, uint32_t bufferSize, void* buffer,
                     TPxlFrameDesc* desc) {
    const int bytes = PxlBytesPerPixel(frame.PixelFormat);
    // Each sample of the buffer is one sample of the world, of as many bytes.
    if ((bytes != 1 && bytes != 2) || frame.Bits < 1 || frame.Bits > 16 || WorldBytesPerSample(frame.Bits) != bytes)
        return PxlInvalidFrame;
    const uint64_t count = uint64_t(frame.Width) * frame.Height;
    if (frame.Samples.size() != count * uint64_t(bytes)) return ApiBadFrameSizeError;
    if (bufferSize < count * uint64_t(bytes)) return PxlBufferTooSmall;
    const auto* from = reinterpret_cast<const unsigned char*>(frame.Samples.data());
    if (bytes == 1)
        std::memcpy(buffer, from, count);
    else
        CopyWideSamples(from, count, frame.Bits, static_cast<unsigned char*>(buffer));
    // The caller's size has to be saved across the memset, or the next request with this
    // descriptor would fail CheckFrameRequest().
    const uint32_t size = desc->Size;
    std::memset(desc, 0, sizeof *desc);
    desc->Size = size;
    desc->FrameNumber = frameNumber;
    desc->Width = frame.Width;
    desc->Height = frame.Height;
    desc->PixelFormat = frame.PixelFormat;
    desc->BytesPerPixel = uint32_t(bytes);
    // The narrowing loses nothing: the byte count was found to be no larger than bufferSize,
    // itself 32 bits wide.
    desc->ByteCount = uint32_t(count * uint64_t(bytes));
    desc->SignificantBits = uint32_t(frame.Bits);
    desc->Time = frame.Time;
    desc->Exposure = frame.Exposure;
    desc->Gain = frame.Gain;
    return PxlSuccess;
}

}  // namespace zentrel::sim
