/*
 * Tests how a frame of the world becomes the caller's bytes and descriptor, without a library, a
 * camera or a socket. CheckFrameRequest judges the caller's buffer and descriptor alone, and
 * DeliverFrame checks the frame against its format and the room given before it copies. Buffers
 * are filled with a guard byte and are longer than the frame, so a write past the end shows, as
 * does a write by a refused frame.
 */
#include "PxlFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zentrel::sim {
namespace {

using namespace pxl;

// No sample byte in these tests has this value, so an overwritten guard cannot go unseen.
constexpr unsigned char Guard = 0x5A;

// All fields but Size start at zero, so a field that is still zero after a refused call was not
// filled in. Size is stated by the caller before the call.
TPxlFrameDesc Descriptor(uint32_t size = PxlFrameDescSize) {
    TPxlFrameDesc desc{};
    desc.Size = size;
    return desc;
}

// Two-byte samples as the world sends them, most significant byte first.
std::string WorldSamples(const std::vector<uint16_t>& values) {
    std::string bytes;
    for (uint16_t v : values) {
        // 0x0FFF becomes the bytes 0x0F, 0xFF whatever the byte order of the machine.
        bytes += char(v >> 8);
        bytes += char(v & 0xFF);
    }
    return bytes;
}

// The descriptor's size must match exactly: 623 is refused, and so is 625, although a larger
// descriptor would have room enough.
TEST(PxlFrames, ABadRequestIsRefusedBeforeAnyWord) {
    unsigned char buffer[4];
    const struct {
        const void* Buffer;
        uint32_t DescSize;
        bool WithDesc;
        int32_t Code;
    } cases[] = {{buffer, PxlFrameDescSize, true, PxlSuccess},   {nullptr, PxlFrameDescSize, true, PxlNullPointer},
                 {buffer, PxlFrameDescSize, false, PxlNullPointer}, {buffer, 0, true, PxlInvalidParameter},
                 {buffer, 623, true, PxlInvalidParameter},          {buffer, 625, true, PxlInvalidParameter}};
    for (const auto& c : cases) {
        TPxlFrameDesc desc = Descriptor(c.DescSize);
        EXPECT_EQ(CheckFrameRequest(c.Buffer, c.WithDesc ? &desc : nullptr), c.Code) << c.DescSize;
    }
}

TEST(PxlFrames, EightBitFramesAreCopiedAndDescribed) {
    TPxlWorldFrame frame;
    frame.Width = 3;
    frame.Height = 2;
    frame.Exposure = 0.02f;
    frame.Time = 12.5;
    // The literal must not hold a zero byte, as the string would end there. 0xFD to 0xFF are
    // negative where char is signed and must still arrive unchanged.
    const std::string samples = "\x01\x02\x03\xFD\xFE\xFF";
    frame.Samples = samples;
    std::vector<unsigned char> buffer(8, Guard);
    TPxlFrameDesc desc = Descriptor();
    // The room given is 3 x 2 = 6 bytes, exactly the frame, which must be enough. The two bytes
    // after it have to keep their guard.
    ASSERT_EQ(DeliverFrame(frame, 7, 6, buffer.data(), &desc), PxlSuccess);
    EXPECT_EQ(buffer, (std::vector<unsigned char>{1, 2, 3, 0xFD, 0xFE, 0xFF, Guard, Guard}));
    EXPECT_EQ(desc.Size, PxlFrameDescSize);
    EXPECT_EQ(desc.FrameNumber, 7u);
    EXPECT_EQ(desc.Width, 3u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.BytesPerPixel, 1u);
    EXPECT_EQ(desc.ByteCount, 6u);
    EXPECT_EQ(desc.SignificantBits, 8u);
    EXPECT_EQ(desc.Exposure, 0.02f);
    EXPECT_EQ(desc.Time, 12.5);
}

// A sample is shifted left by 16 - Bits, so that its highest bit becomes the highest of the word:
// 0x123 of 12 bits becomes 0x1230, and 1 of 9 bits becomes 1 << 7 = 0x0080.
TEST(PxlFrames, TwoByteSamplesArriveMostSignificantByteFirstAlignedToTheTop) {
    const struct {
        int Bits;
        uint16_t Value;
        unsigned char High, Low;
    } cases[] = {{12, 4095, 0xFF, 0xF0}, {12, 0x123, 0x12, 0x30}, {12, 0, 0, 0},
                 {16, 0xABCD, 0xAB, 0xCD}, {10, 1023, 0xFF, 0xC0}, {9, 1, 0x00, 0x80}};
    for (const auto& c : cases) {
        TPxlWorldFrame frame;
        frame.Width = 1;
        frame.Height = 1;
        frame.PixelFormat = PxlFormatMono16;
        frame.Bits = c.Bits;
        const std::string samples = WorldSamples({c.Value});
        frame.Samples = samples;
        std::vector<unsigned char> buffer(3, Guard);
        TPxlFrameDesc desc = Descriptor();
        ASSERT_EQ(DeliverFrame(frame, 1, 2, buffer.data(), &desc), PxlSuccess);
        EXPECT_EQ(buffer, (std::vector<unsigned char>{c.High, c.Low, Guard})) << c.Bits << " bits " << c.Value;
        // The way back for a caller: join the two bytes and shift down again, as in 0x1230 >> 4 =
        // 0x123.
        EXPECT_EQ(uint16_t((buffer[0] << 8 | buffer[1]) >> (16 - c.Bits)), c.Value);
        EXPECT_EQ(desc.BytesPerPixel, 2u);
        // The bits the sample really has, not the 16 of the word that carries it.
        EXPECT_EQ(desc.SignificantBits, uint32_t(c.Bits));
    }
}

// The frame is 4 by 3, so its 12 pixels need 12 bytes in the one-byte format and 24 in the
// two-byte one. The cases miss these numbers or mix up format and bits.
TEST(PxlFrames, AFrameThatDoesNotFitWritesNothing) {
    const std::string eight(12, '\x10'), wide = WorldSamples(std::vector<uint16_t>(12, 0x0FFF));
    const struct {
        uint32_t Format;
        int Bits;
        const std::string* Samples;
        // Counted in bytes: 23 of the 24 bytes in wide cut the last sample in half.
        size_t Keep;  // samples given
        // What the call is told. The real buffer has 72 bytes, so a write that ignored this number
        // would hit guard bytes and not foreign memory. Room of 12 for the two-byte format shows
        // that bytes are counted, not pixels.
        uint32_t BufferSize;
        int32_t Code;
    } cases[] = {
        {PxlFormatMono8, 8, &eight, 12, 11, PxlBufferTooSmall},
        {PxlFormatMono16, 12, &wide, 24, 23, PxlBufferTooSmall},
        {PxlFormatMono16, 12, &wide, 24, 12, PxlBufferTooSmall},
        {PxlFormatMono8, 8, &eight, 6, 64, ApiBadFrameSizeError},    // a short frame
        {PxlFormatMono8, 8, &eight, 0, 64, ApiBadFrameSizeError},    // no samples at all
        {PxlFormatMono16, 12, &wide, 23, 64, ApiBadFrameSizeError},  // half a sample
        {PxlFormatMono16, 8, &eight, 12, 64, PxlInvalidFrame},  // one-byte samples for a two-byte format
        {PxlFormatMono8, 12, &wide, 24, 64, PxlInvalidFrame},   // two-byte samples for a one-byte format
        {5, 8, &eight, 12, 64, PxlInvalidFrame},                // three bytes a pixel
        {99, 8, &eight, 12, 64, PxlInvalidFrame},               // no such format
    };
    for (const auto& c : cases) {
        TPxlWorldFrame frame;
        frame.Width = 4;
        frame.Height = 3;
        frame.PixelFormat = c.Format;
        frame.Bits = c.Bits;
        frame.Samples = std::string_view(*c.Samples).substr(0, c.Keep);
        std::vector<unsigned char> buffer(64 + 8, Guard);
        TPxlFrameDesc desc = Descriptor();
        // Format and bits are judged before the length: 12 one-byte samples for the two-byte
        // format are also half of the 24 bytes due, yet the result is PxlInvalidFrame and not the
        // size error.
        EXPECT_EQ(DeliverFrame(frame, 1, c.BufferSize, buffer.data(), &desc), c.Code) << c.Format << " " << c.Keep;
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), Guard), std::ptrdiff_t(buffer.size()));
        EXPECT_EQ(desc.Width, 0u) << "the descriptor stays as it was";
    }
}

}  // namespace
}  // namespace zentrel::sim
