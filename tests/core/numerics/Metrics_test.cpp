// Distances between vectors, the process-wide selector, and the signed
// distance of a point from a line.

#include "core/numerics/Metrics.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentrel {
namespace {

// One row of the table: a distance function held as a value, so that formulas sharing this
// signature run through the same loop.
struct DistanceCase {
    const char* name;
    TDistanceFunction distance;
    TDoubleVector a, b;
    double expected;
};

TEST(MetricsTest, DistanceTable) {
    // Divergence in bits of {0.5, 0.5} from {0.25, 0.75}: 0.5 - 0.2925, about 0.2075. {2, 2} and
    // {1, 3} have these same shares once divided by their sums, so the relative entropy case
    // expects the same number.
    const double kl = 0.5 * std::log2(2.0) + 0.5 * std::log2(2.0 / 3.0);
    // Some rows pin down a detail of a formula. Relative Euclidean divides the length of a - b by
    // that of a + b: |3 - 1| / |3 + 1| = 0.5. Cumulative sums the absolute gaps between running
    // sums: 1 + 1 + 0 = 2. The L1 form first scales both vectors to sum 1, so the 5 counts as 1.
    // Max cumulative with a shorter second vector stops at the common length: the gap is |1 - 3| =
    // 2, while going on to the full sum 6 would give 3.
    const DistanceCase cases[] = {
        {"Euclidean 3-4-5", EuclideanDistance, {0, 0}, {3, 4}, 5},
        {"Euclidean empty", EuclideanDistance, {}, {}, 0},
        {"Euclidean longer second", EuclideanDistance, {1}, {4, 100}, 3},
        {"relative Euclidean", RelativeEuclideanDistance, {1, 0}, {0, 1}, 1},
        {"relative Euclidean equal", RelativeEuclideanDistance, {2, 3}, {2, 3}, 0},
        {"relative Euclidean scaled", RelativeEuclideanDistance, {3}, {1}, 0.5},
        {"cumulative", CumulativeDistance, {1, 0, 0}, {0, 0, 1}, 2},
        {"cumulative first term", CumulativeDistance, {3}, {1}, 2},
        {"cumulative L1 opposite bins", CumulativeL1Distance, {1, 0}, {0, 1}, 1},
        {"cumulative L1 same shape", CumulativeL1Distance, {2, 2}, {1, 1}, 0},
        {"cumulative L1 empty", CumulativeL1Distance, {}, {1}, 0},
        {"cumulative L1 is earth mover's", CumulativeL1Distance, {1, 0, 0}, {0, 0, 5}, 2},
        {"max cumulative", MaxCumulativeDistance, {1, 2, 3}, {3, 2, 1}, 2},
        {"max cumulative shorter second", MaxCumulativeDistance, {1, 2, 3}, {3}, 2},
        {"Kolmogorov", KolmogorovDistance, {1, 0}, {0, 1}, 1},
        {"Kolmogorov scaled", KolmogorovDistance, {1, 1, 2}, {2, 2, 4}, 0},
        {"KL divergence", KLDivergence, {0.5, 0.5}, {0.25, 0.75}, kl},
        {"KL divergence skips zeros", KLDivergence, {0.5, 0.5, 0, 0.3}, {0.25, 0.75, 0.2, 0}, kl},
        {"relative entropy", RelativeEntropyDistance, {2, 2}, {1, 3}, kl},
    };
    for (const DistanceCase& c : cases) EXPECT_NEAR(c.distance(c.a, c.b), c.expected, 1e-12) << c.name;
}

TEST(MetricsTest, SelectorChoosesTheFormula) {
    // For these vectors the five formulas give different values, for instance 3 for Euclidean and
    // about 0.65 for its relative form, so a wrong choice shows up.
    const TDoubleVector a{1, 0, 3}, b{0, 2, 1};
    // Selectors 5 and 255 have no formula of their own and fall back to Euclidean.
    const std::pair<uint8_t, TDistanceFunction> choices[] = {
        {0, EuclideanDistance},  {1, RelativeEuclideanDistance}, {2, CumulativeL1Distance},
        {3, KolmogorovDistance}, {4, RelativeEntropyDistance},   {5, EuclideanDistance},
        {255, EuclideanDistance},
    };
    // The selector is shared by the whole process, so this also requires that no test run earlier
    // has left it changed.
    EXPECT_EQ(DistanceSelector.load(), 0);
    // The pointer is taken once, before the loop. The results can follow the selector only if
    // SelectedDistance reads it on each call.
    TDistanceFunction selected = SelectedDistance;
    for (auto [selector, distance] : choices) {
        DistanceSelector = selector;
        EXPECT_EQ(selected(a, b), distance(a, b)) << int(selector);
    }
    // Restores the default for whatever runs next in this process. The checks above don't end the
    // test when they fail, so this line is still reached.
    DistanceSelector = 0;
}

TEST(MetricsTest, ExactOppositesAreInfinitelyFarRelatively) {
    // a + b is {0, 0} while a - b is not, so the quotient is a nonzero length over zero.
    EXPECT_EQ(RelativeEuclideanDistance({1, -2}, {-1, 2}), std::numeric_limits<double>::infinity());
}

// Only the second vector is too short here. A longer one is accepted, as the distance table shows
// with {1} against {4, 100}. MaxCumulativeDistance is absent because it takes a shorter second
// vector.
TEST(MetricsTest, ShorterSecondVectorRaisesInsteadOfReadingPast) {
    EXPECT_THROW(EuclideanDistance({1, 2, 3}, {1, 2}), Exception);
    EXPECT_THROW(RelativeEuclideanDistance({1, 2}, {1}), Exception);
    EXPECT_THROW(CumulativeDistance({1, 2}, {}), Exception);
    EXPECT_THROW(CumulativeL1Distance({1, 2}, {1}), Exception);
    EXPECT_THROW(CumulativeDistanceS({1, 2}, {1}), Exception);
}

TEST(MetricsTest, CumulativeDistanceSInSingles) {
    EXPECT_EQ(CumulativeDistanceS({1, 2, 3}, {1, 2, 3}), 0.0f);
    EXPECT_EQ(CumulativeDistanceS({1, 0, 0}, {0, 0, 1}), 2.0f);
    // 1e8 + 1 is 1e8 in single precision: the running sums keep that rounding.
    EXPECT_EQ(CumulativeDistanceS({1e8f, 1, -1e8f}, {1e8f, 0, -1e8f}), 0.0f);
    // In doubles the running sums are 1e8, 1e8 + 1, 1 against 1e8, 1e8, 0, so the gaps 0, 1, 1 add
    // up to 2.
    EXPECT_EQ(CumulativeDistance({1e8, 1, -1e8}, {1e8, 0, -1e8}), 2.0);
}

TEST(MetricsTest, NormalizeL1) {
    TDoubleVector v{1, -3};
    // Works in place and divides by the sum of absolute values: |1| + |-3| = 4, and the signs
    // survive. A zero sum leaves the vector as it was.
    NormalizeL1(v);
    EXPECT_EQ(v, (TDoubleVector{0.25, -0.75}));
    TDoubleVector zeros{0, 0};
    NormalizeL1(zeros);
    EXPECT_EQ(zeros, (TDoubleVector{0, 0}));
    TDoubleVector empty;
    NormalizeL1(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(MetricsTest, SignedLineDistanceSign) {
    struct Case {
        const char* name;
        TPointF a, b, p;
        double expected;
    };
    // Distance of (1, 0) and (0, 1) from the line y = x.
    const double h = std::sqrt(0.5);
    // The sign is positive to the right of the direction from A to B, with y pointing up. When A
    // and B nearly coincide they define no direction, and the result is the unsigned distance to
    // the point. The last case proves this: (1000, 3) lies left of the direction A to B and would
    // otherwise give -3. There the points differ by 0.05, which counts as equal only relative to
    // their size of 1000.
    const Case cases[] = {
        {"right of the rising diagonal", {0, 0}, {2, 2}, {1, 0}, h},
        {"left of the rising diagonal", {0, 0}, {2, 2}, {0, 1}, -h},
        {"on the line", {0, 0}, {2, 2}, {5, 5}, 0},
        {"reversed direction flips the sign", {2, 2}, {0, 0}, {1, 0}, -h},
        {"below a horizontal line to the right", {0, 1}, {4, 1}, {2, -2}, 3},
        {"line off the origin", {1, 1}, {1, 5}, {4, 0}, 3},
        {"A equals B", {0, 0}, {0, 0}, {3, 4}, 5},
        {"A and B within tolerance", {0, 0}, {0.00005f, 0}, {0, -2}, 2},
        {"A and B within relative tolerance", {1000, 0}, {1000.05f, 0}, {1000, 3}, 3},
    };
    for (const Case& c : cases) EXPECT_NEAR(SignedLineDistance(c.a, c.b, c.p), c.expected, 1e-6) << c.name;
}

TEST(MetricsTest, BendOfSortedCurveIsRightOfChord) {
    // A sorted, convex curve lies below the chord from its first to its last
    // point: every inner point is on the positive side and the bend has the
    // largest distance.
    const float values[] = {0, 1, 1.5f, 1.8f, 5, 10};
    // The chord is y = 2x, so the distances at 1 to 4 are 1, 2.5, 4.2 and 3, each divided by the
    // square root of 5; the largest is at index 3.
    const TPointF a{0, values[0]}, b{5, values[5]};
    int best = -1;
    double largest = 0;
    // The end points are left out: they lie on the chord, and their distance of 0 would fail the
    // check for a positive value.
    for (int i = 1; i < 5; ++i) {
        const double d = SignedLineDistance(a, b, {float(i), values[i]});
        EXPECT_GT(d, 0) << i;
        if (d > largest) largest = d, best = i;
    }
    EXPECT_EQ(best, 3);
}

}  // namespace
}  // namespace zentrel
