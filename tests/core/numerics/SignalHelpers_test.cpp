// Peaks, moving averages, Gaussian smoothing, outer product and the Single sort.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/numerics/SignalHelpers.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

void ExpectNear(const TDoubleVector& actual, const TDoubleVector& expected, double tol,
                const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << what << " [" << i << "]";
}

}  // namespace

TEST(SignalHelpers, FindPeaksTable) {
    const struct {
        TDoubleVector y;
        std::vector<std::array<int, 3>> peaks;  // n1, n2, n3
        const char* what;
    } cases[] = {
        // Walking right from 1 the signal rises first after index 3 (2 and 3 are
        // equal); walking left from 4 the plateau 2..3 is crossed to index 2.
        {{0, 2, 1, 1, 3, 0}, {{0, 1, 3}, {2, 4, 5}}, "two peaks with a plateau between"},
        {{1, 3, 3, 1}, {}, "flat top is no peak"},
        {{0, 1}, {}, "shorter than 3"},
        {{}, {}, "empty"},
        {{5, 1, 5}, {}, "valley only"},
        {{0, 1, 0}, {{0, 1, 2}}, "single peak, valleys at the ends"},
        {{2, 1, 3, 1, 2}, {{1, 2, 3}}, "valleys before the ends"},
    };
    for (const auto& c : cases) {
        const TTripletVector peaks = FindPeaks(c.y);
        ASSERT_EQ(peaks.size(), c.peaks.size()) << c.what;
        for (size_t k = 0; k < peaks.size(); ++k) {
            EXPECT_EQ(peaks[k].n1, c.peaks[k][0]) << c.what;
            EXPECT_EQ(peaks[k].n2, c.peaks[k][1]) << c.what;
            EXPECT_EQ(peaks[k].n3, c.peaks[k][2]) << c.what;
            EXPECT_EQ(peaks[k].v1, 0.0);
            EXPECT_EQ(peaks[k].v2, 0.0);
            EXPECT_EQ(peaks[k].v3, 0.0);
        }
    }
}

TEST(SignalHelpers, MovingAverageTable) {
    const struct {
        TDoubleVector y;
        int w, passes;
        TDoubleVector expected;
    } cases[] = {
        {{0, 0, 9, 0, 0}, 1, 1, {0, 3, 3, 3, 0}},
        {{0, 0, 9, 0, 0}, 1, 2, {1.5, 2, 3, 2, 1.5}},
        {{0, 0, 9, 0, 0}, 1, 0, {0, 3, 3, 3, 0}},  // fewer than one pass is one pass
        {{1, 2, 3}, 0, 3, {1, 2, 3}},
        {{1, 2, 3}, -4, 1, {1, 2, 3}},
        {{1, 2, 3, 6}, 100, 1, {3, 3, 3, 3}},  // window wider than the signal
        {{}, 2, 2, {}},
    };
    for (const auto& c : cases)
        ExpectNear(MovingAverage(c.y, c.w, c.passes), c.expected, 1e-12,
                   "w " + std::to_string(c.w) + " passes " + std::to_string(c.passes));
    TDoubleVector y{0, 0, 9, 0, 0};
    MovingAverageInPlace(y, 1);
    ExpectNear(y, {0, 3, 3, 3, 0}, 1e-12, "in place");
}

// The weights are exp(-(j/sigma)^2/2) over j = -a..a, a = Round(5 sigma): a
// unit impulse in a long signal shows them, normalised.
TEST(SignalHelpers, GaussianSmoothKernelWidth) {
    for (const auto& [sigma, a] : {std::pair{1.0, 5}, {0.5, 2}, {0.7, 4}, {2.0, 10}}) {
        TDoubleVector y(61, 0.0);
        y[30] = 1.0;
        const TDoubleVector s = GaussianSmooth(y, sigma);
        int nonzero = 0;
        double sum = 0.0;
        for (double v : s) {
            nonzero += v != 0.0;
            sum += v;
        }
        EXPECT_EQ(nonzero, 2 * a + 1) << "sigma " << sigma;
        EXPECT_NEAR(sum, 1.0, 1e-12);
        EXPECT_NEAR(s[31] / s[30], std::exp(-0.5 / (sigma * sigma)), 1e-12);
    }
}

TEST(SignalHelpers, GaussianSmoothMirrorsTheEnds) {
    // Mirrored without repeating the end: [1, 0, 0, ...] reflects to
    // [..., 0, 0, 1, 0, 0, ...] around index 0, so out[0] is the centre weight
    // and out[1] its neighbour.
    TDoubleVector y(20, 0.0);
    y[0] = 1.0;
    const TDoubleVector s = GaussianSmooth(y, 1.0);
    double z = 0.0;
    for (int j = -5; j <= 5; ++j) z += std::exp(-j * j / 2.0);
    EXPECT_NEAR(s[0], 1.0 / z, 1e-15);
    EXPECT_NEAR(s[1], std::exp(-0.5) / z, 1e-15);
    EXPECT_NEAR(s[5], std::exp(-12.5) / z, 1e-15);
    EXPECT_EQ(s[6], 0.0);
}

TEST(SignalHelpers, GaussianSmoothConstantAndCopies) {
    for (int n = 1; n <= 12; ++n)
        for (double sigma : {0.3, 0.5, 1.0, 2.5, 7.0}) {
            const TDoubleVector s = GaussianSmooth(TDoubleVector(n, 4.25), sigma);
            ExpectNear(s, TDoubleVector(n, 4.25), 1e-12,
                       "n " + std::to_string(n) + " sigma " + std::to_string(sigma));
        }
    const TDoubleVector y{1, 5, 2};
    for (double sigma : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(GaussianSmooth(y, sigma), y);
    EXPECT_TRUE(GaussianSmooth({}, 1.0).empty());
    // 0.05 rounds to a = 0: one weight.
    EXPECT_EQ(GaussianSmooth(y, 0.05), y);
    EXPECT_THROW(GaussianSmooth(y, 1e12), Exception);
}

// A five-bin histogram smoothed with sigma 1 used to read outside the signal:
// the mirror now folds back and forth over the signal as often as needed.
TEST(SignalHelpers, GaussianSmoothOfShortSignalsRegression) {
    // Two elements: the mirror alternates 0, 1, 0, 1 ..., so out[0] collects
    // the weights of the odd offsets.
    const TDoubleVector s = GaussianSmooth({0.0, 1.0}, 1.0);
    double z = 0.0, odd = 0.0;
    for (int j = -5; j <= 5; ++j) {
        z += std::exp(-j * j / 2.0);
        if (j % 2 != 0) odd += std::exp(-j * j / 2.0);
    }
    ExpectNear(s, {odd / z, 1.0 - odd / z}, 1e-15, "two elements");
    // Symmetric short signals stay symmetric, and the mean stays inside the range.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    for (int n = 1; n <= 12; ++n) {
        TDoubleVector y(n);
        for (int i = 0; i <= (n - 1) / 2; ++i) y[i] = y[n - 1 - i] = value(gen);
        for (double sigma : {1.0, 3.0, 10.0}) {
            const TDoubleVector s = GaussianSmooth(y, sigma);
            ASSERT_EQ(s.size(), y.size());
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(s[i], s[n - 1 - i], 1e-9) << n << " " << sigma;
                EXPECT_GE(s[i], *std::min_element(y.begin(), y.end()) - 1e-9);
                EXPECT_LE(s[i], *std::max_element(y.begin(), y.end()) + 1e-9);
            }
        }
    }
}

TEST(SignalHelpers, OuterProduct) {
    EXPECT_EQ(OuterProduct({1, 2}, {3, 4, 5}), (TDoubleMatrix{{3, 4, 5}, {6, 8, 10}}));
    EXPECT_TRUE(OuterProduct({}, {1}).empty());
    EXPECT_EQ(OuterProduct({2}, {}), (TDoubleMatrix{{}}));
}

TEST(SignalHelpers, QuickSortSinglesTable) {
    const struct {
        TSingleVector a;
        int lo, hi;
        TSingleVector expected;
    } cases[] = {
        {{3, 1, 2, 1}, 0, 3, {1, 1, 2, 3}},
        {{5, 4, 3, 2, 1}, 1, 3, {5, 2, 3, 4, 1}},  // only the range
        {{2}, 0, 0, {2}},
        {{}, 0, -1, {}},  // the whole of an empty vector
        {{-0.5f, 7, 7, -3, 0, 1e30f, -1e30f}, 0, 6, {-1e30f, -3, -0.5f, 0, 7, 7, 1e30f}},
    };
    for (auto c : cases) {
        QuickSortSingles(c.a, c.lo, c.hi);
        EXPECT_EQ(c.a, c.expected);
    }
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> value(-50, 50);
    for (int n : {2, 3, 10, 257, 1000}) {
        TSingleVector a(n);
        for (float& v : a) v = static_cast<float>(value(gen));
        TSingleVector sorted = a;
        std::sort(sorted.begin(), sorted.end());
        QuickSortSingles(a, 0, n - 1);
        EXPECT_EQ(a, sorted) << n;
    }
}

TEST(SignalHelpers, QuickSortSinglesRefusesRangesOutsideTheVector) {
    TSingleVector a{3, 1, 2};
    EXPECT_THROW(QuickSortSingles(a, 0, 3), Exception);
    EXPECT_THROW(QuickSortSingles(a, -1, 2), Exception);
    EXPECT_EQ(a, (TSingleVector{3, 1, 2}));
}

TEST(SignalHelpers, ByteHistogramHoldsEveryGreyLevel) {
    TByteHistogram h{};
    EXPECT_EQ(h.size(), 256u);
    EXPECT_EQ(std::count(h.begin(), h.end(), 0), 256);
}
