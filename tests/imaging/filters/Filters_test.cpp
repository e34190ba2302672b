/*
 * Checks the background filter and its two sliding windows, partly on hand-worked numbers and
 * partly against a slow reference. ReferenceFilter takes the same image, size, mask and percent as
 * the filter and calls ReferencePass over rows, then columns, first for a rank and then for a
 * mean, while ReferenceLine gathers every window from scratch. Image and background are compared
 * byte for byte, so both sides must agree on window placement, rounding and the zeros left outside
 * the mask.
 */
#include "imaging/filters/Filters.h"
#include "imaging/filters/ImageHelpers.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zentrel {
namespace {

// One line filtered the plain way: each window gathered with the run's end
// values repeated, then sorted (rank) or summed (mean).
void ReferenceLine(const TByteVector& line, const TByteVector& mask, int length, int rank,
                   bool isRank, TByteVector& out) {
    const int n = static_cast<int>(line.size());
    // Only the first run of set mask cells is filtered. With a mask of 0 255 255 0 255 the run is
    // cells 1 to 2, and out keeps what it held at 0, 3 and 4.
    int start = 0;
    while (start < n && !mask[start]) ++start;
    if (start == n) return;
    int end = start;
    while (end + 1 < n && mask[end + 1]) ++end;
    for (int p = start; p <= end; ++p) {
        TByteVector w;
        // The window starts length / 2 before p, so an even length reaches one pixel further back
        // than forward: 4 covers p - 2 to p + 1, 5 covers p - 2 to p + 2.
        for (int k = p - length / 2; k < p - length / 2 + length; ++k)
            w.push_back(line[std::clamp(k, start, end)]);
        std::sort(w.begin(), w.end());
        if (isRank) {
            // Ranks count from 1, so a rank of 0 is raised to 1 and picks the smallest value.
            out[p] = w[std::clamp(rank, 1, length) - 1];
        } else {
            int sum = 0;
            for (uint8_t v : w) sum += v;
            out[p] = static_cast<uint8_t>(sum / length);
        }
    }
}

TByteMatrix Transposed(const TByteMatrix& m) {
    TByteMatrix t(m[0].size(), TByteVector(m.size()));
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = 0; j < m[0].size(); ++j) t[j][i] = m[i][j];
    return t;
}

// Columns are filtered as the rows of transposed copies. dst is transposed in as well, because
// ReferenceLine leaves cells outside the run as they were. The copies let src and dst be the same
// matrix for columns; the row branch writes directly into dst and would read pixels it had already
// filtered, so it needs two matrices.
void ReferencePass(const TByteMatrix& src, const TByteMatrix& mask, int length, int rank,
                   bool isRank, bool columns, TByteMatrix& dst) {
    if (columns) {
        const TByteMatrix s = Transposed(src), m = Transposed(mask);
        TByteMatrix d = Transposed(dst);
        for (size_t i = 0; i < s.size(); ++i) ReferenceLine(s[i], m[i], length, rank, isRank, d[i]);
        dst = Transposed(d);
    } else {
        for (size_t i = 0; i < src.size(); ++i)
            ReferenceLine(src[i], mask[i], length, rank, isRank, dst[i]);
    }
}

// Works on its own copy of mat, so the caller can pass the untouched image to the real filter
// afterwards.
TByteMatrix ReferenceFilter(TByteMatrix mat, int size, const TByteMatrix& mask, int percent,
                            TByteMatrix& background) {
    const TByteMatrix zero(mat.size(), TByteVector(mat[0].size(), 0));
    background.clear();
    if (size > 0) {
        TByteMatrix T = zero, G = zero;
        // The division truncates: size 7 at 20 percent gives rank 1, size 8 at 50 percent gives
        // rank 4, and size 3 at 0 percent gives 0, which ReferenceLine raises to 1.
        const int rank = size * percent / 100;
        ReferencePass(mat, mask, size, rank, true, false, T);
        ReferencePass(T, mask, size, rank, true, true, T);
        ReferencePass(T, mask, std::max(size / 2, 1), 0, false, false, G);
        ReferencePass(G, mask, std::max(size / 2, 1), 0, false, true, G);
        background = G;
    }
    // With nothing inside the mask these stay 255 and 0. They differ, so the stretch loop still
    // runs, but its mask test then lets no pixel through.
    int lo = 255, hi = 0;
    for (size_t i = 0; i < mat.size(); ++i)
        for (size_t j = 0; j < mat[0].size(); ++j) {
            if (!mask[i][j]) continue;
            if (size > 0) mat[i][j] = background[i][j] < mat[i][j] ? mat[i][j] - background[i][j] : 0;
            lo = std::min<int>(lo, mat[i][j]);
            hi = std::max<int>(hi, mat[i][j]);
        }
    // Equal extremes would divide by zero, so a flat result is left unstretched.
    if (lo != hi)
        for (size_t i = 0; i < mat.size(); ++i)
            for (size_t j = 0; j < mat[0].size(); ++j)
                if (mask[i][j]) mat[i][j] = RoundToByte((mat[i][j] - lo) * 255.0 / (hi - lo));
    return mat;
}

TByteMatrix RandomImage(int rows, int cols, std::mt19937& gen) {
    std::uniform_int_distribution<int> dist(0, 255);
    TByteMatrix m(rows, TByteVector(cols));
    for (auto& row : m)
        for (uint8_t& v : row) v = static_cast<uint8_t>(dist(gen));
    return m;
}

// For a window of 5, 20 percent is rank 1, the smallest, and 100 percent is rank 5, the largest.
// Init takes the first and last index, both inclusive, and Next comes before each read, the first
// one included.
TEST(SlidingByteRank, PicksSmallestOrLargestOfTheWindow) {
    const TByteVector line{50, 30, 90, 10, 70, 20, 60};
    struct Case {
        int percent;
        TByteVector expected;
    };
    // Windows of 5 with the ends held: 50 50 50 30 90 | 50 50 30 90 10 | ...
    const Case cases[] = {{20, {30, 10, 10, 10, 10, 10, 20}}, {100, {90, 90, 90, 90, 90, 70, 70}}};
    for (const Case& c : cases) {
        TSlidingByteRank w;
        w.Init(line.data(), 0, 6, 5);
        w.SetRank(5 * c.percent / 100);
        TByteVector got;
        for (int p = 0; p < 7; ++p) {
            w.Next();
            got.push_back(static_cast<uint8_t>(w.CurrentValue()));
        }
        EXPECT_EQ(got, c.expected) << c.percent;
    }
}

// The mean truncates: the first window 10 10 20 sums to 40 and gives 13, the last one 30 40 40
// sums to 110 and gives 36.
TEST(SlidingByteSum, MeanOfTheWindowWithEndsHeld) {
    const TByteVector line{10, 20, 30, 40};
    TSlidingByteSum w;
    w.Init(line.data(), 0, 3, 3);
    TByteVector got;
    for (int p = 0; p < 4; ++p) {
        w.Next();
        got.push_back(static_cast<uint8_t>(w.Mean()));
    }
    EXPECT_EQ(got, (TByteVector{13, 20, 30, 36}));
}

// The masked values run from 10 to 50, so 20 becomes 10 * 255 / 40 = 63.75, rounded to 64. The 200
// outside the mask neither widens that range nor changes.
TEST(FilterBackground, SizeZeroOnlyStretchesInsideTheMask) {
    TByteMatrix mat{{10, 20, 30}, {40, 50, 200}};
    const TByteMatrix mask{{255, 255, 255}, {255, 255, 0}};
    TFilterBackground f;
    f.Filter(mat, 0, mask, 20);
    EXPECT_TRUE(f.Background.empty());
    EXPECT_EQ(mat, (TByteMatrix{{0, 64, 128}, {191, 255, 200}}));
}

TEST(FilterBackground, EmptyMaskLeavesTheImageUnchanged) {
    std::mt19937 gen(1);
    TByteMatrix mat = RandomImage(9, 11, gen);
    const TByteMatrix before = mat;
    TFilterBackground f;
    f.Filter(mat, 5, TByteMatrix(9, TByteVector(11, 0)), 20);
    EXPECT_EQ(mat, before);
}

// Inside the disk the estimate is 90 everywhere, so the subtraction leaves 0 and there is no range
// to stretch.
TEST(FilterBackground, UniformImageBecomesZeroInsideAndKeepsOutside) {
    TByteMatrix mat(11, TByteVector(11, 90));
    const TByteMatrix mask = MakeMask(true, 11, 11);
    TFilterBackground f;
    f.Filter(mat, 4, mask, 20);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) EXPECT_EQ(mat[i][j], mask[i][j] ? 0 : 90);
    EXPECT_EQ(f.Background[5][5], 90);
}

// A filter size of 1 gave a mean window of 0 pixels and divided by zero.
TEST(FilterBackground, FilterSizeOneUsesAOnePixelMeanWindow) {
    std::mt19937 gen(5);
    TByteMatrix mat = RandomImage(6, 7, gen);
    const TByteMatrix original = mat;
    TFilterBackground f;
    f.Filter(mat, 1, MakeMask(false, 7, 6), 20);
    // Windows of one pixel return the pixel itself, so the background equals the image and the
    // subtraction leaves zeros.
    EXPECT_EQ(f.Background, original);
    EXPECT_EQ(mat, TByteMatrix(6, TByteVector(7, 0)));
}

TEST(FilterBackground, DiskEdgeRunsUseTheirOwnEndValues) {
    // Bright pixels outside the disk must not leak into the estimate.
    TByteMatrix mat(9, TByteVector(9, 250));
    const TByteMatrix mask = MakeMask(true, 9, 9);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            if (mask[i][j]) mat[i][j] = static_cast<uint8_t>(10 + i + j);
    TByteMatrix background;
    // At 100 percent the rank is the window's largest value, so a single 250 from outside the disk
    // would be picked at once.
    const TByteMatrix expected = ReferenceFilter(mat, 5, mask, 100, background);
    TFilterBackground f;
    f.Filter(mat, 5, mask, 100);
    EXPECT_EQ(f.Background, background);
    EXPECT_EQ(mat, expected);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) {
            if (mask[i][j]) {
                // No cell of the 9 by 9 grid can exceed 10 + 8 + 8 = 26 under the formula above.
                EXPECT_LE(f.Background[i][j], 26);
            }
        }
    }
}

// A mask smaller than the image must act like a full-size one padded with zeros, yet be kept at
// the size it was given.
TEST(FilterBackground, PixelsBeyondASmallerMaskStayOutside) {
    std::mt19937 gen(9);
    TByteMatrix mat = RandomImage(6, 8, gen);
    TByteMatrix fullMask(6, TByteVector(8, 0));
    const TByteMatrix smallMask(4, TByteVector(5, 255));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) fullMask[i][j] = 255;
    TByteMatrix same = mat;
    TFilterBackground f, g;
    f.Filter(mat, 3, smallMask, 20);
    g.Filter(same, 3, fullMask, 20);
    EXPECT_EQ(mat, same);
    EXPECT_EQ(f.Mask, smallMask);
}

TEST(FilterBackground, EqualsSortPerWindowReferenceOnRandomImages) {
    struct Case {
        int rows, cols, size, percent;
        bool round, broken;
    };
    // The sizes are odd and even, and 40 is wider than the 20 rows, so there each column window
    // repeats end values. Percent 0 and 100 reach both ends of the rank range, and the last case
    // is a single pixel.
    const Case cases[] = {{31, 27, 7, 20, true, false}, {27, 31, 8, 50, false, false},
                          {40, 40, 15, 20, true, false}, {20, 70, 40, 10, true, false},
                          {33, 35, 6, 100, false, true}, {45, 12, 3, 0, true, true},
                          {64, 66, 21, 20, true, false}, {1, 1, 3, 20, false, false}};
    std::mt19937 gen(17);
    for (const Case& c : cases) {
        TByteMatrix mat = RandomImage(c.rows, c.cols, gen);
        TByteMatrix mask = MakeMask(c.round, c.cols, c.rows);
        if (c.broken)  // runs broken in the middle: only the first run is filtered
            for (int i = 0; i < c.rows; ++i) mask[i][c.cols / 2] = 0;
        TByteMatrix background;
        const TByteMatrix expected = ReferenceFilter(mat, c.size, mask, c.percent, background);
        TFilterBackground f;
        f.Filter(mat, c.size, mask, c.percent);
        EXPECT_EQ(f.Background, background) << c.rows << "x" << c.cols << " size " << c.size;
        EXPECT_EQ(mat, expected) << c.rows << "x" << c.cols << " size " << c.size;
    }
}

}  // namespace
}  // namespace zentrel
