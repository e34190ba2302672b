// The program's numeric utilities: vectors, sizes, minimum-maximum searches,
// standardisation, rescaling, bilinear sampling and the column scaler.

#include "core/numerics/NumericTools.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentrel {
namespace {

// Compares false with every number, so it slips past range checks that only look for values
// outside.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumericToolsTest, AbsVectorClearsTheSign) {
    const TDoubleVector result = AbsVector({-1.5, 0.0, 2.0, -0.0});
    EXPECT_EQ(result, (TDoubleVector{1.5, 0.0, 2.0, 0.0}));
    // -0.0 == 0.0 holds, so the comparison above can't tell whether the sign was cleared.
    EXPECT_FALSE(std::signbit(result[3]));
}

TEST(NumericToolsTest, QuantilePosition) {
    struct Case {
        TDoubleVector v;
        double fraction, expected;
    };
    // Bin i covers the positions i - 0.5 to i + 0.5, and the result is interpolated inside the bin
    // where the running sum reaches fraction * total. For {1, 2, 1} and 0.5 the target is 2; bin 0
    // supplies 1, and half of bin 1 supplies the rest, which gives 0.5 + 0.5 = 1.0.
    const Case cases[] = {
        {{0, 2, 2}, 0.5, 1.5},      // the running sum reaches half at the end of bin 1
        {{0, 2, 2}, 1.5, 0.0},      // beyond the total: no bin qualifies
        {{1, 1, 1, 1}, 0.25, 0.5},  // end of the first bin
        {{1, 1, 1, 1}, 0.5, 1.5},
        {{4}, 0.5, 0.0},            // the middle of a single bin
        {{1, 2, 1}, 0.5, 1.0},      // the middle of the heavy middle bin
        {{0, 0, 3}, 0.0, 1.5},      // empty bins never qualify, even when reached
        {{2, 0, 2}, 0.5, 0.5},
        {{}, 0.5, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(QuantilePosition(c.v, c.fraction), c.expected)
            << c.v.size() << " values, fraction " << c.fraction;
}

TEST(NumericToolsTest, Normalisations) {
    // Each value is multiplied by 2 / 4.
    EXPECT_EQ(NormalizeToSum({1, 3}, 2), (TDoubleVector{0.5, 1.5}));
    // A zero sum can't be scaled to 5; the result is zeros in the same length. NormalizeBySum
    // below differs and hands back the values unchanged.
    EXPECT_EQ(NormalizeToSum({1, -1}, 5), (TDoubleVector{0, 0}));
    EXPECT_TRUE(NormalizeToSum({}, 1).empty());

    TDoubleVector v{1, -3};
    // Changes the vector in place and returns the factor used, 2 / (1 + 3). With only zeros the
    // factor is 0 and the vector stays.
    EXPECT_EQ(NormalizeAbsSum(v, 2), 0.5);
    EXPECT_EQ(v, (TDoubleVector{0.5, -1.5}));
    TDoubleVector zeros{0, 0};
    EXPECT_EQ(NormalizeAbsSum(zeros, 1), 0);
    EXPECT_EQ(zeros, (TDoubleVector{0, 0}));

    EXPECT_EQ(NormalizeBySum({1, 3}), (TDoubleVector{0.25, 0.75}));
    EXPECT_EQ(NormalizeBySum({1, -3}), (TDoubleVector{0.5, -1.5}));  // divided by abs(sum)
    EXPECT_EQ(NormalizeBySum({1, -1}), (TDoubleVector{1, -1}));
}

TEST(NumericToolsTest, Maxima) {
    EXPECT_EQ(SingleVectorMax({}), 0.0f);
    // The search must start from an element and not from 0, or a vector of negatives would give 0.
    EXPECT_EQ(SingleVectorMax({-3, -1}), -1.0f);
    EXPECT_EQ(DoubleVectorMax({}), 0.0);
    EXPECT_EQ(DoubleVectorMax({-3, -1, -2}), -1.0);
    struct Case {
        TDoubleMatrix m;
        double expected;
    };
    // Rows may differ in length, but an empty row, first or last, makes the result 0 whatever the
    // other rows hold: {{}, {5}} gives 0, not 5.
    const Case cases[] = {
        {{}, 0}, {{{}, {5}}, 0}, {{{-3}, {}}, 0}, {{{-3}, {-1}}, -1}, {{{2, 9}, {4}}, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(DoubleMatrixMax(c.m), c.expected);
}

TEST(NumericToolsTest, SelectInRangeKeepsOrder) {
    // Both limits are included, and the repeated 3 is kept twice.
    EXPECT_EQ(SelectInRange({5, 1, 3, 7, 3, 2}, 2, 5), (TIntVector{5, 3, 3, 2}));
    EXPECT_TRUE(SelectInRange({1, 2}, 3, 2).empty());
}

TEST(NumericToolsTest, NextPowerOfTwo) {
    // Values below 1 give 1 and powers of two give themselves. 1 << 30 is the largest power of two
    // an int32_t can hold.
    const std::pair<int32_t, int32_t> cases[] = {
        {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {12, 16}, {16, 16}, {17, 32}, {1 << 30, 1 << 30},
    };
    for (auto [n, expected] : cases) EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
}

TEST(NumericToolsTest, NextPowerOfTwoBeyond32BitsRaisesInsteadOfLooping) {
    // The next power would be 2^31, one more than the largest int32_t. A doubling loop would
    // overflow before it got there.
    EXPECT_THROW(NextPowerOfTwo((1 << 30) + 1), Exception);
    EXPECT_THROW(NextPowerOfTwo(std::numeric_limits<int32_t>::max()), Exception);
}

TEST(NumericToolsTest, NegativePercentile) {
    struct Case {
        TSingleVector v;
        double percent;
        float expected;
    };
    // Only the negative values take part, in ascending order, and the index is percent / 100 *
    // (count - 1), rounded. For {3, -1, -4, -2} the list is -4, -2, -1, and 50 percent gives index
    // 1, hence -2. With six values 50 percent gives 2.5, and index 2 of -6, -5, -4, ... is -4.
    const Case cases[] = {
        {{3, -1, -4, -2}, 50, -2},
        {{3, -1, -4, -2}, 0, -4},
        {{3, -1, -4, -2}, 100, -1},
        {{1, 2, 0}, 5, 0},                    // no negative value
        {{-1, -2, -3, -4, -5}, 5, -5},        // 0.2 rounds to the first
        {{-1, -2, -3, -4, -5, -6}, 50, -4},   // 2.5 rounds to even 2
        {{-1, -2, -3, -4, -5, -6}, 70, -2},   // 3.5 rounds to even 4
    };
    for (const Case& c : cases) EXPECT_EQ(NegativePercentile(c.v, c.percent), c.expected) << c.percent;
}

TEST(NumericToolsTest, NegativePercentileOutsideZeroToHundredStaysInTheList) {
    const TSingleVector v{3, -1, -4, -2};
    // Percentages outside the scale are held at its ends, and NaN ends up at the lowest value.
    // Otherwise the index would point outside the list.
    EXPECT_EQ(NegativePercentile(v, 150), -1.0f);
    EXPECT_EQ(NegativePercentile(v, -10), -4.0f);
    EXPECT_EQ(NegativePercentile(v, NaN), -4.0f);
}

TEST(NumericToolsTest, MatrixSizes) {
    // Start values that aren't valid sizes, so that the zeros for an empty matrix are seen to be
    // written.
    int32_t rows = -1, cols = -1;
    EXPECT_EQ(MatrixSizeD({}, rows, cols), 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 0);
    EXPECT_EQ(MatrixSizeD({{1, 2, 3}, {4, 5, 6}}, rows, cols), 6);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 3);
    // The column count comes from the first row, so the size is 2 * 0 = 0 although the second row
    // has an element.
    EXPECT_EQ(MatrixSizeS({{}, {1}}, rows, cols), 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(MatrixSizeBool({{true, false}}, rows, cols), 2);
    EXPECT_EQ(MatrixSizeByte({{1}, {2}, {3}}, rows, cols), 3);
    EXPECT_EQ(MatrixSizeInt({{1, 2}, {3, 4}}, rows, cols), 4);
}

TEST(NumericToolsTest, FirstElementOfFirstNonEmptyRow) {
    double value = -1;
    EXPECT_TRUE(FirstElementD({{}, {}, {4, 5}}, value));
    EXPECT_EQ(value, 4);
    value = -1;
    EXPECT_FALSE(FirstElementD({{}, {}}, value));
    EXPECT_FALSE(FirstElementD({}, value));
    // Without any element the output keeps its earlier value; callers have to look at the returned
    // bool.
    EXPECT_EQ(value, -1);
    int32_t i = 0;
    EXPECT_TRUE(FirstElementI({{7}}, i));
    EXPECT_EQ(i, 7);
}

TEST(NumericToolsTest, MinMaxSearches) {
    struct Case {
        TIntVector v;
        bool ignoreZeros;
        int32_t min, max;
    };
    // Without zeros {0, 3, 0, 2} has the minimum 2. If nothing is left, because the vector is
    // empty or holds only zeros, both results are 0.
    const Case cases[] = {
        {{0, 3, 0, 2}, true, 2, 3}, {{0, 3, 0, 2}, false, 0, 3}, {{0, 0}, true, 0, 0},
        {{}, false, 0, 0},          {{}, true, 0, 0},            {{-2, 0, 5}, true, -2, 5},
        {{5, 4, 6}, false, 4, 6},
    };
    for (const Case& c : cases) {
        // 99 occurs in no case, so it shows up if an empty input leaves the outputs unwritten.
        int32_t min = 99, max = 99;
        MinMaxIntVector(c.v, min, max, c.ignoreZeros);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        // The same search over the other element kinds and shapes.
        TSingleVector s(c.v.begin(), c.v.end());
        float fmin = 99, fmax = 99;
        MinMaxSingleVector(s, fmin, fmax, c.ignoreZeros);
        EXPECT_EQ(fmin, c.min);
        EXPECT_EQ(fmax, c.max);
        MinMaxSingleBuffer(s.data(), static_cast<int32_t>(s.size()), fmin, fmax, c.ignoreZeros);
        EXPECT_EQ(fmin, c.min);
        EXPECT_EQ(fmax, c.max);
        // The empty rows around the data must not contribute a minimum or maximum of 0.
        TIntMatrix im{{}, c.v, {}};
        MinMaxIntMatrix(im, min, max, c.ignoreZeros);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        double dmin = 99, dmax = 99;
        TDoubleMatrix dm{{}, TDoubleVector(c.v.begin(), c.v.end())};
        MinMaxDoubleMatrix(dm, dmin, dmax, c.ignoreZeros);
        EXPECT_EQ(dmin, c.min);
        EXPECT_EQ(dmax, c.max);
    }
}

TEST(NumericToolsTest, MinMaxOfMatrixSpansRows) {
    double min = 0, max = 0;
    // The minimum comes from the second row and the maximum from the third, so neither search may
    // restart at a row.
    MinMaxDoubleMatrix({{3, 0}, {-1}, {8, 2}}, min, max, true);
    EXPECT_EQ(min, -1);
    EXPECT_EQ(max, 8);
}

TEST(NumericToolsTest, StandardizeColumns) {
    struct Case {
        const char* name;
        TDoubleMatrix m;
        TDoubleMatrix expected;
        TDoubleVector means, factors;
    };
    const double r = 1 / std::sqrt(2.0);
    // Each column has its mean subtracted and is multiplied by 1 / sd, with n - 1 as the divisor
    // of the variance: {0, 2, 4} has variance 8 / 2 = 4 and factor 0.5. A constant column is left
    // as it is, not even centred, though its mean is reported with factor 1. A single row is
    // centred to 0, also with factor 1.
    const Case cases[] = {
        {"one row", {{3, -2}}, {{0, 0}}, {3, -2}, {1, 1}},
        {"constant column", {{5, 1}, {5, 2}, {5, 3}}, {{5, -1}, {5, 0}, {5, 1}}, {5, 2}, {1, 1}},
        {"two rows", {{1, 10}, {3, 10}}, {{-r, 10}, {r, 10}}, {2, 10}, {r, 1}},
        {"sd 2", {{0}, {2}, {4}}, {{-1}, {0}, {1}}, {2}, {0.5}},
    };
    for (const Case& c : cases) {
        TDoubleMatrix m = c.m;
        TDoubleVector means, factors;
        StandardizeColumns(m, means, factors);
        EXPECT_EQ(means, c.means) << c.name;
        // The factors pass through a square root, so they are compared within a few units of the
        // last place, while the means are exact.
        for (size_t i = 0; i < factors.size(); ++i) EXPECT_DOUBLE_EQ(factors[i], c.factors[i]) << c.name;
        for (size_t i = 0; i < m.size(); ++i)
            for (size_t j = 0; j < m[i].size(); ++j) EXPECT_DOUBLE_EQ(m[i][j], c.expected[i][j]) << c.name;
    }
}

TEST(NumericToolsTest, StandardizeEmptyMatrixLeavesOutputsAlone) {
    TDoubleMatrix m;
    // Marker values: neither a matrix without rows nor one without columns may resize or overwrite
    // the outputs.
    TDoubleVector means{9}, factors{9};
    StandardizeColumns(m, means, factors);
    EXPECT_EQ(means, TDoubleVector{9});
    TDoubleMatrix emptyRows{{}, {}};
    StandardizeColumns(emptyRows, means, factors);
    EXPECT_EQ(factors, TDoubleVector{9});
}

TEST(NumericToolsTest, StandardizeSingleForms) {
    // Columns of a single matrix, all and listed; rows, all and listed.
    const TSingleMatrix m{{1, 7, 0}, {3, 7, 4}, {5, 7, 8}};
    TSingleMatrix all = m;
    TSingleVector means, factors;
    StandardizeColumnsS(all, means, factors);
    EXPECT_EQ(all, (TSingleMatrix{{-1, 7, -1}, {0, 7, 0}, {1, 7, 1}}));
    EXPECT_EQ(means, (TSingleVector{3, 7, 4}));
    EXPECT_EQ(factors, (TSingleVector{0.5f, 1, 0.25f}));

    TSingleMatrix listed = m;
    TDoubleVector dmeans, dfactors;
    // The outputs follow the order of the list, not of the matrix: column 2 with mean 4 and sd 4
    // comes first, then the constant column 1. Column 0 isn't listed and stays.
    StandardizeColumnsIdx(listed, dmeans, dfactors, {2, 1});
    EXPECT_EQ(listed, (TSingleMatrix{{1, 7, -1}, {3, 7, 0}, {5, 7, 1}}));
    EXPECT_EQ(dmeans, (TDoubleVector{4, 7}));
    EXPECT_EQ(dfactors, (TDoubleVector{0.25, 1}));

    TSingleMatrix rows{{1, 3, 5}, {2, 2, 2}, {0, 4, 8}};
    StandardizeRowsS(rows, means, factors);
    EXPECT_EQ(rows, (TSingleMatrix{{-1, 0, 1}, {2, 2, 2}, {-1, 0, 1}}));
    EXPECT_EQ(means, (TSingleVector{3, 2, 4}));
    EXPECT_EQ(factors, (TSingleVector{0.5f, 1, 0.25f}));

    // Rows of a single value are the counterpart of a matrix with one row: centred to 0, with
    // factor 1.
    TSingleMatrix column{{4}, {6}};
    StandardizeRowsS(column, means, factors);
    EXPECT_EQ(column, (TSingleMatrix{{0}, {0}}));
    EXPECT_EQ(means, (TSingleVector{4, 6}));
    EXPECT_EQ(factors, (TSingleVector{1, 1}));

    TSingleMatrix listedRows{{1, 3}, {2, 2}, {0, 4}};
    // Row 2 is {0, 4} with mean 2 and sd sqrt(8), so its values become -2 / sqrt(8) and 2 /
    // sqrt(8), which is r. Row 1 is constant and stays, as does the unlisted row 0.
    StandardizeRowsIdx(listedRows, dmeans, dfactors, {2, 1});
    // Narrowed to float because the matrix stores singles; the double value would not compare
    // equal.
    const float r = static_cast<float>(1 / std::sqrt(2.0));
    EXPECT_EQ(listedRows, (TSingleMatrix{{1, 3}, {2, 2}, {-r, r}}));
    EXPECT_EQ(dmeans, (TDoubleVector{2, 2}));
    EXPECT_DOUBLE_EQ(dfactors[0], 1 / (2 * std::sqrt(2.0)));
    EXPECT_EQ(dfactors[1], 1);
}

TEST(NumericToolsTest, StandardizeWithoutOutputsMatchesWithOutputs) {
    const TSingleMatrix m{{1, 2}, {4, 2}, {9, 3}};
    // Both overloads work in place, so each needs its own fresh copy.
    TSingleMatrix a = m, b = m;
    TSingleVector means, factors;
    StandardizeColumnsS(a);
    StandardizeColumnsS(b, means, factors);
    EXPECT_EQ(a, b);
    a = m;
    b = m;
    StandardizeRowsS(a);
    StandardizeRowsS(b, means, factors);
    EXPECT_EQ(a, b);
}

TEST(NumericToolsTest, StandardizeShorterRowRaisesInsteadOfReadingPast) {
    TDoubleMatrix d{{1, 2, 3}, {4, 5}};
    TDoubleVector means, factors;
    EXPECT_THROW(StandardizeColumns(d, means, factors), Exception);
    // Row lengths are checked before the first write, so a failed call leaves the matrix as it
    // was.
    EXPECT_EQ(d, (TDoubleMatrix{{1, 2, 3}, {4, 5}}));  // untouched
    TSingleMatrix s{{1, 2}, {3}};
    TSingleVector smeans, sfactors;
    EXPECT_THROW(StandardizeColumnsS(s, smeans, sfactors), Exception);
    EXPECT_THROW(StandardizeRowsS(s), Exception);
    // Column 0 exists in both rows, and row 0 in the next call is complete. The calls still raise,
    // because the whole matrix must be rectangular and not just the listed part.
    EXPECT_THROW(StandardizeColumnsIdx(s, means, factors, {0}), Exception);
    EXPECT_THROW(StandardizeRowsIdx(s, means, factors, {0}), Exception);
}

TEST(NumericToolsTest, StandardizeListedIndexOutsideMatrixRaises) {
    TSingleMatrix m{{1, 2}, {3, 4}};
    TDoubleVector means, factors;
    // Index 0 is valid and comes before the bad one. The matrix is still unchanged below, so the
    // list is checked before any column is altered.
    EXPECT_THROW(StandardizeColumnsIdx(m, means, factors, {0, 2}), Exception);
    EXPECT_THROW(StandardizeColumnsIdx(m, means, factors, {-1}), Exception);
    EXPECT_THROW(StandardizeRowsIdx(m, means, factors, {2}), Exception);
    EXPECT_EQ(m, (TSingleMatrix{{1, 2}, {3, 4}}));
    // Only as many listed columns as the matrix has columns are used.
    StandardizeColumnsIdx(m, means, factors, {1, 0, 7});
    // Means in list order: column 1 gives (2 + 4) / 2 = 3, column 0 gives 2. The 7 is beyond the
    // first two entries and raises nothing.
    EXPECT_EQ(means, (TDoubleVector{3, 2}));
}

TEST(NumericToolsTest, ScaleVectorToRangeS) {
    TSingleVector v{1, 3, 5};
    float factor = 0, min = 0;
    // Each value becomes (v - min) * factor + lower limit, with factor = 1 / (5 - 1). The factor
    // and the minimum are returned so that the caller can apply or undo the same map.
    ScaleVectorToRangeS(v, 0, 1, factor, min);
    EXPECT_EQ(v, (TSingleVector{0, 0.5f, 1}));
    EXPECT_EQ(factor, 0.25f);
    EXPECT_EQ(min, 1.0f);
    TSingleVector constant{7, 7};
    // Equal values have no spread to divide by; here they land on the upper limit.
    ScaleVectorToRangeS(constant, 0, 5, factor, min);
    EXPECT_EQ(constant, (TSingleVector{5, 5}));
    EXPECT_EQ(factor, 5.0f);
    EXPECT_EQ(min, 7.0f);
}

TEST(NumericToolsTest, ScaleMatrixToRange) {
    TDoubleMatrix m{{0, 10}, {5, 20}};
    // One map serves the whole matrix, not one per column: the overall range 0 to 20 goes to -1 to
    // 1, so 10 becomes 0.
    ScaleMatrixToRange(m, -1, 1);
    EXPECT_EQ(m, (TDoubleMatrix{{-1, 0}, {-0.5, 1}}));
    // Without spread the values are only brought inside the limits: 300 drops to 255, and -4 below
    // rises to 0.
    TDoubleMatrix high{{300, 300}, {300, 300}};
    ScaleMatrixToRange(high, 0, 255);
    EXPECT_EQ(high, (TDoubleMatrix{{255, 255}, {255, 255}}));
    TDoubleMatrix low{{-4}};
    ScaleMatrixToRange(low, 0, 255);
    EXPECT_EQ(low, TDoubleMatrix{{0}});
}

TEST(NumericToolsTest, ScaleToByteMatrixRoundsTiesToEven) {
    // 253 maps to 126.5 and 1 to 0.5: both round to the even neighbour.
    EXPECT_EQ(ScaleToByteMatrix({{0, 253, 510}, {1, 3, 255}}), (TByteMatrix{{0, 126, 255}, {0, 2, 128}}));
    EXPECT_TRUE(ScaleToByteMatrix({}).empty());
    // The first row decides the width, so the 1 in the second row is not converted.
    EXPECT_TRUE(ScaleToByteMatrix({{}, {1}}).empty());
    EXPECT_EQ(ScaleToByteMatrix({{300}}), TByteMatrix{{255}});
}

TEST(NumericToolsTest, BilinearSample) {
    // A 3 x 3 image of the plane 10 * (x + 3 y), which bilinear sampling reproduces exactly.
    const TByteVector pixels{0, 10, 20, 30, 40, 50, 60, 70, 80};
    struct Case {
        double x, y, expected;
    };
    // Inside the image the expected value is the plane itself: (0.25, 1) gives 10 * (0.25 + 3) =
    // 32.5, and with x and y swapped it would be 17.5. On the right and bottom edges there is no
    // further neighbour, so the sampler must not read one. The limits 0 and 2 are inside, and
    // anything beyond them gives the default.
    const Case cases[] = {
        {0, 0, 0},         {2, 2, 80},          // bottom-right corner reads only the last pixel
        {2, 0.5, 35},      {0.5, 2, 65},        // right and bottom edges
        {1.5, 0.5, 30},    {0.25, 1, 32.5},     // inside; x and y are not swapped
        {-0.001, 1, -7},   {2.001, 1, -7},      // outside: the default
        {1, -0.001, -7},   {1, 2.001, -7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BilinearSample(pixels.data(), 3, c.x, c.y, -7), c.expected) << c.x << ", " << c.y;
    const uint8_t one = 42;
    EXPECT_EQ(BilinearSample(&one, 1, 0, 0, -1), 42);
    // An image of size 0 has no valid position, so even (0, 0) gives the default and the pixel
    // isn't used.
    EXPECT_EQ(BilinearSample(&one, 0, 0, 0, -1), -1);
}

TEST(NumericToolsTest, BilinearSampleOfNotANumberGivesDefaultInsteadOfReadingAnywhere) {
    const TByteVector pixels{0, 10, 20, 30};
    // Each coordinate is tried alone, since a check on one doesn't protect the index computed from
    // the other.
    EXPECT_EQ(BilinearSample(pixels.data(), 2, NaN, 1, -7), -7);
    EXPECT_EQ(BilinearSample(pixels.data(), 2, 1, NaN, -7), -7);
}

TEST(NumericToolsTest, ScalerKeepsLastColumnMap) {
    TSingleMatrix m{{1, 5}, {3, 5}, {5, 5}};
    TScaler scaler;
    // Init scales the columns one by one in place, and the scaler keeps a single set of fields,
    // which later columns overwrite.
    scaler.Init(m, 0, 1);
    EXPECT_EQ(m, (TSingleMatrix{{0, 5}, {0.5f, 5}, {1, 5}}));  // a column without spread stays
    EXPECT_EQ(scaler.Factor, 0.25f);   // from the last column with spread
    EXPECT_EQ(scaler.DataMin, 5.0f);   // the last column's minimum
    EXPECT_EQ(scaler.Offset, 0.0f);
    TSingleMatrix other{{9, 13}};
    // Every column gets the one stored map: (9 - 5) * 0.25 + 0 = 1 and (13 - 5) * 0.25 = 2. The
    // factor stems from column 0 and the minimum from column 1.
    scaler.ScaleCol(other);
    EXPECT_EQ(other, (TSingleMatrix{{1, 2}}));

    TSingleMatrix empty;
    TScaler fresh;
    fresh.Init(empty, 2, 3);
    // The lower limit is stored even when there are no columns to scale.
    EXPECT_EQ(fresh.Offset, 2.0f);
}

TEST(NumericToolsTest, ColumnRoutinesRaiseOnShorterRowInsteadOfReadingPast) {
    EXPECT_THROW(ScaleToByteMatrix({{1, 2}, {3}}), Exception);
    TSingleMatrix ragged{{1, 2}, {3}};
    TScaler scaler;
    EXPECT_THROW(scaler.Init(ragged, 0, 1), Exception);
    // Column 0 is complete and could have been scaled; it is unchanged because the row lengths are
    // checked first.
    EXPECT_EQ(ragged, (TSingleMatrix{{1, 2}, {3}}));
}

}  // namespace
}  // namespace zentrel
