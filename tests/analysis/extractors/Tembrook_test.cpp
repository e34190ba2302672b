/*
 * Checks extractors that reduce a square image to a profile over radius or frequency. Expected
 * values come from geometry, from uniform images, whose spectrum is zero except at frequency 0,
 * and from a Fourier sum written out directly on a small image. Each extractor is given the image
 * side by Init before it extracts.
 */
#include "analysis/FeatureData.h"
#include "analysis/extractors/Tembrook.h"
#include "ExtractorImages.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace zentrel {
namespace {

using test::Extracted;
using test::Side;
using test::TImage;

TEST(RadialHisto, ThreeHundredSixtyTwoRadiiFromTheCentre) {
    TImage image = test::Blotchy(Side);
    TRadialHisto h;
    h.Init(Side);
    const TDoubleVector v = Extracted(h, image);
    ASSERT_EQ(v.size(), 362u);
    EXPECT_EQ(h.ExpectedSize(), 362);
    EXPECT_EQ(v[0], 0.0);
    // The centre (255.5, 255.5) lies between four pixels, each 0.71 away, which rounds to radius
    // 1. Radius 0 therefore stays empty, and radius 1 holds their mean in whole greys: a sum of
    // 803 gives 200. The farthest pixels, at 361.3, make 361 the last radius.
    const int sum = image[255 * Side + 255] + image[255 * Side + 256] + image[256 * Side + 255] + image[256 * Side + 256];
    EXPECT_EQ(v[1], double(sum / 4));
}

TEST(Tembrook, UniformImageHasAZeroProfile) {
    TTembrook t;
    t.Init(Side);
    const TDoubleVector v = Extracted(t, test::Uniform(Side, 77));
    ASSERT_EQ(v.size(), 257u);
    EXPECT_EQ(t.ExpectedSize(), 257);
    // Only frequency 0 is present, and the profile multiplies each mean by its radius, here 0.
    for (double x : v) EXPECT_EQ(x, 0.0);
}

TEST(Tembrook, SixteenPixelProfileEqualsADirectTransform) {
    constexpr int n = 16;
    const TImage image = test::Blotchy(n);
    TTembrook t;
    t.Init(n);
    const TDoubleVector v = Extracted(t, image);
    ASSERT_EQ(v.size(), 9u);
    TDoubleVector sum(9, 0.0), count(9, 0.0);
    for (int i = 0; i <= n / 2; ++i)
        for (int j = 0; j <= n / 2; ++j) {
            std::complex<double> f = 0.0;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    f += double(image[size_t(y * n + x)]) *
                         std::polar(1.0, -2.0 * std::numbers::pi * (double(i) * y + double(j) * x) / n);
            const int64_t r = Round(std::sqrt(double(i * i + j * j)));
            // Frequency (3, 4) counts for radius 5, while (8, 8) at 11.3 lies beyond the last
            // radius, 8, and is dropped.
            if (r > 8) continue;
            sum[size_t(r)] += std::abs(f) / n;  // both passes scale by 1/sqrt(n)
            count[size_t(r)] += 1;
        }
    for (size_t r = 0; r < 9; ++r)
        EXPECT_NEAR(v[r], count[r] > 0 ? double(r) * sum[r] / count[r] : 0.0, 1e-9) << r;
}

TEST(Tembrook, InitWithTheCurrentSideKeepsTheMap) {
    TTembrook t;
    EXPECT_TRUE(t.Init(64));
    // Kept to show that a second Init with the same side does not replace the map.
    const TCircleToRect* map = t.CToR.get();
    t.FNumber = -5;
    EXPECT_TRUE(t.Init(64));
    EXPECT_EQ(t.CToR.get(), map);
    EXPECT_EQ(t.ParCount(), 0);
    EXPECT_EQ(t.ParName(0), "Number of F");
    EXPECT_EQ(t.ParMax(0).toInt(), 32);
    const QImage bitmap = t.FFTBitamp(test::Blotchy(64).data());
    EXPECT_EQ(bitmap.width(), 256);
    EXPECT_EQ(bitmap.height(), 32);
}

TEST(MaxFreq, UniformImageHasNoAngularButARadialPart) {
    TMaxFreq f;
    f.Init(Side);
    EXPECT_EQ(f.FNumber, 5) << "raised to the minimum";
    EXPECT_EQ(f.ExpectedSize(), 10) << "reports 2 x Features Count";
    const TDoubleVector v = Extracted(f, test::Uniform(Side, 90));
    ASSERT_EQ(v.size(), 256u);
    double radial = 0.0;
    // The first 128 values are the angular part, which vanishes because a uniform image does not
    // vary around a ring; the other 128 are the radial part.
    for (size_t k = 0; k < 128; ++k) EXPECT_NEAR(v[k], 0.0, 1e-9) << k;
    for (size_t k = 128; k < 256; ++k) radial += v[k];
    EXPECT_GT(radial, 1.0);
}

TEST(MaxFreq, AlwaysTwoHundredFiftySixValues) {
    const TImage image = test::Blotchy(Side);
    for (int count : {5, 128, 1000}) {
        TMaxFreq f;
        f.SetParValue(0, count);
        f.Init(Side);
        EXPECT_EQ(Extracted(f, image).size(), 256u) << count;
        EXPECT_EQ(f.ExpectedSize(), 2 * count);
    }
}

}  // namespace
}  // namespace zentrel
