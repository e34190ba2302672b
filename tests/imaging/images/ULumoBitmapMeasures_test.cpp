/*
 * Checks ring statistics around an image's centre and the geometry operations of a grey bitmap.
 * The profile tests call free functions on row-major byte blocks and compare the normalized
 * profile with ExactNorm1, a separate integer computation. The bitmap tests load a matrix through
 * Image, call an operation and compare what is read back. CutCorners, Shift and HalfSize change
 * the bitmap they are called on, whereas Rotated returns a new one.
 */
#include "imaging/images/RadialProfiles.h"
#include "imaging/images/ULumoBitmap.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace zentrel {
namespace {

TSampleBitmap Image(const TByteMatrix& m) {
    TSampleBitmap image;
    image.Assign(m);
    return image;
}

// Numbers the pixels from 1 in row order so that a moved pixel can be recognized. The cast wraps:
// in a 16 x 16 image the last number, 256, becomes 0.
TByteMatrix Numbered(int rows, int cols) {
    TByteMatrix m(rows, TByteVector(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = static_cast<uint8_t>(1 + i * cols + j);
    return m;
}

TByteVector RandomBlock(int W, int H, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> grey(0, 255);
    TByteVector block(static_cast<size_t>(W) * H);
    for (uint8_t& v : block) v = static_cast<uint8_t>(grey(gen));
    return block;
}

TEST(RadialProfiles, RadiusBinCount) {
    const struct {
        int32_t W, H, bins;
    } cases[] = {{512, 512, 362}, {1, 1, 1}, {3, 3, 2}, {128, 128, 91}, {640, 480, 400}};
    // The expected counts are the rounded distance from centre to corner plus one for ring 0: 1.41
    // for 3 x 3 gives 1 + 1 = 2, and 361.3 for 512 x 512 gives 362.
    for (const auto& c : cases) EXPECT_EQ(RadiusBinCount(c.W, c.H), c.bins) << c.W << " x " << c.H;
}

TEST(RadialProfiles, RadialMeanProfileAveragesRings) {
    // 3 x 3: the centre is ring 0, the edges (distance 1) and corners
    // (distance 1.41) ring 1.
    const TByteVector block{10, 30, 10, 30, 100, 30, 10, 30, 10};
    EXPECT_EQ(RadialMeanProfile(block.data(), 3, 3), (TIntVector{100, 20}));
    EXPECT_TRUE(RadialMeanProfile(block.data(), 0, 3).empty());
}

TEST(RadialProfiles, Norm1ProfileOf512Has256EntriesSummingTo1) {
    const TByteVector block = RandomBlock(512, 512, 7);
    const TSingleVector profile = RadialMeanProfileNorm1(block.data(), 512, 512);
    ASSERT_EQ(profile.size(), 256u);
    EXPECT_NEAR(std::accumulate(profile.begin(), profile.end(), 0.0), 1.0, 1e-5);
    const TByteVector black(512 * 512, 0);
    // An all-black block has no total to divide by and yields zeros.
    EXPECT_EQ(RadialMeanProfileNorm1(black.data(), 512, 512), TSingleVector(256, 0.0f));
}

// The fingerprint computed with exact integers: 4 d² = (2x - W + 1)² +
// (2y - H + 1)², and Round(d) = r for (2r - 1)² <= 4 d² < (2r + 1)², a tie
// 4 d² = (2r + 1)² going to the even one of r and r + 1.
TSingleVector ExactNorm1(const TByteVector& block, int W, int H) {
    // The half side is a multiple of 0.5, so adding 0.25 rules out rounding ties: 255.5 gives 256
    // rings, and the 3.0 of a 7 x 2 image gives 3.
    const int R = static_cast<int>(std::nearbyint(std::max((W - 1) / 2.0, (H - 1) / 2.0) + 0.25));
    std::vector<int64_t> sums(R, 0), counts(R, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int64_t d4 =
                int64_t(2 * x - W + 1) * (2 * x - W + 1) + int64_t(2 * y - H + 1) * (2 * y - H + 1);
            int64_t r = 0;
            while ((2 * r + 1) * (2 * r + 1) < d4) ++r;
            // The loop stops at the lower ring of a tie. In a 7 x 2 image the pixels at x = 3 have
            // d4 = 1 and stay in ring 0; a d4 of 9 would stop at r = 1 and move on to ring 2.
            if ((2 * r + 1) * (2 * r + 1) == d4 && r % 2 == 1) ++r;
            if (r >= R) continue;
            sums[r] += block[static_cast<size_t>(y) * W + x];
            ++counts[r];
        }
    TDoubleVector means(R, 0.0);
    // The means are added in double and narrowed to float only after the division, because the
    // profiles are compared exactly. The block must not be all black, as this total is the
    // divisor.
    double total = 0.0;
    for (int r = 0; r < R; ++r) {
        if (counts[r] > 0) means[r] = static_cast<double>(sums[r]) / counts[r];
        total += means[r];
    }
    TSingleVector profile(R);
    for (int r = 0; r < R; ++r) profile[r] = static_cast<float>(means[r] / total);
    return profile;
}

TEST(RadialProfiles, Norm1ProfileIsTheExactFingerprint) {
    // Bit for bit the profile of exact integer distances, ties included
    // (a 7 x 2 image has pixels at distance 2.5 exactly).
    for (auto [W, H] :
         {std::pair{512, 512}, std::pair{7, 2}, std::pair{64, 48}, std::pair{101, 37}}) {
        const TByteVector block = RandomBlock(W, H, static_cast<unsigned>(W * H));
        EXPECT_EQ(RadialMeanProfileNorm1(block.data(), W, H), ExactNorm1(block, W, H))
            << W << " x " << H;
    }
}

TEST(LumoBitmapMeasures, HistoAndAverageRadius) {
    TSampleBitmap image = Image({{9, 9, 9}, {9, 7, 9}, {9, 9, 255}});
    const TIntVector histo = image.Histo();
    ASSERT_EQ(histo.size(), 256u);
    EXPECT_EQ(histo[255], 1);
    EXPECT_EQ(histo[9], 7);
    EXPECT_EQ(std::accumulate(histo.begin(), histo.end(), 0), image.Size());
    const TIntVector radius = image.AverageRadiusHisto();
    // The entries match the rounded mean centre distance of each grey's pixels: of the seven 9s
    // four lie at 1 and three at 1.41, a mean of 1.18, hence 1.
    EXPECT_EQ(radius[7], 0);
    EXPECT_EQ(radius[9], 1);
    EXPECT_EQ(radius[255], 1);
    EXPECT_EQ(std::accumulate(radius.begin(), radius.end(), 0), 2);
    EXPECT_EQ(image.IntensityDistribution(), RadialMeanProfile(image.Matrix().data(), 3, 3));
    EXPECT_EQ(image.IntensityDistributionNorm1(),
              RadialMeanProfileNorm1(image.Matrix().data(), 3, 3));
}

TEST(LumoBitmapMeasures, OddEvenMatrixShowsBit4) {
    // Bit 4 is worth 16: the values 16, 31, 48 and 255 contain it and become 240, while 15 and 0
    // do not.
    EXPECT_EQ(Image({{16, 15, 31}, {255, 0, 48}}).AsOddEvenMatrix(),
              (TByteMatrix{{240, 0, 240}, {240, 0, 240}}));
}

TEST(LumoBitmapGeometry, CutCornersOfFiveByFive) {
    TSampleBitmap image = Image(TByteMatrix(5, TByteVector(5, 200)));
    image.CutCorners();
    // Pixels up to 2 from the centre survive, such as the middles of the edges; the one at row 0,
    // column 1 is 2.24 away and is cleared.
    EXPECT_EQ(image.GetByteMatrix(), (TByteMatrix{{0, 0, 200, 0, 0},
                                                  {0, 200, 200, 200, 0},
                                                  {200, 200, 200, 200, 200},
                                                  {0, 200, 200, 200, 0},
                                                  {0, 0, 200, 0, 0}}));
}

TEST(LumoBitmapGeometry, Shift) {
    const struct {
        int32_t dx, dy;
        TByteMatrix shifted;
    } cases[] = {
        {0, 0, {{1, 2, 3}, {4, 5, 6}}},   {1, 0, {{0, 1, 2}, {0, 4, 5}}},
        {-1, 0, {{2, 3, 0}, {5, 6, 0}}},  {0, 1, {{0, 0, 0}, {1, 2, 3}}},
        {0, -1, {{4, 5, 6}, {0, 0, 0}}},  {1, 1, {{0, 0, 0}, {0, 1, 2}}},
        {-2, -1, {{6, 0, 0}, {0, 0, 0}}}, {0, -5, {{0, 0, 0}, {0, 0, 0}}},
        {7, 0, {{0, 0, 0}, {0, 0, 0}}},   {-9, 9, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const auto& c : cases) {
        TSampleBitmap image = Image({{1, 2, 3}, {4, 5, 6}});
        // Positive dx moves right and positive dy moves down. Uncovered pixels become 0, so a
        // shift beyond the side blanks the picture.
        image.Shift(c.dx, c.dy);
        EXPECT_EQ(image.GetByteMatrix(), c.shifted) << c.dx << ", " << c.dy;
    }
}

TEST(LumoBitmapGeometry, RotatedByQuarterTurnsKeepsTheBorderRegression) {
    for (int side : {4, 5, 16}) {
        TSampleBitmap image = Image(Numbered(side, side));
        image.hdr.Decades = 3;
        const TByteMatrix m = image.GetByteMatrix();
        EXPECT_EQ(image.Rotated(0)->GetByteMatrix(), m);
        // The returned bitmap starts with a fresh exposure record, even for an angle of 0.
        EXPECT_EQ(image.Rotated(0)->hdr.Decades, 0.0);
        // A quarter turn counter-clockwise on screen: the top-right corner
        // comes to the top left; the border rows and columns stay.
        TByteMatrix quarter(side, TByteVector(side)), half(side, TByteVector(side));
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                quarter[i][j] = m[j][side - 1 - i];
                half[i][j] = m[side - 1 - i][side - 1 - j];
            }
        EXPECT_EQ(image.Rotated(90)->GetByteMatrix(), quarter) << side;
        EXPECT_EQ(image.Rotated(180)->GetByteMatrix(), half) << side;
    }
}

TEST(LumoBitmapGeometry, RotatedInterpolatesAndBlanksOutside) {
    TSampleBitmap image = Image(TByteMatrix(9, TByteVector(9, 100)));
    const TByteMatrix turned = image.Rotated(45)->GetByteMatrix();
    EXPECT_EQ(turned[4][4], 100);
    EXPECT_EQ(turned[0][0], 0);  // the corner comes from outside the picture
    // The middle of the top edge is 4 from the centre and turns to about 2.8 along each axis,
    // still inside; the corner, 5.7 away, does not.
    EXPECT_EQ(turned[0][4], 100);
}

TEST(LumoBitmapGeometry, HalfSize) {
    // Counts below 1 act like 1, so 0 and -4 both halve once.
    const struct { int32_t times, side; } cases[] = {{0, 256}, {1, 256}, {2, 128}, {-4, 256}};
    for (const auto& c : cases) {
        TSampleBitmap image = Image(TByteMatrix(512, TByteVector(512, 90)));
        image.HalfSize(c.times);
        EXPECT_EQ(image.Width(), c.side) << c.times;
        EXPECT_EQ(image.Height(), c.side) << c.times;
        EXPECT_EQ(image.GetByteMatrix(), TByteMatrix(c.side, TByteVector(c.side, 90)));
    }
    TSampleBitmap odd = Image(Numbered(5, 7));
    odd.HalfSize(1);
    // An odd last column and row are dropped: 7 / 2 = 3 and 5 / 2 = 2.
    EXPECT_EQ(odd.Width(), 3);
    EXPECT_EQ(odd.Height(), 2);
}

}  // namespace
}  // namespace zentrel
