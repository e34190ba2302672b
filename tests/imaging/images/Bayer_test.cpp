/*
 * Checks the demosaicing of Bayer mosaics and the conversions that follow it: 48-bit colour to
 * grey or to a 24-bit bitmap, tinted grey bitmaps, and colour sums. Demosaicing is compared with a
 * plain per-site reference for each available path, then with mosaics whose result is known by
 * hand. Colour triples are written blue, green, red in the demosaic and bitmap tests, matching the
 * byte order of Format_BGR888. The output vector must already have its full size before a demosaic
 * call, while bitmaps are resized by the conversion.
 */
#include "imaging/images/Bayer.h"
#include "imaging/images/BayerPaths.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zentrel {
namespace {

// A direct transcription of the bilinear rule, site by site, used to check the
// row-wise implementation on random mosaics.
std::vector<TRGB48> ReferenceDemosaic(const std::vector<uint16_t>& raw, int W, int H) {
    // Samples are widened to unsigned because a sum of four can reach 4 * 65535 = 262140, which
    // does not fit 16 bits.
    auto p = [&](int y, int x) { return unsigned(raw[y * W + x]); };
    std::vector<TRGB48> out(W * H);
    auto at = [&](int y, int x) -> TRGB48& { return out[y * W + x]; };
    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            // At red and blue sites the four diagonal neighbours carry the opposite colour and the
            // four direct ones carry green. The shifts below divide by 4 or 2 and drop the
            // remainder.
            const unsigned diag = p(y - 1, x - 1) + p(y + 1, x + 1) + p(y - 1, x + 1) + p(y + 1, x - 1);
            const unsigned cross = p(y, x - 1) + p(y, x + 1) + p(y - 1, x) + p(y + 1, x);
            // The sample's own colour is copied unchanged. Odd row and odd column is blue, even
            // and even is red, and the rest are green. A green site has blue beside it and red
            // above and below in odd rows, and the reverse in even rows.
            const uint16_t v = uint16_t(p(y, x));
            if (y % 2 == 1 && x % 2 == 1)
                at(y, x) = {v, uint16_t(cross >> 2), uint16_t(diag >> 2)};
            else if (y % 2 == 1)
                at(y, x) = {uint16_t((p(y, x - 1) + p(y, x + 1)) >> 1), v,
                            uint16_t((p(y - 1, x) + p(y + 1, x)) >> 1)};
            else if (x % 2 == 1)
                at(y, x) = {uint16_t((p(y - 1, x) + p(y + 1, x)) >> 1), v,
                            uint16_t((p(y, x - 1) + p(y, x + 1)) >> 1)};
            else
                at(y, x) = {uint16_t(diag >> 2), uint16_t(cross >> 2), v};
        }
    // Border pixels lack some neighbours, so they copy the nearest interior pixel. Corners get
    // theirs in two steps: (0, 1) takes (1, 1) here, then (0, 0) takes (0, 1) in the column loop.
    for (int x = 0; x < W; ++x) {
        at(0, x) = at(1, x);
        at(H - 1, x) = at(H - 2, x);
    }
    for (int y = 0; y < H; ++y) {
        at(y, 0) = at(y, 1);
        at(y, W - 1) = at(y, W - 2);
    }
    return out;
}

// Every form this build has (the portable one, and SSE2 on x86-64), on widths
// around the SSE2 steps (8 pixels of a 16-bit row, 16 of an 8-bit row, the
// rest portable) and with the largest values, where sums of four overflow 16
// bits.
TEST(Bayer, DemosaicMatchesTheSiteRuleOnRandomMosaics) {
    std::mt19937 gen(42);
    const std::pair<int, int> sizes[] = {{3, 3}, {4, 4}, {7, 5}, {9, 4}, {10, 4}, {16, 9}, {17, 3},
                                         {18, 5}, {19, 4}, {33, 12}, {34, 3}, {50, 6}, {64, 5}};
    for (const TDemosaicPath path : DemosaicPaths())
        for (const bool largest : {false, true})
            for (const auto& [W, H] : sizes) {
                SCOPED_TRACE(testing::Message() << (path == TDemosaicPath::Sse2 ? "SSE2 " : "portable ") << W << " x "
                                                << H << (largest ? ", largest values" : ""));
                std::vector<uint16_t> raw(W * H);
                // The largest case draws 65532 to 65535, so each sum of four overflows 16 bits
                // while the low bits still vary enough to reveal rounding differences.
                for (auto& v : raw) v = uint16_t(largest ? 0xFFFF - gen() % 4 : gen());
                std::vector<TRGB48> out(W * H);
                ASSERT_TRUE(DemosaicBayer16(raw, W, H, out, path));
                EXPECT_EQ(out, ReferenceDemosaic(raw, W, H));

                std::vector<uint8_t> raw8(W * H);
                // raw is cut down to the same bytes as raw8, so the 16-bit reference also serves
                // the 8-bit function. Samples keep their 0 to 255 range and are not scaled up.
                for (int i = 0; i < W * H; ++i) raw8[i] = uint8_t(raw[i]), raw[i] = raw8[i];
                ASSERT_TRUE(DemosaicBayer8(raw8, W, H, out, path));
                EXPECT_EQ(out, ReferenceDemosaic(raw, W, H));
            }
}

TEST(Bayer, UniformMosaicGivesGreyEverywhere) {
    const int W = 6, H = 5;
    std::vector<uint16_t> raw(W * H, 40000);
    std::vector<TRGB48> out(W * H);
    ASSERT_TRUE(DemosaicBayer16(raw, W, H, out));
    // Border pixels are included. The sum 4 * 40000 = 160000 must be halved twice without wrapping
    // to come back to 40000.
    for (const auto& c : out) EXPECT_EQ(c, (TRGB48{40000, 40000, 40000}));

    std::vector<uint8_t> raw8(W * H, 200);
    ASSERT_TRUE(DemosaicBayer8(raw8, W, H, out));
    for (const auto& c : out) EXPECT_EQ(c, (TRGB48{200, 200, 200}));
}

TEST(Bayer, SingleColourMosaics) {
    struct Case { const char* name; int siteY, siteX; TRGB48 expected; };
    // Red at even rows and columns, blue at odd rows and columns; green sites are
    // the other two, which together fill the green plane.
    const Case cases[] = {{"red", 0, 0, {0, 0, 1000}}, {"blue", 1, 1, {1000, 0, 0}}};
    const int W = 4, H = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> raw(W * H, 0);
        // Every second row and column from the start site is set. At a blue site the four
        // diagonals are then red, and 4 * 1000 / 4 = 1000 fills the red plane without any loss.
        for (int y = c.siteY; y < H; y += 2)
            for (int x = c.siteX; x < W; x += 2) raw[y * W + x] = 1000;
        std::vector<TRGB48> out(W * H);
        ASSERT_TRUE(DemosaicBayer16(raw, W, H, out));
        for (const auto& px : out) EXPECT_EQ(px, c.expected);
    }
    std::vector<uint8_t> green(W * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((x + y) % 2 == 1) green[y * W + x] = 90;
    std::vector<TRGB48> out(W * H);
    ASSERT_TRUE(DemosaicBayer8(green, W, H, out));
    for (const auto& px : out) EXPECT_EQ(px, (TRGB48{0, 90, 0}));
}

TEST(Bayer, DemosaicRefusesFramesTooSmallOrShortBuffers) {
    // Twelve samples match 6 x 2 and 2 x 6 exactly, so those two calls can only be refused for
    // their shape and not for the buffer length.
    std::vector<uint16_t> raw(12, 1);
    const TRGB48 marker{7, 7, 7};
    std::vector<TRGB48> out(12, marker);
    EXPECT_FALSE(DemosaicBayer16(raw, 6, 2, out));   // fewer than 3 rows
    EXPECT_FALSE(DemosaicBayer16(raw, 2, 6, out));   // fewer than 3 columns
    EXPECT_FALSE(DemosaicBayer16(raw, 4, 4, out));   // 16 values asked, 12 given
    // The product of -3 and -4 is 12, which equals the buffer size, so each dimension must be
    // checked and not just their product.
    EXPECT_FALSE(DemosaicBayer16(raw, -3, -4, out));
    std::vector<TRGB48> shortOut(8);
    EXPECT_FALSE(DemosaicBayer16(raw, 4, 3, shortOut));
    // A refused call must not write: all four calls that were given this buffer left the marker in
    // place.
    for (const auto& c : out) EXPECT_EQ(c, marker);
}

TEST(Bayer, RGB48ToGray16Modes) {
    struct Case { int mode; uint16_t expected; };
    const Case cases[] = {{0, 30}, {1, 20}, {2, 20}, {3, 21}};
    const std::vector<TRGB48> buf = {{10, 20, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<uint16_t> out(1, 999);
        RGB48ToGray16(buf, 1, 1, out, c.mode);
        EXPECT_EQ(out[0], c.expected);
    }
    // Modes outside 0 to 3 leave the output as it was instead of raising an error.
    for (int mode : {-1, 4, 7}) {
        std::vector<uint16_t> out(1, 999);
        RGB48ToGray16(buf, 1, 1, out, mode);
        EXPECT_EQ(out[0], 999);
    }
    std::vector<uint16_t> out(2);
    // Mode 1 is the mean rounded down: 7 / 3 gives 2, and 196604 / 3 = 65534.67 gives 65534. The
    // second sum also needs more than 16 bits.
    RGB48ToGray16(std::vector<TRGB48>{{1, 2, 4}, {65535, 65535, 65534}}, 2, 1, out, 1);
    EXPECT_EQ(out, (std::vector<uint16_t>{2, 65534}));
}

// Valid for 24-bit images only, as it steps three bytes per pixel. constScanLine accounts for
// padding at the end of the rows.
TRGB24 PixelAt(const QImage& img, int x, int y) {
    const uchar* p = img.constScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

TEST(Bayer, RGB48ToBitmapScalesAndKeys) {
    // The largest value outside the key pixel is scaled to 254. With key 65535 that value is 1000,
    // so the factor is 0.254: 500 gives 127, and 3 gives 0.762, rounded to 1. The key pixel itself
    // becomes 255, which no scaled pixel reaches.
    const std::vector<TRGB48> buf = {{1000, 500, 0}, {65535, 65535, 65535}, {0, 250, 1}, {3, 3, 3}};
    QImage bmp(1, 1, QImage::Format_BGR888);
    RGB48ToBitmap(buf, 2, 2, bmp, false, 65535);
    ASSERT_EQ(bmp.size(), QSize(2, 2));
    EXPECT_EQ(PixelAt(bmp, 0, 0), (TRGB24{254, 127, 0}));
    EXPECT_EQ(PixelAt(bmp, 1, 0), (TRGB24{255, 255, 255}));
    EXPECT_EQ(PixelAt(bmp, 0, 1), (TRGB24{0, 64, 0}));  // 63.5 rounds to the even 64
    EXPECT_EQ(PixelAt(bmp, 1, 1), (TRGB24{1, 1, 1}));

    RGB48ToBitmap(buf, 2, 2, bmp, true, 65535);
    // The flag swaps the first and third channels.
    EXPECT_EQ(PixelAt(bmp, 0, 0), (TRGB24{0, 127, 254}));

    RGB48ToBitmap(buf, 2, 2, bmp, false, 3);  // key 3: the grey pixel is the key
    EXPECT_EQ(PixelAt(bmp, 1, 1), (TRGB24{3, 3, 3}));
    // 65535 is no longer the key, so it sets the scale and lands on 254. The grey pixel keeps its
    // 3, where scaling would have brought it down to 0.
    EXPECT_EQ(PixelAt(bmp, 1, 0), (TRGB24{254, 254, 254}));
}

TEST(Bayer, RGB48ToBitmapOfAllZeroUsesFactorOne) {
    // With a largest value of 0 there is nothing to divide 254 by, and the pixels must still come
    // out black.
    const std::vector<TRGB48> buf(4);
    QImage bmp(1, 1, QImage::Format_BGR888);
    RGB48ToBitmap(buf, 4, 1, bmp, false, 65535);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(bmp, x, 0), (TRGB24{0, 0, 0}));
}

TEST(Bayer, RGB48ToBitmapLeavesOtherFormatsUndrawn) {
    const std::vector<TRGB48> buf(6, TRGB48{5, 5, 5});
    QImage bmp(1, 1, QImage::Format_RGB32);
    RGB48ToBitmap(buf, 3, 2, bmp, false, 65535);
    // The image is resized even though its format is not drawn, and the format is kept. Pixel
    // contents are not checked here.
    EXPECT_EQ(bmp.size(), QSize(3, 2));
    EXPECT_EQ(bmp.format(), QImage::Format_RGB32);
}

// Rows must be found through the image's bytes per line: a one-row image has
// no second row to measure the step from, and 24-bit rows of odd widths are
// padded to whole 32-bit words.
TEST(Bayer, RGB48ToBitmapRowStepRegression) {
    const std::vector<TRGB48> one = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
    QImage bmp(1, 1, QImage::Format_BGR888);
    RGB48ToBitmap(one, 3, 1, bmp, false, 65535);
    EXPECT_EQ(PixelAt(bmp, 0, 0), (TRGB24{254, 0, 0}));
    EXPECT_EQ(PixelAt(bmp, 2, 0), (TRGB24{0, 0, 254}));

    std::vector<TRGB48> rows(5 * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) rows[y * 5 + x] = {uint16_t(y * 5 + x), 0, 254};
    // The third channel holds 254 everywhere, which makes the factor 1, so the pixel numbers 0 to
    // 14 arrive unchanged in the blue byte and a wrong row step shows at once.
    RGB48ToBitmap(rows, 5, 3, bmp, false, 65535);
    // Five pixels take 15 bytes and are padded to 16; without padding this test would not exercise
    // the row step.
    ASSERT_GT(bmp.bytesPerLine(), 15);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(bmp, x, y).Blue, y * 5 + x);
}

TEST(Bayer, Mono8ToBitmapTints) {
    const std::vector<uint8_t> grey = {0, 128, 255};
    QImage bmp;
    // A null image is created with the right size and format. Each channel is the grey value
    // weighted by the tint, so pure red keeps 128 in the red byte only.
    Mono8ToBitmap(grey, 3, 1, bmp, MakeColor(255, 0, 0));
    ASSERT_EQ(bmp.format(), QImage::Format_BGR888);
    EXPECT_EQ(PixelAt(bmp, 1, 0), (TRGB24{0, 0, 128}));
    EXPECT_EQ(PixelAt(bmp, 2, 0), (TRGB24{0, 0, 255}));
    Mono8ToBitmap(grey, 3, 1, bmp, MakeColor(255, 255, 255));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(bmp, x, 0), (TRGB24{grey[x], grey[x], grey[x]}));
    QImage untouched(2, 2, QImage::Format_RGB32);
    // An empty picture returns early, leaving the target's size alone.
    Mono8ToBitmap({}, 3, 0, untouched, 0);
    EXPECT_EQ(untouched.size(), QSize(2, 2));
}

TEST(Bayer, ColourRecordHelpers) {
    // The second argument is the number of significant bits, and the top eight of them are kept:
    // at 12 bits 0x0F00 shifts right by 4 to 0xF0. The first field lands in the lowest byte of the
    // colour.
    EXPECT_EQ(RGB48ToColor({0x0F00, 0x0A00, 0x0500}, 12), 0x50A0F0u);
    EXPECT_EQ(RGB48ToColor({0x12, 0x34, 0x56}, 8), 0x563412u);
    EXPECT_EQ(RGB48ToColor({0xAB00, 0xCD00, 0xEF00}, 16), 0xEFCDABu);

    TColorSum sums{};
    AddColorToSum(sums, 0x50A0F0);
    AddColorToSum(sums, 0x102030);
    EXPECT_EQ(sums, (TColorSum{0xF0 + 0x30, 0xA0 + 0x20, 0x50 + 0x10}));
    // Each channel is averaged separately: (0xF0 + 0x30) / 2 = 0x120 / 2 = 0x90.
    EXPECT_EQ(DivideColorSum(sums, 2), (TRGB48{0x90, 0x60, 0x30}));

    const TRGB48 c{1000, 3, 65535};
    // Narrowing keeps the low byte and does not scale: 1000 = 0x3E8 becomes 0xE8.
    EXPECT_EQ(TRGB24(c), (TRGB24{0xE8, 3, 0xFF}));
    EXPECT_EQ(c * 0.5, (TRGB48{500, 2, 32768}));  // 1.5 -> 2, 32767.5 -> 32768
    // Subtraction wraps around in 16 bits: 3 - 4 gives 65535.
    EXPECT_EQ(c - 4, (TRGB48{996, 65535, 65531}));
}

// A sum over no pixels has no mean: the division by a count of 0 gives black
// instead of failing.
TEST(Bayer, DivideColorSumOverNoPixelsRegression) {
    const TColorSum sums{10, 20, 30};
    EXPECT_EQ(DivideColorSum(sums, 0), (TRGB48{0, 0, 0}));
}

}  // namespace
}  // namespace zentrel
