/*
 * Checks small numeric helpers against values worked out by hand: angles and floored modulo, line
 * fits and distances, binning, polygon tests, centred rectangles and array builders. Most tests
 * put inputs and results in a local table and run it in one loop, with a label naming the failing
 * row. Edge inputs such as zero divisors, empty arrays and huge coordinates stand beside the
 * ordinary ones. The shuffle test differs: it seeds the process-wide random generator and judges
 * many draws by their frequencies, so its result depends on the order of the calls that draw from
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/numerics/NumericHelpers.h"
#include "platform/Random.h"

using namespace zentrel;

namespace {
constexpr double kPi = std::numbers::pi;
}

TEST(NumericHelpers, AnglesAndModulo) {
    // FloatMod uses the floor of the quotient, so the result takes the sign of the divisor: 7 / -3
    // has floor -3, and 7 - 9 = -2. A zero divisor gives 0. AngleDistance takes the shorter way
    // round and so stays within 0 to pi: 7 pi is three full turns plus pi. AddAngles brings
    // negative sums back into a single turn from 0.
    const struct {
        double value, expected;
        const char* what;
    } cases[] = {
        {AngleDistance(0.1, 2 * kPi - 0.1), 0.2, "AngleDistance(0.1, 2pi - 0.1)"},
        {AngleDistance(0, 7 * kPi), kPi, "AngleDistance(0, 7pi)"},
        {AngleDistance(3, 1), 2, "AngleDistance(3, 1)"},
        {AngleDistance(-kPi / 2, kPi / 2), kPi, "AngleDistance(-pi/2, pi/2)"},
        {AddAngles(3 * kPi / 2, kPi), kPi / 2, "AddAngles(3pi/2, pi)"},
        {AddAngles(-0.5, 0.25), 2 * kPi - 0.25, "AddAngles(-0.5, 0.25)"},
        {FloatMod(-1, 2 * kPi), 2 * kPi - 1, "FloatMod(-1, 2pi)"},
        {FloatMod(7, 3), 1, "FloatMod(7, 3)"},
        {FloatMod(7, -3), -2, "FloatMod(7, -3)"},
        {FloatMod(5, 0), 0, "FloatMod(5, 0)"},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-12) << c.what;
}

// The floor of x / y beyond the 32-bit range must not wrap.
TEST(NumericHelpers, FloatModOfLargeQuotientsRegression) {
    // The quotient's floor is 3333333333, above the 32-bit limit of 2147483647; the remainder is
    // 1e10 - 9999999999. For the negative value the floor is -3333333334, which leaves 2.
    EXPECT_EQ(FloatMod(1e10, 3), 1.0);
    EXPECT_EQ(FloatMod(-1e10, 3), 2.0);
    EXPECT_NEAR(AngleDistance(0, 1e4 * 2 * kPi + 0.5), 0.5, 1e-9);
}

TEST(NumericHelpers, PointLineDistance) {
    // The point comes first, then the two points that define the line.
    EXPECT_DOUBLE_EQ(PointLineDistance(0, 1, 0, 0, 2, 0), 1);
    // x = 5 lies beyond the second point at 2. The distance to the segment would be about 4.24.
    EXPECT_DOUBLE_EQ(PointLineDistance(5, -3, 0, 0, 2, 0), 3) << "the line is infinite";
    EXPECT_DOUBLE_EQ(PointLineDistance(3, 4, 0, 0, 0, 0), 5) << "coinciding points";
    EXPECT_NEAR(PointLineDistance(0, 0, 1, 0, 0, 1), std::sqrt(0.5), 1e-15);
}

TEST(NumericHelpers, LinearFitAndDotProduct) {
    double a = -1, b = -1;
    // The first output is the intercept and the second the slope: y = 1 + 2x.
    LinearFit({0, 1, 2, 3}, {1, 3, 5, 7}, a, b);
    EXPECT_NEAR(a, 1, 1e-12);
    EXPECT_NEAR(b, 2, 1e-12);
    // With means 2 and 3 the slope is (1 + 0 + 2) / 2 = 1.5, and the intercept 3 - 1.5 * 2 = 0.
    LinearFit({1, 2, 3}, {2, 2, 5}, a, b);
    EXPECT_NEAR(b, 1.5, 1e-12);
    EXPECT_NEAR(a, 0, 1e-12);
    // The positions 0, 1, 2 serve as x.
    LinearFitIndexed({4, 3, 2}, a, b);
    EXPECT_NEAR(a, 4, 1e-12);
    EXPECT_NEAR(b, -1, 1e-12);
    // With equal x values no slope is defined: it is set to 0 and the intercept to the mean of y.
    LinearFit({2, 2}, {1, 3}, a, b);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 2);
    LinearFit({}, {}, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // Only the common length counts: 4 + 10.
    EXPECT_EQ(DotProduct({1, 2, 3}, {4, 5}), 14);
    EXPECT_EQ(DotProduct({}, {4, 5}), 0);
    EXPECT_EQ(FloatMax(1.5f, 2.0), 2.0f);
    EXPECT_EQ(FloatMax(1.5f, 1.0), 1.5f);
}

TEST(NumericHelpers, BuffersAndBins) {
    const uint16_t buffer[] = {1, 2, 3, 4, 5, 6};
    // The width comes before the height, and the words fill the matrix row by row.
    EXPECT_EQ(WordBufferToMatrix(buffer, 3, 2), (TDoubleMatrix{{1, 2, 3}, {4, 5, 6}}));
    // Four by two needs 8 words and the buffer has 6; no partial matrix is returned.
    EXPECT_TRUE(WordBufferToMatrix(buffer, 4, 2).empty()) << "buffer too short";

    // An incomplete last bin keeps the sum of what it has, as 5 does in the first row. The freed
    // tail is filled with zeros, and a bin size of 0 or 1 changes nothing.
    const struct {
        TSingleVector values;
        int n;
        TSingleVector expected;
    } cases[] = {
        {{1, 2, 3, 4, 5}, 2, {3, 7, 5, 0, 0}},
        {{1, 2, 3, 4, 5, 6}, 3, {6, 15, 0, 0, 0, 0}},
        {{1, 2, 3}, 1, {1, 2, 3}},
        {{1, 2, 3}, 0, {1, 2, 3}},
        {{1, 2, 3}, 5, {6, 0, 0}},
        {{}, 2, {}},
    };
    for (const auto& c : cases) {
        TSingleVector values = c.values;
        // The return value is the unchanged length of the vector, not the number of bins.
        EXPECT_EQ(BinSumInPlace(values, c.n), static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(values, c.expected) << c.n;
    }
}

TEST(NumericHelpers, PointInPolygon) {
    const std::vector<TPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<TPoint> triangle{{0, 0}, {20, 0}, {0, 20}};
    // Points on the edges x = 0 and y = 0 of the square count as inside, those on x = 10 and y =
    // 10 as outside. The corner (10, 10) is inside all the same, so a corner can't be predicted
    // from its edges.
    const struct {
        const std::vector<TPoint>* polygon;
        TPoint p;
        bool inside;
    } cases[] = {
        {&square, {5, 5}, true},    {&square, {10, 5}, false}, {&square, {0, 5}, true},
        {&square, {10, 10}, true},  {&square, {5, 10}, false}, {&square, {5, 0}, true},
        {&square, {-1, 5}, false},  {&square, {11, 5}, false}, {&triangle, {9, 9}, true},
        {&triangle, {11, 10}, false}, {&triangle, {0, 20}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInPolygon(c.p, *c.polygon), c.inside) << c.p.X << "," << c.p.Y;
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));
    // The sides are 4e9 long, which exceeds a 32-bit integer already in a coordinate difference,
    // before any product.
    const std::vector<TPoint> huge{{-2000000000, -2000000000}, {2000000000, -2000000000},
                                   {2000000000, 2000000000}, {-2000000000, 2000000000}};
    EXPECT_TRUE(PointInPolygon({0, 0}, huge)) << "no integer overflow";
}

TEST(NumericHelpers, CenteredRect) {
    // Only the size of the first rectangle matters: 10 + (11 - 4) / 2 = 13 and 20 + (7 - 2) / 2 =
    // 22.
    EXPECT_EQ(CenteredRect(QRect(0, 0, 4, 2), QRect(10, 20, 11, 7)), QRect(13, 22, 4, 2));
    // (11 - 20) / 2 gives -4 and (7 - 10) / 2 gives -1; rounding down would give -5 and -2.
    EXPECT_EQ(CenteredRect(QRect(5, 5, 20, 10), QRect(0, 0, 11, 7)), QRect(-4, -1, 20, 10))
        << "a larger rectangle overhangs evenly, halves truncated toward zero";
}

TEST(NumericHelpers, ArrayBuilders) {
    // Both ends belong to the range; when they are reversed the result is empty.
    EXPECT_EQ(IntRange(3, 5), (TIntVector{3, 4, 5}));
    EXPECT_EQ(IntRange(-1, -1), (TIntVector{-1}));
    EXPECT_TRUE(IntRange(5, 3).empty());
    EXPECT_EQ(FilledIntArray(3, 7), (TIntVector{7, 7, 7}));
    EXPECT_TRUE(FilledIntArray(-2, 7).empty());
    EXPECT_EQ(FilledBoolArray(2, true), (TBoolVector{true, true}));
}

// Every value once, a different order for another seed, the same for the same
// seed, and every position equally likely (a biased swap shuffle fails this).
TEST(NumericHelpers, RandomPermutationIsAnUnbiasedShuffleRegression) {
    SetRandomSeed(11);
    TIntVector first = RandomPermutation(50);
    TIntVector sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, IntRange(0, 49));
    SetRandomSeed(11);
    EXPECT_EQ(RandomPermutation(50), first) << "draws from the process-wide generator";
    EXPECT_NE(RandomPermutation(50), first) << "no reseeding between calls";
    EXPECT_TRUE(RandomPermutation(0).empty());

    // For n = 3 the naive "swap each position with any position" shuffle gives
    // the identity with probability 4/27 instead of 1/6.
    constexpr int kRuns = 60000;
    // Indexed by position, then by the value found there.
    int counts[3][3] = {};
    int identity = 0;
    for (int run = 0; run < kRuns; ++run) {
        const TIntVector p = RandomPermutation(3);
        for (int i = 0; i < 3; ++i) ++counts[i][p[i]];
        identity += p == TIntVector{0, 1, 2};
    }
    // Each count has mean 20000 and standard deviation of about 115, so 600 allows for more than
    // five deviations.
    for (auto& row : counts)
        for (int count : row) EXPECT_NEAR(count, kRuns / 3.0, 600);
    // The expected count is 10000 with a deviation of about 91. The naive shuffle would give about
    // 8889, far outside the 450 allowed.
    EXPECT_NEAR(identity, kRuns / 6.0, 450);
}
