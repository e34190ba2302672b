/*
 * Checks the image helpers on small inputs with known answers: the mask shapes, the mean and sort
 * over index ranges, the least-squares quadratic map and the SLIC library binding. The map tests
 * build targets from a known formula and then compare either the coefficients or the fitted
 * values, and degenerate point sets must be refused. Range ends passed to the mean and the sort
 * are inclusive indices.
 */
#include "imaging/filters/ImageHelpers.h"
#include "imaging/filters/SlicBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zentrel {
namespace {

// Counts only cells of exactly 255, the value that marks the inside of a mask.
int CountInside(const TByteMatrix& m) {
    int n = 0;
    for (const auto& row : m)
        for (uint8_t v : row) n += v == 255;
    return n;
}

// Radius 2 around cell (2, 2) gives rows of 1, 3, 5, 3 and 1 cells, 13 in all, with cells exactly
// on the radius counted as inside.
TEST(MakeMask, DiskOfFiveByFiveHoldsThirteenCells) {
    const TByteMatrix m = MakeMask(true, 5, 5);
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(CountInside(m), 13);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(m[i][j], (i - 2) * (i - 2) + (j - 2) * (j - 2) <= 4 ? 255 : 0);
}

TEST(MakeMask, NonSquareUsesIntegerCentreAndSmallerSide) {
    // Width comes before height in the call, while the matrix is indexed by row first. The even
    // sides have no middle cell, so the disk sits towards the top left and leaves the last row
    // empty.
    const TByteMatrix m = MakeMask(true, 6, 4);  // centre (2, 1), radius 1
    ASSERT_EQ(m.size(), 4u);
    ASSERT_EQ(m[0].size(), 6u);
    const TByteMatrix expected = {{0, 0, 255, 0, 0, 0},
                                  {0, 255, 255, 255, 0, 0},
                                  {0, 0, 255, 0, 0, 0},
                                  {0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(m, expected);
}

TEST(MakeMask, WithoutRoundEveryCellIsInside) {
    const TByteMatrix m = MakeMask(false, 7, 3);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(CountInside(m), 21);
}

// The second argument is the last index, not a count: 2 averages 1, 2 and 3, and -1 is an empty
// range that gives 0 without a division.
TEST(ArrayMean, MeanOfTheStartAndEmptyRange) {
    const TDoubleVector a{1, 2, 3, 10};
    EXPECT_DOUBLE_EQ(ArrayMean(a, 2), 2.0);
    EXPECT_DOUBLE_EQ(ArrayMean(a, 3), 4.0);
    EXPECT_EQ(ArrayMean(a, -1), 0.0);
}

TEST(QuickSortDoubles, SortsEqualSortedReversedAndRandomArrays) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-50, 50);
    TDoubleVector random(101);
    // Rounding to whole numbers makes repeated values likely among the 101 draws.
    for (double& v : random) v = std::round(dist(gen));
    TDoubleVector reversed(40);
    for (size_t i = 0; i < reversed.size(); ++i) reversed[i] = 40.0 - i;
    TDoubleVector sorted(reversed.rbegin(), reversed.rend());
    const std::vector<TDoubleVector> cases{TDoubleVector(33, 4.5), sorted, reversed, random, {3.0}};
    for (TDoubleVector a : cases) {
        TDoubleVector expected = a;
        std::sort(expected.begin(), expected.end());
        QuickSortDoubles(a, 0, static_cast<int>(a.size()) - 1);
        EXPECT_EQ(a, expected);
    }
}

// The 9 and the 0 are out of order on purpose: a sort that strayed past indices 1 to 3 would move
// them.
TEST(QuickSortDoubles, SortsOnlyTheGivenRange) {
    TDoubleVector a{9, 5, 4, 3, 0};
    QuickSortDoubles(a, 1, 3);
    EXPECT_EQ(a, (TDoubleVector{9, 3, 4, 5, 0}));
}

TEST(FitQuadraticMap, ReproducesAnExactQuadraticMap) {
    TDoubleVector x, y, u, v;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            x.push_back(i * 1.5);
            y.push_back(j - 0.5);
            u.push_back(2 * x.back() + 3);
            v.push_back(x.back() * y.back());
        }
    }
    TQuadraticMapCoeffs c;
    ASSERT_TRUE(FitQuadraticMap(x, y, u, v, c));
    // Six coefficients for u, then six for v, each in the order x², y², xy, x, y, 1. So u = 2x + 3
    // sets entries 3 and 5, and v = xy sets entry 8.
    const TQuadraticMapCoeffs expected{0, 0, 0, 2, 0, 3, 0, 0, 1, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(c[k], expected[k], 1e-9) << k;
}

TEST(FitQuadraticMap, OnePointRepeatedIsSingular) {
    const TDoubleVector x(6, 2.0), y(6, 3.0), u(6, 1.0), v(6, 4.0);
    TQuadraticMapCoeffs c;
    // Filled with 7 first, so the zeros checked below must have been written by the failed call.
    c.fill(7.0);
    EXPECT_FALSE(FitQuadraticMap(x, y, u, v, c));
    for (double value : c) EXPECT_EQ(value, 0.0);
}

// The singularity test used an absolute pivot bound, so a repeated point or
// points on one line were reported as solved whenever rounding left a pivot
// just above it, depending on the coordinates.
TEST(FitQuadraticMap, DegeneratePointSetsAreSingularWhateverTheirCoordinates) {
    struct Case {
        const char* name;
        TDoubleVector x, y;
    };
    // The targets could be met exactly, but not by one set of coefficients only. On the line y =
    // 2x + 1 the six terms reduce to combinations of x², x and 1, and a repeated point fixes even
    // less.
    const Case cases[] = {
        {"repeated point", TDoubleVector(5, -37.3), TDoubleVector(5, 12.9)},
        {"repeated point far out", TDoubleVector(8, 1234.5), TDoubleVector(8, 987.25)},
        {"points on one line", {0, 1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11, 13}},
    };
    for (const Case& c : cases) {
        TDoubleVector u(c.x.size()), v(c.x.size());
        for (size_t k = 0; k < c.x.size(); ++k) {
            u[k] = 0.5 * c.x[k] + 2;
            v[k] = c.y[k] - 1;
        }
        TQuadraticMapCoeffs coeffs;
        EXPECT_FALSE(FitQuadraticMap(c.x, c.y, u, v, coeffs)) << c.name;
    }
}

TEST(FitQuadraticMap, SolvesAWellPosedFitFarFromTheOrigin) {
    TDoubleVector x, y, u, v;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            x.push_back(1000 + 10 * i);
            y.push_back(800 + 10 * j);
            u.push_back(0.05 * x.back() - 3);
            v.push_back(-0.04 * y.back() + 7);
        }
    }
    TQuadraticMapCoeffs c;
    ASSERT_TRUE(FitQuadraticMap(x, y, u, v, c));
    // Compares fitted values, not coefficients: over x from 980 to 1020 the terms x², x and 1 are
    // nearly dependent, so slightly different coefficients can fit equally well.
    for (size_t k = 0; k < x.size(); ++k) {
        const double t[6] = {x[k] * x[k], y[k] * y[k], x[k] * y[k], x[k], y[k], 1};
        double fu = 0, fv = 0;
        for (int m = 0; m < 6; ++m) {
            fu += c[m] * t[m];
            fv += c[6 + m] * t[m];
        }
        EXPECT_NEAR(fu, u[k], 1e-6) << k;
        EXPECT_NEAR(fv, v[k], 1e-6) << k;
    }
}

// Slic() must stay callable before and after the stop, with null entry points where no library was
// bound, so callers can test a pointer before using it.
TEST(SlicBinding, MissingLibraryLeavesEntryPointsEmpty) {
    StartSlicBinding();
    EXPECT_EQ(Slic().NewSLIC, nullptr);
    EXPECT_EQ(Slic().DoSuperpixelSegmentation_ForGivenK, nullptr);
    StopSlicBinding();
    EXPECT_EQ(Slic().DeleteSLICHandle, nullptr);
}

}  // namespace
}  // namespace zentrel
