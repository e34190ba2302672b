/*
 * Checks RankBackground on small images worked out by hand and on random ones against a slow
 * reference. The reference smooths the masked pixels over 3 by 3 neighbourhoods, takes a ranked
 * value along the rows and then down the columns, and stretches either that background or the
 * smoothed image minus it to bytes. The bytes are compared for equality, so a change in rounding,
 * rank scaling or the fill outside the mask shows up. Fixed seeds make a failure repeatable.
 */
#include "imaging/filters/ImageHelpers.h"
#include "imaging/filters/RankBackground.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zentrel {
namespace {

// The filter as plainly as it can be written: every window gathered and
// sorted anew.
TByteMatrix ReferenceRankBackground(bool roundMask, const TDoubleMatrix& src, int r, int rank,
                                    bool returnBackground, bool meanOfLowest) {
    const int rows = static_cast<int>(src.size());
    const int cols = static_cast<int>(src[0].size());
    const TByteMatrix mask = MakeMask(roundMask, cols, rows);
    const int m = 2 * r + 1;
    rank = std::clamp(rank, 0, 2 * r);
    TDoubleMatrix smooth(rows, TDoubleVector(cols, 0.0));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (!mask[i][j]) continue;
            TDoubleVector v;
            for (int y = i - 1; y <= i + 1; ++y)
                for (int x = j - 1; x <= j + 1; ++x)
                    if (y >= 0 && y < rows && x >= 0 && x < cols && mask[y][x])
                        v.push_back(src[y][x]);
            double sum = 0;
            for (double e : v) sum += e;
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            const int n = static_cast<int>(v.size());
            // The pixel itself is in the mask, so n is at least 1. Dropping one smallest and one
            // largest value needs three or more: a full neighbourhood averages 7 of 9, while two
            // values are averaged as they are.
            smooth[i][j] = n > 2 ? (sum - *hi - *lo) / (n - 2) : sum / n;
        }
    }
    auto pick = [&](TDoubleVector w) {
        std::sort(w.begin(), w.end());
        const int k = static_cast<int>(w.size());
        // A window cut by the border or the mask scales the rank to its own size: rank 20 with r
        // 40 in a window of 33 gives 20 * 32 / 80 = 8. With r 0 every window is full, so the
        // division by m - 1 = 0 is not reached.
        const int q = k == m ? rank : static_cast<int>(Round(double(rank) * (k - 1) / (m - 1)));
        if (!meanOfLowest) return w[q];
        double sum = 0;
        for (int e = 0; e <= q; ++e) sum += w[e];
        return sum / (q + 1);
    };
    TDoubleMatrix rowPass(rows, TDoubleVector(cols, 0.0)), bg = rowPass;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            if (!mask[i][j]) continue;
            TDoubleVector w;
            for (int x = std::max(0, j - r); x <= std::min(cols - 1, j + r); ++x)
                if (mask[i][x]) w.push_back(smooth[i][x]);
            rowPass[i][j] = pick(w);
        }
    // The column pass ranks the row results, not the smoothed pixels, so the background is a rank
    // of ranks and can differ from one rank over the whole square.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            if (!mask[i][j]) continue;
            TDoubleVector w;
            for (int y = std::max(0, i - r); y <= std::min(rows - 1, i + r); ++y)
                if (mask[y][j]) w.push_back(rowPass[y][j]);
            bg[i][j] = pick(w);
        }
    double lo = 1e300, hi = -1e300;
    TDoubleMatrix out(rows, TDoubleVector(cols, 0.0));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            if (mask[i][j]) {
                out[i][j] = returnBackground ? bg[i][j] : smooth[i][j] - bg[i][j];
                lo = std::min(lo, out[i][j]);
                hi = std::max(hi, out[i][j]);
            }
    TByteMatrix result(rows, TByteVector(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            // The extremes come from masked pixels only. When they are equal the stretch would
            // divide by zero, so the value itself is rounded, and the outside becomes 127 in place
            // of 255.
            if (lo != hi)
                result[i][j] = mask[i][j] ? RoundToByte((out[i][j] - lo) * 255 / (hi - lo)) : 255;
            else
                result[i][j] = mask[i][j] ? RoundToByte(lo) : 127;
        }
    return result;
}

TDoubleMatrix Flat(int rows, int cols, double value) {
    return TDoubleMatrix(rows, TDoubleVector(cols, value));
}

// With r 0 the pixels are only rounded, without a stretch or a fill outside the round mask. Halves
// go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
TEST(RankBackground, ZeroHalfWidthRoundsTheWholeImage) {
    const TDoubleMatrix src{{0.4, 2.5, 3.5}, {100.49, 254.6, 17}};
    const TByteMatrix expected{{0, 2, 4}, {100, 255, 17}};
    EXPECT_EQ(RankBackground(true, src, 0, 3, false, false), expected);
}

// Values outside 0..255 used to wrap around (256 -> 0, -1 -> 255).
TEST(RankBackground, RoundingClampsToTheByteRangeInsteadOfWrapping) {
    const TDoubleMatrix src{{-1.0, 256.0, 300.2}};
    EXPECT_EQ(RankBackground(false, src, 0, 0, false, false), (TByteMatrix{{0, 255, 255}}));
    // With r 1 the background is 256 everywhere, so this reaches the rounding used for equal
    // extremes.
    const TByteMatrix flat = RankBackground(false, Flat(4, 4, 256.0), 1, 1, true, false);
    EXPECT_EQ(flat, TByteMatrix(4, TByteVector(4, 255)));
}

TEST(RankBackground, FlatImageGivesItsGreyOrZeroInsideAnd127Outside) {
    const TByteMatrix mask = MakeMask(true, 9, 9);
    const TByteMatrix background = RankBackground(true, Flat(9, 9, 80.0), 2, 1, true, false);
    const TByteMatrix difference = RankBackground(true, Flat(9, 9, 80.0), 2, 1, false, false);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            EXPECT_EQ(background[i][j], mask[i][j] ? 80 : 127);
            EXPECT_EQ(difference[i][j], mask[i][j] ? 0 : 127);
        }
}

TEST(RankBackground, SingleBrightPixelIsTrimmedAway) {
    TDoubleMatrix src = Flat(7, 7, 10.0);
    // Where a neighbourhood holds this pixel, it is dropped as the largest: (280 - 200 - 10) / 7 =
    // 10. The smoothed image is flat and the difference is 0 everywhere.
    src[3][3] = 200.0;
    EXPECT_EQ(RankBackground(false, src, 2, 0, false, false), TByteMatrix(7, TByteVector(7, 0)));
}

TEST(RankBackground, CutWindowsKeepTheirRelativeRank) {
    // One row: the trimmed smoothing keeps the inner values and averages the
    // two ends; with the largest rank a window cut to 3 of 5 pixels still
    // picks its largest value.
    const TDoubleMatrix src{{0, 10, 20, 30, 40, 50, 60}};
    // Smoothing gives 5, 10, 20, 30, 40, 50, 55. The first window holds 5, 10, 20 and scales rank
    // 4 to 4 * 2 / 4 = 2. Background 30 becomes (30 - 20) * 255 / 35 = 72.9, so 73.
    const TByteMatrix background = RankBackground(false, src, 2, 4, true, false);
    // Background 20, 30, 40, 50, 55, 55, 55 stretched from 20..55.
    EXPECT_EQ(background, (TByteMatrix{{0, 73, 146, 219, 255, 255, 255}}));
}

TEST(RankBackground, LargestRankLeavesTheDifferenceAtMostZero) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> dist(0, 255);
    TDoubleMatrix src = Flat(15, 15, 0.0);
    for (auto& row : src)
        for (double& v : row) v = dist(gen);
    const TByteMatrix mask = MakeMask(true, 15, 15);
    // Rank 6 is 2 * r, so the background is the largest smoothed value in reach, the pixel's own
    // included.
    const TByteMatrix out = RankBackground(true, src, 3, 6, false, false);
    const TByteMatrix ref = ReferenceRankBackground(true, src, 3, 6, false, false);
    EXPECT_EQ(out, ref);
    uint8_t top = 0;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j)
            if (mask[i][j]) top = std::max(top, out[i][j]);
    EXPECT_EQ(top, 255);
}

struct TRandomCase {
    int rows, cols, r, rank;
    bool roundMask, returnBackground, meanOfLowest;
};

TEST(RankBackground, EqualsSortPerWindowReferenceOnRandomImages) {
    // Among these are ranks outside the window (9 with r 1, -3 with r 7), windows wider than the
    // image (r 40) and a single pixel.
    const TRandomCase cases[] = {
        {37, 29, 3, 1, true, false, false},  {29, 37, 4, 8, false, false, false},
        {40, 40, 5, 2, true, true, false},   {23, 31, 2, 0, true, false, true},
        {31, 23, 6, 5, false, true, true},   {5, 50, 10, 4, true, false, false},
        {50, 5, 1, 9, true, false, false},   {33, 33, 40, 20, true, false, false},
        {64, 48, 7, -3, true, true, false},  {1, 1, 2, 2, true, true, false},
    };
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> dist(0, 255);
    for (const TRandomCase& c : cases) {
        TDoubleMatrix src = Flat(c.rows, c.cols, 0.0);
        for (auto& row : src)
            for (double& v : row) v = std::round(dist(gen) * 4) / 4;  // ties happen
        const TByteMatrix out =
            RankBackground(c.roundMask, src, c.r, c.rank, c.returnBackground, c.meanOfLowest);
        EXPECT_EQ(out, ReferenceRankBackground(c.roundMask, src, c.r, c.rank, c.returnBackground,
                                               c.meanOfLowest))
            << c.rows << "x" << c.cols << " r=" << c.r << " rank=" << c.rank;
    }
}

TEST(RankBackground, EmptyImageGivesEmptyResult) {
    // The reference reads src[0], so the empty image is tested without it.
    EXPECT_TRUE(RankBackground(true, {}, 3, 1, false, false).empty());
}

}  // namespace
}  // namespace zentrel
