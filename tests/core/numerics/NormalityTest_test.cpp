// The Shapiro-Wilk test and the normal distribution routines behind it,
// against exact values, the reference values of scipy.stats.shapiro and the
// normal distribution of Boost.Math.

#include "core/numerics/NormalityTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <random>

#include "platform/Exceptions.h"

namespace zentrel {
namespace {

// Collects the three output arguments of ShapiroWilk so that a test can use a call as an
// expression.
struct TSwResult {
    double W, PW;
    int32_t Fault;
};

TSwResult Swilk(const TDoubleVector& x, int32_t n) {
    // Start values that no expected result here uses, so an output the routine fails to write
    // makes a check fail instead of passing by chance.
    TSwResult r{-5, -5, -5};
    ShapiroWilk(x, n, r.W, r.PW, r.Fault);
    return r;
}

// Uses the whole vector; the overload above exists for tests in which N differs from the number of
// values.
TSwResult Swilk(const TDoubleVector& x) { return Swilk(x, static_cast<int32_t>(x.size())); }

// Two values are too few and give fault 1, equal values have no range and give fault 6. In both
// cases W and PW are still set, to 1.
TEST(NormalityTest, ShapiroWilkFaults) {
    const TSwResult two = Swilk({1, 2});
    EXPECT_EQ(two.Fault, 1);
    EXPECT_EQ(two.W, 1.0);
    EXPECT_EQ(two.PW, 1.0);
    const TSwResult equal = Swilk(TDoubleVector(10, 4.25));
    EXPECT_EQ(equal.Fault, 6);
    EXPECT_EQ(equal.W, 1.0);
    EXPECT_EQ(equal.PW, 1.0);
    // The trailing 0 would break the ascending order if it were read. W is that of {1, 2, 4}: (4 -
    // 1)^2 / 2 = 4.5 over the sum of squared deviations 14/3.
    EXPECT_NEAR(Swilk({1, 2, 4, 0}, 3).W, 0.9642857, 1e-7) << "only the first N values count";
}

TEST(NormalityTest, DescendingDataRaiseThePrecisionError) {
    // Both samples end above their first value, so the range is positive and passes; the step down
    // inside is what raises the error.
    for (const TDoubleVector& x : {TDoubleVector{1, 5, 4, 3, 2, 6}, TDoubleVector{1, 3, 2, 4}}) {
        try {
            Swilk(x);
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "[SWILKS] Problem in the precision test (XX- XI > SMALL)");
        }
    }
    // The range here is 1 - 5 = -4, so the call ends with a fault code before the order check that
    // would raise.
    EXPECT_EQ(Swilk({5, 4, 3, 2, 1}).Fault, 6)
        << "wholly descending: the range, last minus first, is negative and checked first";
    // Too large an N is an exception, not a fault code, since it would mean reading beyond the
    // vector.
    EXPECT_THROW(Swilk({1, 2, 3}, 4), Exception) << "N beyond the values";
}

TEST(NormalityTest, ThreeValuesHaveTheExactSignificance) {
    const TSwResult r = Swilk({1, 2, 4});
    EXPECT_EQ(r.Fault, 0);
    EXPECT_NEAR(r.W, 0.9642857, 1e-7);
    // The expected value is computed from the returned W, so this checks the formula for three
    // values apart from any rounding in W; the next line checks the number itself.
    EXPECT_NEAR(r.PW, 1.909859 * (std::asin(std::sqrt(r.W)) - 1.047198), 1e-15);
    EXPECT_NEAR(r.PW, 0.6369, 1e-4);
}

TEST(NormalityTest, MoreThan5000ValuesGiveFault2WithUsableResults) {
    // A fixed seed keeps the run repeatable, but standard libraries may turn the same generator
    // into different normal values. The checks below therefore use ranges, not exact results.
    std::mt19937 generator(16);
    std::normal_distribution<double> normal(10, 2);
    TDoubleVector x(6000);
    for (double& v : x) v = normal(generator);
    // ShapiroWilk expects ascending values and doesn't sort them itself; unsorted data would raise
    // the precision error.
    std::sort(x.begin(), x.end());
    const TSwResult r = Swilk(x);
    EXPECT_EQ(r.Fault, 2);
    EXPECT_GT(r.W, 0.99);
    EXPECT_LE(r.W, 1.0);
    EXPECT_GT(r.PW, 0.0);
    EXPECT_LE(r.PW, 1.0);
}

TEST(NormalityTest, SmallSamplesMatchScipy) {
    // W and PW of scipy.stats.shapiro (scipy 1.10.1) for the same samples.
    const struct {
        TDoubleVector x;
        double w, pw;
    } cases[] = {
        {{1, 2, 4}, 0.9642857313, 0.6368856430},
        {{2.1, 3.0, 3.3, 7.9}, 0.8029363155, 0.1075907275},
        {{148, 154, 158, 160, 161, 162, 166}, 0.9521778226, 0.7494742274},
        {{0.13, 0.41, 0.52, 0.77, 0.91, 1.02, 1.2, 1.45, 1.5, 2.3, 2.9, 4.8}, 0.8434567451,
         0.0305088572},
        {{0.0, 1.1, 1.7, 2.6, 2.6, 2.8, 3.1, 4.2, 5.5, 5.9, 8.5, 9.2, 9.3, 10.4, 13.8, 13.9, 15.7,
          16.0, 16.4, 17.3},
         0.9074813128, 0.0570788085},
    };
    // Sample sizes 3, 4, 7, 12 and 20, each already ascending. The last contains 2.6 twice, so
    // ties are allowed. The size labels a failing sample.
    for (const auto& c : cases) {
        const TSwResult r = Swilk(c.x);
        EXPECT_EQ(r.Fault, 0) << c.x.size();
        EXPECT_NEAR(r.W, c.w, 1e-6) << c.x.size();
        EXPECT_NEAR(r.PW, c.pw, 1e-6) << c.x.size();
    }
}

TEST(NormalityTest, NormalCDFAtItsEdges) {
    // Impossible start values show that all three outputs are written.
    double lower = -1, upper = -1, density = -1;
    NormalCDF(0, lower, upper, density);
    EXPECT_EQ(lower, 0.5);
    EXPECT_EQ(upper, 0.5);
    EXPECT_NEAR(density, 0.3989422804, 1e-10);
    // At 40 the density is about exp(-800), below the smallest double, so exact zeros are expected
    // instead of a tolerance.
    NormalCDF(40, lower, upper, density);
    EXPECT_EQ(lower, 1.0);
    EXPECT_EQ(upper, 0.0);
    EXPECT_EQ(density, 0.0);
    NormalCDF(-40, lower, upper, density);
    EXPECT_EQ(lower, 0.0);
    EXPECT_EQ(upper, 1.0);
    // With true the function returns the area above z, with false the area below.
    EXPECT_EQ(NormalTail(-40, true), 1.0);
    EXPECT_EQ(NormalTail(-40, false), 0.0);
}

TEST(NormalityTest, NormalCDFFollowsTheNormalDistributionOnBothSidesOfTheSwitch) {
    // The step is a power of two, so z is exact all the way and the loop does reach 0 and 12.
    for (double z = -12; z <= 12; z += 0.0625) {
        double lower = 0, upper = 0, density = 0;
        NormalCDF(z, lower, upper, density);
        // erfc gives the upper tail directly. Taking 1 minus the lower area would lose the digits
        // of tails as small as those near z = 12.
        const double exactUpper = std::erfc(z / std::sqrt(2.0)) / 2;
        // The absolute part of the tolerance governs small tails, the relative part matters where
        // the area is large.
        EXPECT_NEAR(upper, exactUpper, 1e-14 + 1e-12 * exactUpper) << z;
        EXPECT_NEAR(lower + upper, 1.0, 1e-15) << z;
        EXPECT_NEAR(density, std::exp(-z * z / 2) / std::sqrt(2 * M_PI), 1e-15) << z;
        EXPECT_EQ(NormalTail(z, true), upper);
        EXPECT_EQ(NormalTail(z, false), lower);
    }
}

TEST(NormalityTest, NormalQuantile) {
    int32_t fault = -1;
    EXPECT_NEAR(NormalQuantile(0.975, fault), 1.959964, 1e-6);
    EXPECT_EQ(fault, 0);
    // The limits 0 and 1 are themselves refused, since their quantiles are infinite. NaN needs its
    // own case because it compares false with both limits.
    for (const double p : {0.0, 1.0, -0.5, 2.0, std::nan("")}) {
        EXPECT_EQ(NormalQuantile(p, fault), 0.0) << p;
        EXPECT_EQ(fault, 1) << p;
    }
    const boost::math::normal normal;
    for (const double p : {1e-300, 1e-20, 1e-9, 0.001, 0.02, 0.075, 0.3, 0.5, 0.7, 0.925, 0.98,
                           0.999, 1 - 1e-9}) {
        const double exact = boost::math::quantile(normal, p);
        // The tolerance is absolute for quantiles up to 1 in size and relative beyond, where the
        // rounding error grows with the value.
        EXPECT_NEAR(NormalQuantile(p, fault), exact, 1e-13 * std::max(1.0, std::abs(exact))) << p;
    }
}

TEST(NormalityTest, PolyEvaluatesLowestPowerFirst) {
    const std::array<double, 4> c = {1, -2, 3, 0.5};
    // 1 - 2 * 2 + 3 * 4 + 0.5 * 8 = 13. The second argument is the number of coefficients used,
    // not the degree: 2 gives 1 - 4 = -3, and 0 gives an empty sum.
    EXPECT_EQ(Poly(c, 4, 2), 1 - 4 + 12 + 4);
    EXPECT_EQ(Poly(c, 2, 2), -3.0);
    EXPECT_EQ(Poly(c, 1, 2), 1.0);
    EXPECT_EQ(Poly(c, 0, 2), 0.0);
    EXPECT_THROW(Poly(c, 5, 2), Exception);
}

}  // namespace
}  // namespace zentrel
