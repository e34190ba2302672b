/*
 * Checks a record that merges byte frames of different exposures into one matrix of doubles and
 * then renders it. The tests build a TDoubleBitmap with Create, feed frames through Add, close the
 * record with Finale and read its statistics, matrices or images. Until Finale a pixel without a
 * usable value holds -1; afterwards it holds the record's maximum. GetBitmapLin, GetBitmapLog and
 * GetBitmapDerivSinh raise before Finale, while GetMatrixLog finalizes the record itself.
 */
#include "imaging/images/HDRBitmap.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// Three pixels over a halving series: one that is never saturated, one
// saturated in the first two frames, one saturated throughout.
TDoubleBitmap HalvingSeries() {
    TDoubleBitmap b = TDoubleBitmap::Create(3);
    const uint8_t f40[] = {100, 255, 255};
    const uint8_t f20[] = {50, 255, 255};
    const uint8_t f10[] = {25, 60, 255};
    b.Add(40, f40, 3, 1);
    b.Add(20, f20, 3, 1);
    b.Add(10, f10, 3, 1);
    return b;
}

TEST(DoubleBitmap, HalvingExposuresKeepFirstUnsaturatedValueScaled) {
    TDoubleBitmap b = HalvingSeries();
    EXPECT_EQ(b.fExposure, 40);
    EXPECT_EQ(b.LastExposure, 10);
    // The third pixel was 255 in all three frames and is still -1; the second comes from the last
    // frame as 60 * 40 / 10 = 240.
    EXPECT_EQ(b.map[0], (TDoubleVector{100, 240, -1}));
    b.Finale();
    EXPECT_EQ(b.map[0], (TDoubleVector{100, 240, 240}));
    EXPECT_EQ(b.Saturated, 1);
    EXPECT_EQ(b.Rawmin, 100);
    EXPECT_EQ(b.Rawmax, 240);
    EXPECT_DOUBLE_EQ(b.Intensity, 580.0 / 3);
    EXPECT_TRUE(b.Finalized);
}

TEST(DoubleBitmap, LongerExposureOverwritesUnsaturatedPixels) {
    TDoubleBitmap b = TDoubleBitmap::Create(2);
    const uint8_t f40[] = {100, 30, 255, 7};
    const uint8_t f80[] = {180, 255, 90, 14};
    b.Add(40, f40, 2, 2);
    b.Add(80, f80, 2, 2);
    // Values are scaled to the first exposure, 40: 180 * 40 / 80 = 90 replaces 100, and 90 becomes
    // 45, while a saturated 255 leaves the earlier 30 in place.
    EXPECT_EQ(b.map, (TDoubleMatrix{{90, 30}, {45, 7}}));
}

TEST(DoubleBitmap, NonPositiveExposureOrShortBufferChangesNothing) {
    TDoubleBitmap b = HalvingSeries();
    const TDoubleMatrix before = b.map;
    const uint8_t frame[] = {1, 2, 3};
    b.Add(0, frame, 3, 1);
    b.Add(-5, frame, 3, 1);
    b.Add(5, std::span<const uint8_t>(frame, 2), 3, 1);
    EXPECT_EQ(b.map, before);
    EXPECT_EQ(b.LastExposure, 10);
}

TEST(DoubleBitmap, FrameOfAnotherSizeStartsOver) {
    TDoubleBitmap b = HalvingSeries();
    const uint8_t frame[] = {10, 20};
    b.Add(5, frame, 1, 2);
    EXPECT_EQ(b.fExposure, 5);
    EXPECT_EQ(b.map, (TDoubleMatrix{{10}, {20}}));
}

TEST(DoubleBitmap, LogarithmicScaleSpansTheDecades) {
    TDoubleBitmap b = TDoubleBitmap::Create(3);
    const uint8_t f[] = {1, 100, 250};
    b.Add(4, f, 3, 1);
    const uint8_t g[] = {255, 255, 1};  // 1 at a quarter of the exposure: 4
    b.Add(1, g, 3, 1);
    b.map[0][2] = 1000;  // a range of exactly three decades
    b.Finale();
    const TDoubleMatrix m = b.GetMatrixLog();
    EXPECT_NEAR(m[0][0], 0.0, 1e-9);
    EXPECT_NEAR(m[0][2], 255.0, 1e-9);
    EXPECT_GT(m[0][1], 0.0);
    const QImage log = b.GetBitmapLog();
    ASSERT_EQ(log.format(), QImage::Format_Indexed8);
    EXPECT_EQ(log.pixelIndex(0, 0), 0);
    EXPECT_EQ(log.pixelIndex(2, 0), 255);
}

// Zero or negative decades used to divide by zero (or take the logarithm of
// a negative number); the rendering is now all zeros.
TEST(DoubleBitmap, NoDecadesGiveZerosInsteadOfDividingByZero) {
    for (double decades : {0.0, -1.0}) {
        TDoubleBitmap b = HalvingSeries();
        b.decades = decades;
        EXPECT_EQ(b.GetMatrixLog(), (TDoubleMatrix{{0, 0, 0}})) << decades;
    }
}

TEST(DoubleBitmap, RenderingsBeforeFinaleRaise) {
    TDoubleBitmap b = HalvingSeries();
    // The unary plus turns each captureless lambda into a plain function pointer, which gives the
    // braced list a single element type.
    for (auto render : {+[](TDoubleBitmap& x) { x.GetBitmapLin(); },
                        +[](TDoubleBitmap& x) { x.GetBitmapLog(); },
                        +[](TDoubleBitmap& x) { x.GetBitmapDerivSinh(); }}) {
        try {
            render(b);
            FAIL() << "no error raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "HDR Bitmap was not finalized");
        }
    }
    // This has to follow the loop: the call finalizes the record, and the renderings above would
    // then no longer raise.
    EXPECT_EQ(b.GetMatrixLog().size(), 1u);
    EXPECT_TRUE(b.Finalized);
}

TEST(DoubleBitmap, LinearRenderingUsesTwentyFourBits) {
    TDoubleBitmap b = HalvingSeries();
    b.Finale();
    const QImage lin = b.GetBitmapLin();
    ASSERT_EQ(lin.width(), 3);
    // The mask drops the alpha byte; the minimum 100 is black and the maximum 240 white.
    EXPECT_EQ(lin.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(lin.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DoubleBitmap, EmptyRecordGivesNullImagesAndEmptyMatrix) {
    TDoubleBitmap b = TDoubleBitmap::Create(3);
    b.Finale();
    EXPECT_TRUE(b.GetBitmapLin().isNull());
    EXPECT_TRUE(b.GetBitmapLog().isNull());
    EXPECT_TRUE(b.GetMatrixLog().empty());
}

TEST(DoubleBitmap, DerivativeAndIntegralAreInverse) {
    const TDoubleMatrix m{{3, 5, 4, 10}, {1, 1, 2, 0}};
    // The first column keeps its value so that running sums can restore the row: 3, 3 + 2 = 5, 5 -
    // 1 = 4, 4 + 6 = 10.
    EXPECT_EQ(TDoubleBitmap::DerivX(m), (TDoubleMatrix{{3, 2, -1, 6}, {1, 0, 1, -2}}));
    EXPECT_EQ(TDoubleBitmap::IntegrateX(TDoubleBitmap::DerivX(m)), m);
}

TEST(DoubleBitmap, DerivSinhRendersIntoTheByteRange) {
    TDoubleBitmap b = HalvingSeries();
    b.Finale();
    const QImage img = b.GetBitmapDerivSinh();
    ASSERT_EQ(img.width(), 3);
    // The rendering overwrites map with its result: the differences 140 and 0 pass through asinh
    // and are summed again from 100, then the lowest sum goes to 0 and the highest to 255.
    EXPECT_EQ(b.map[0][0], 0.0);
    EXPECT_NEAR(b.map[0][2], 255.0, 1e-9);  // 100 + asinh(140) + asinh(0)
}

}  // namespace
}  // namespace zentrel
