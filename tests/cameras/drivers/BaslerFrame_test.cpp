// The work on a grabbed frame, on small frames of known samples.
#include "cameras/drivers/BaslerFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace zentrel {
namespace {

// Buffers for a W x H frame with room to spare; the raw frame written into
// the grey buffer as bytes or words.
struct TFrameRig {
    TFrameRig(int w, int h, int pixelSize) : Layout{w, h, pixelSize} {
        const size_t n = size_t(w) * h;
        Grey.assign(n, 0);
        Colour.assign(n, {});
        // A colour sample is three 16-bit channels, or 6 bytes, so Flip holds one row of the
        // widest kind and Copy a whole frame of it.
        Flip.assign(6 * size_t(w), 0);
        Copy.assign(6 * n, 0);
        Index = QuarterTurnIndex(w, h);
    }
    // Put together anew on each call, so a test that resizes a vector first passes on the changed
    // size.
    TBaslerFrameBuffers Buffers() { return {Grey, Colour, Flip, Copy, Index}; }
    // One-byte samples fill only the first half of the grey buffer, which is the state that
    // widening in place starts from. The raw data must not exceed two bytes per sample.
    void RawBytes(const std::vector<uint8_t>& raw) { std::memcpy(Grey.data(), raw.data(), raw.size()); }

    TBaslerFrameLayout Layout;
    std::vector<uint16_t> Grey;
    std::vector<TRGB48> Colour;
    std::vector<uint8_t> Flip, Copy;
    std::vector<uint32_t> Index;
};

TEST(BaslerFrame, AQuarterTurnFollowsTheIndexRule) {
    // Output sample x * H + (H - 1 - y) comes from input row y, column x.
    TFrameRig rig(6, 4, 2);
    std::iota(rig.Grey.begin(), rig.Grey.end(), uint16_t(0));
    rig.Layout.Rotate = true;
    ASSERT_TRUE(FinishBaslerFrame(rig.Layout, rig.Buffers()).Done);
    // The output rows are 4 samples long and the top input row becomes the last column, a
    // clockwise turn. For example, the sample at x 2, y 1 has the value 8 and lands at 2 * 4 + (3
    // - 1) = 10.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(rig.Grey[size_t(x) * 4 + (3 - y)], y * 6 + x) << x << "," << y;
}

TEST(BaslerFrame, EightBitSamplesAreWidenedInPlaceCountingThe255s) {
    TFrameRig rig(4, 3, 1);
    std::vector<uint8_t> raw(12);
    std::iota(raw.begin(), raw.end(), uint8_t(250));  // 250 .. 255, 0 .. 5
    rig.RawBytes(raw);
    const TBaslerFrameResult r = FinishBaslerFrame(rig.Layout, rig.Buffers());
    ASSERT_TRUE(r.Done);
    EXPECT_EQ(r.Maxvalue, 255);
    EXPECT_EQ(r.Overflowcount, 1u);
    // Comparing the whole buffer catches a plain front-to-back pass: writing word 1 covers bytes 2
    // and 3 before they have been read.
    EXPECT_EQ(rig.Grey, std::vector<uint16_t>(raw.begin(), raw.end()));
}

TEST(BaslerFrame, TwelveBitSaturatedSamplesAreCounted) {
    TFrameRig rig(4, 4, 2);
    rig.Layout.BitSize = 12;
    // With 12 bits only 4095 counts as saturated. The row pattern gives 3 + 1 + 0 + 4 = 8, and the
    // 4094 next to them is left out.
    rig.Grey = {4095, 4095, 4095, 1, 4094, 0, 4095, 7, 0, 0, 0, 0, 4095, 4095, 4095, 4095};
    const TBaslerFrameResult r = FinishBaslerFrame(rig.Layout, rig.Buffers());
    EXPECT_EQ(r.Maxvalue, 4095);
    EXPECT_EQ(r.Overflowcount, 8u);
}

TEST(BaslerFrame, SoftwareFlipsTurnTheColourAndTheGreyFrameAlike) {
    TFrameRig rig(4, 4, 1);
    std::vector<uint8_t> raw(16);
    std::iota(raw.begin(), raw.end(), uint8_t(10));
    rig.RawBytes(raw);
    rig.Layout.Colour = true;
    // Copied after the raw bytes are written but before the flips are set, so both rigs start from
    // the same samples.
    TFrameRig plain = rig;
    ASSERT_TRUE(FinishBaslerFrame(plain.Layout, plain.Buffers()).Done);
    rig.Layout.FlipX = rig.Layout.FlipY = true;
    ASSERT_TRUE(FinishBaslerFrame(rig.Layout, rig.Buffers()).Done);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Both flips together are a half turn: sample i is compared with sample 15 - i, so x
            // 1, y 0 meets index 14.
            const size_t flipped = size_t(3 - y) * 4 + (3 - x);
            EXPECT_EQ(rig.Colour[size_t(y) * 4 + x], plain.Colour[flipped]) << x << "," << y;
            EXPECT_EQ(rig.Grey[size_t(y) * 4 + x], plain.Grey[flipped]) << x << "," << y;
        }
    // The grey buffer holds the largest channel.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(plain.Grey[i], std::max({plain.Colour[i].Red, plain.Colour[i].Green, plain.Colour[i].Blue}));
}

TEST(BaslerFrame, BuffersThatCannotHoldTheFrameAreLeftAlone) {
    struct TCase {
        const char* Name;
        void (*Spoil)(TFrameRig&);
    };
    // Each entry breaks one requirement of a 6 x 4 frame and leaves the rest valid. The stale
    // table, for instance, has 16 entries for 24 samples.
    const TCase cases[] = {
        {"grey buffer", [](TFrameRig& r) { r.Grey.resize(r.Grey.size() - 1); }},
        {"colour buffer", [](TFrameRig& r) { r.Layout.Colour = true; r.Colour.resize(3); }},
        {"flip row", [](TFrameRig& r) { r.Layout.FlipY = true; r.Flip.resize(2); }},
        {"stale rotation table", [](TFrameRig& r) { r.Layout.Rotate = true; r.Index = QuarterTurnIndex(4, 4); }},
        {"pixel size 3", [](TFrameRig& r) { r.Layout.PixelSize = 3; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFrameRig rig(6, 4, 2);
        std::fill(rig.Grey.begin(), rig.Grey.end(), uint16_t(0x1234));
        c.Spoil(rig);
        // Taken after Spoil, since one case shortens the grey buffer itself. The non-zero fill
        // makes even a partial write visible.
        const std::vector<uint16_t> before = rig.Grey;
        EXPECT_FALSE(FinishBaslerFrame(rig.Layout, rig.Buffers()).Done);
        EXPECT_EQ(rig.Grey, before);
    }
}

}  // namespace
}  // namespace zentrel
