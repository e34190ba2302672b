#include "analysis/extractors/CircleToRect.h"
#include "analysis/extractors/Imagination.h"
#include "ExtractorImages.h"
#include "core/numerics/NumericTools.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zentrel {
namespace {

using test::Side;
using test::TImage;

TImage Equalized(TImage image, int percent, int threshold, bool keepCenter) {
    TStandardImage filter;
    filter.SetParValue(0, percent);
    filter.SetParValue(1, threshold);
    filter.SetParValue(2, keepCenter);
    filter.Init(Side);
    filter.Filter(image.data());
    return image;
}

// The zoom of the size equalizer about (cx, cy) with R bins taken.
TImage Zoomed(const TImage& image, double cx, double cy, int R) {
    const double s = 2.0 * R / Side, m = (Side - 1) / 2.0;
    return test::Painted(Side, [&](int x, int y) {
        return RoundToByte(BilinearSample(image.data(), Side, cx + (x - m) * s, cy + (y - m) * s, 0.0));
    });
}

TEST(SizeEqualizer, BlackAndBorderColoniesStayUnchanged) {
    EXPECT_EQ(Equalized(test::Uniform(Side, 0), 95, 1, true), test::Uniform(Side, 0));
    const TImage wide = test::Disc(Side, 255.5, 255.5, 400, 180);
    EXPECT_EQ(Equalized(wide, 95, 1, true), wide);
    EXPECT_EQ(Equalized(wide, 95, 1, false), wide);
}

TEST(SizeEqualizer, KeepCenterZoomsAboutTheImageCentre) {
    // A disc of radius 60 at (300, 200): all of its intensity lies within 60
    // bins of its own centre, but farther from the image centre.
    const TImage disc = test::Disc(Side, 300, 200, 60, 200);
    const TImage kept = Equalized(disc, 100, 1, true);
    EXPECT_NE(kept, disc);
    // From (256, 256) the farthest disc pixel is at about 60 + hypot(44, 56) = 131.2.
    bool matched = false;
    for (int R = 125; R <= 135 && !matched; ++R) matched = kept == Zoomed(disc, 256, 256, R);
    EXPECT_TRUE(matched) << "the zoom is about (n/2, n/2)";
    // Without it, percent 100 cuts nothing from the profiles, so the
    // intensity centre is the middle of the whole range, (255.5, 255.5).
    const TImage own = Equalized(disc, 100, 1, false);
    EXPECT_NE(own, kept);
    matched = false;
    for (int R = 125; R <= 135 && !matched; ++R) matched = own == Zoomed(disc, 255.5, 255.5, R);
    EXPECT_TRUE(matched);
}

TEST(IntensityCentre, CutsTheShareFromBothEnds) {
    // 10 bins, 1 each, f = 0.6: c = 2 is cut from each end.
    const TIntVector flat(10, 1);
    EXPECT_DOUBLE_EQ(IntensityCentre(flat, 0.6), 4.5);
    // Percent 100 cuts nothing: the middle of the whole range.
    EXPECT_DOUBLE_EQ(IntensityCentre(TIntVector{0, 0, 5, 0, 0, 0, 0, 0}, 1.0), 3.5);
    // A single peak: left scan stops at bin 3, right scan at bin 3.
    EXPECT_DOUBLE_EQ(IntensityCentre(TIntVector{0, 0, 0, 8, 0, 0}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(IntensityCentre(TIntVector{}, 0.5), -0.5);
}

TEST(SizeEqualizer, ParametersAndTheirDefaults) {
    TStandardImage filter;
    EXPECT_EQ(filter.ParCount(), 3);
    EXPECT_EQ(filter.ParDefault(0).toInt(), 95);
    EXPECT_EQ(filter.ParDefault(1).toInt(), 1);
    EXPECT_TRUE(filter.ParDefault(2).toBool());
    EXPECT_EQ(filter.ParType(2), TParType::ptBoolean);
    filter.Init(Side);
    EXPECT_EQ(filter.GetParValue(0).toInt(), 1) << "a value never set is raised to the minimum";
    EXPECT_EQ(filter.GetParValue(1).toInt(), 1);
    EXPECT_FALSE(filter.GetParValue(2).toBool());
    filter.SetParValue(0, "95");
    EXPECT_DOUBLE_EQ(filter.fraction, 0.95);
    EXPECT_EQ(filter.GetParValue(0).toInt(), 95);
    EXPECT_EQ(filter.GetFeatureName(), "Size Equalizer");
}

TEST(RoundToSquare, CentreRowAndRimRunCounterClockwiseFromTheRight) {
    TImage image = test::Blotchy(Side);
    const TImage source = image;
    TRoundToSquare filter;
    filter.Filter(image.data());
    EXPECT_EQ(image, source) << "nothing before Init";
    filter.Init(Side);
    filter.Filter(image.data());
    const uint8_t centre = RoundToByte(BilinearSample(source.data(), Side, 255.5, 255.5, 0));
    for (int j = 0; j < Side; ++j) ASSERT_EQ(image[size_t(j)], centre) << j;
    for (int j = 0; j < Side; ++j) {
        const double angle = 2 * std::numbers::pi * j / Side;
        const double x = std::clamp(255.5 + 255.5 * std::cos(angle), 0.0, 511.0);
        const double y = std::clamp(255.5 - 255.5 * std::sin(angle), 0.0, 511.0);
        ASSERT_NEAR(image[size_t(511) * Side + size_t(j)], BilinearSample(source.data(), Side, x, y, 0), 0.5 + 1e-9)
            << j;
    }
    EXPECT_EQ(image[size_t(511) * Side], source[size_t(255) * Side + 511]) << "angle 0 is the right-hand edge";
    EXPECT_EQ(filter.GetFeatureName(), "Round To SQR");
}

TEST(CircleToRect, RadiusWeightingClearsTheCentreRow) {
    const TImage image = test::Blotchy(64);
    const TCircleToRect weighted(64, 64, 64, 32, true);
    const TDoubleMatrix m = weighted.CircleToRectM(image.data());
    ASSERT_EQ(m.size(), 32u);
    for (double v : m[0]) EXPECT_EQ(v, 0.0);
    EXPECT_DOUBLE_EQ(weighted.Radius[31], 1.0);
}

// A map of one ring used to divide 0 by 0 for its radius.
TEST(CircleToRect, RegressionOneRingLiesAtTheCentre) {
    const TImage image = test::Blotchy(64);
    const TCircleToRect oneRing(64, 64, 8, 1, true);
    ASSERT_EQ(oneRing.RadiusCount(), 1);
    EXPECT_EQ(oneRing.Radius[0], 0.0) << "one ring lies at the centre, not at 0/0";
    const TDoubleMatrix ring = oneRing.CircleToRectM(image.data());
    for (double v : ring[0]) EXPECT_FALSE(std::isnan(v));
}

}  // namespace
}  // namespace zentrel
