// Analysis operations of the histogram on small histograms with known contents.

#include "core/numerics/Histogrm.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace zentrel {
namespace {

// The height of the standard normal density at its centre, about 0.3989; the expected tail values
// are built from it.
const double InvSqrt2Pi = 1.0 / std::sqrt(2.0 * M_PI);

// Bins of width (hi - lo) / n over [lo, hi] holding the given contents, with
// the totals refreshed from them.
Thistogram Filled(float lo, float hi, const TDoubleVector& y) {
    Thistogram h(lo, hi, static_cast<int32_t>(y.size()));
    h.Yvalue = y;
    // Assigning Yvalue leaves the totals as they were for the empty histogram, so this has to
    // follow it.
    h.GetStats();
    return h;
}

double SumOf(const TDoubleVector& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// The number of bins is 1024 whatever number of points is asked for, above or below it, and the
// contents are shares that add up to 1.
TEST(HistogrmProbabilityTest, ThousandAndTwentyFourBinsSummingToOne) {
    const struct {
        TDoubleMatrix m;
        int32_t maxpoints;
        double sum;
        const char* what;
    } cases[] = {
        {{{1, 2, 3}, {4, 5}}, 10, 1.0, "ragged rows, few points asked for"},
        {{{-3, 0.5, 7, 7, 7}}, 5000, 1.0, "more points asked for than bins"},
        {{{2, 2, 2}}, 0, 1.0, "no spread: everything in bin 0"},
        {{}, 64, 0.0, "empty matrix: nothing to normalise"},
    };
    for (const auto& c : cases) {
        const Thistogram h = Thistogram::CreateProbability(c.m, c.maxpoints, 0.5);
        EXPECT_EQ(h.Count(), 1024) << c.what;
        // The empty matrix has no count to divide by; its contents stay 0 and do not become NaN.
        EXPECT_NEAR(SumOf(h.Yvalue), c.sum, 1e-12) << c.what;
        // The derivative has one element per bin even when there are no values, so look-ups can
        // use the same index for both vectors.
        EXPECT_EQ(h.Derivative.size(), 1024u) << c.what;
    }
}

TEST(HistogrmProbabilityTest, LogarithmicFormKeepsEmptyBinsAtZero) {
    // The values span 0 to 3, so the smallest falls in bin 0 and the largest in bin 1023, each
    // with 1 of 4 values.
    const Thistogram h = Thistogram::CreateLogProbability({{0, 1, 1, 3}}, 10, 0);
    EXPECT_NEAR(h.Yvalue[0], std::log(0.25), 1e-12);
    // An empty bin holds 0 and not log(0), which would be minus infinity and would spoil
    // interpolation and derivatives around it.
    EXPECT_EQ(h.Yvalue[1], 0.0);
    EXPECT_NEAR(h.Yvalue[1023], std::log(0.25), 1e-12);
    // The derivative is the plain difference of the two neighbours, not divided by their distance
    // of two bins: here 0 - log(0.25) = 1.386.
    EXPECT_NEAR(h.Derivative[1], h.Yvalue[2] - h.Yvalue[0], 1e-12);
}

TEST(HistogrmProbabilityTest, TailsAreNormalDensitiesOfTheirWidth) {
    // Tails are taken at u = x * scale: above 0 for the density of [1, 3],
    // centres -9.5 .. -0.5 at scale 1 for the second histogram.
    Thistogram above = Thistogram::CreateProbability({{1, 2, 2, 3}}, 0, 0);
    Thistogram below = Filled(-10, 0, TDoubleVector(10, 1.0));
    // The exponent u^2 / (2 sigma^2) for u = 5 and sigma 2 is 25 / 8.
    const double e = std::exp(-25.0 / 8);
    const struct {
        // A reference, so the tail widths set in the loop go to the histograms above. Each row
        // sets both widths, so nothing carries over from the row before.
        Thistogram& h;
        // For the last row the density is e * InvSqrt2Pi / 2. Its derivative is that times -u /
        // sigma^2 = -5 / 4, and -1.25 alone is the derivative of the logarithm.
        double left, right, x, prob, deriv, logProb, logDeriv;
        const char* what;
    } cases[] = {
        {above, 0, 0, 0, 0, 0, 0, 0, "no tail width: 0"},
        {above, 1, 0, 0, InvSqrt2Pi, 0, std::log(InvSqrt2Pi), 0, "left, u = 0"},
        {above, 1, 0, 5, 0, 0, 0, 0, "right side has no width"},
        {below, 0, 2, 5, e * InvSqrt2Pi / 2, -5 * e * InvSqrt2Pi / 8,
         -25.0 / 8 - std::log(2 / InvSqrt2Pi), -1.25, "right, u = 5, sigma 2"},
    };
    for (const auto& c : cases) {
        Thistogram& h = c.h;
        h.LeftSigma = c.left;
        h.RightSigma = c.right;
        // Neither -1 is an expected result, so each call has to write both values, also where the
        // answer is 0.
        double prob = -1, deriv = -1;
        h.GetProbabilityAndDerivative(c.x, prob, deriv);
        EXPECT_NEAR(prob, c.prob, 1e-12) << c.what;
        EXPECT_NEAR(deriv, c.deriv, 1e-12) << c.what;
        // The single look-ups must agree exactly with the combined one, hence no tolerance.
        EXPECT_EQ(h.GetProbability(c.x), prob) << c.what;
        EXPECT_EQ(h.GetProbabilityDerivative(c.x), deriv) << c.what;
        // Where a side has no width the logarithmic form gives 0 as well, not the logarithm of a
        // zero density.
        EXPECT_NEAR(h.GetLogProbability(c.x), c.logProb, 1e-12) << c.what;
        EXPECT_NEAR(h.GetLogProbabilityDerivative(c.x), c.logDeriv, 1e-12) << c.what;
    }
}

TEST(HistogrmProbabilityTest, InteriorInterpolatesBetweenCentres) {
    Thistogram h = Filled(0, 10, {0, 1, 3, 6, 10, 15, 21, 28, 36, 45});
    h.FillDerivative();
    // An inner bin gets the difference of its neighbours, such as 6 - 1 = 5 for bin 2. The end
    // bins have only one neighbour and repeat the value next to them.
    EXPECT_EQ(h.Derivative, TDoubleVector({3, 3, 5, 7, 9, 11, 13, 15, 17, 17}));
    // Contents are interpolated, the derivative is not: it is that of the bin whose centre lies at
    // or below x. At 4.0, halfway between the centres of bins 3 and 4, the contents are (6 + 10) /
    // 2 = 8, but the derivative is the 7 of bin 3.
    const struct {
        double x, prob, deriv;
    } cases[] = {{0.75, 0.25, 3}, {2.5, 3, 5}, {4.0, 8, 7}, {9.25, 42.75, 17}};
    for (const auto& c : cases) {
        double prob = -1, deriv = -1;
        h.GetProbabilityAndDerivative(c.x, prob, deriv);
        EXPECT_DOUBLE_EQ(prob, c.prob) << c.x;
        EXPECT_DOUBLE_EQ(deriv, c.deriv) << c.x;
        // Inside the range this returns the stored contents without taking a logarithm; only the
        // tails differ between the two forms.
        h.GetLogProbabilityAndDerivative(c.x, prob, deriv);
        EXPECT_DOUBLE_EQ(prob, c.prob) << "the log form interpolates alike " << c.x;
    }
}

TEST(HistogrmProbabilityTest, RegressionLookUpNextToTheLastCentreUsesTheLastSegment) {
    Thistogram h = Filled(0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 20});
    h.FillDerivative();
    const double x = 9.5 - 1e-9;  // (x - 0.5) * scale rounds to 9.0 as a 32-bit float
    // Checks the premise of the test: the position rounds up to 9, the last bin, which has no
    // right neighbour to interpolate with.
    ASSERT_EQ(static_cast<float>((x - h.Xvalue[0]) * 1.0), 9.0f);
    double prob = -1, deriv = -1;
    h.GetProbabilityAndDerivative(x, prob, deriv);
    // Bins 8 and 9 are used with the full weight on bin 9, which gives its contents.
    EXPECT_DOUBLE_EQ(prob, 20.0);
    // The derivative comes from the lower bin of that segment: 20 - 7 = 13.
    EXPECT_DOUBLE_EQ(deriv, h.Derivative[8]);
}

TEST(HistogrmProbabilityTest, RegressionDerivativeOfFewerThanTwoBinsIsZero) {
    Thistogram single(TDoubleVector{3, 3}, 10);
    // Two equal values have no spread, so a single bin results although ten were asked for.
    ASSERT_EQ(single.Count(), 1);
    single.FillDerivative();
    EXPECT_EQ(single.Derivative, TDoubleVector({0}));
    Thistogram none;
    none.FillDerivative();
    EXPECT_TRUE(none.Derivative.empty());
    EXPECT_EQ(none.GetProbability(1.0), 0.0) << "no bins: nothing to look up";
    Thistogram two = Filled(0, 2, {1, 5});
    two.FillDerivative();
    // With two bins no bin has a neighbour on both sides, so there is no difference to copy to the
    // ends.
    EXPECT_EQ(two.Derivative, TDoubleVector({0, 0}));
}

TEST(HistogrmEqHistoTest, GroupsOfEqualCount) {
    TSingleVector distinct(100);
    std::iota(distinct.begin(), distinct.end(), 0.0f);
    // Starts with four bins over 0 to 1, so the checks show that the bins are replaced while the
    // range fields are kept.
    Thistogram h(0.0f, 1.0f, 4);
    h.CreateEqHisto(distinct, -1, 10);
    ASSERT_EQ(h.Count(), 10);
    for (int32_t j = 0; j < 10; ++j) {
        // Bin j holds the ten values 10 j to 10 j + 9 and stands at their mean.
        EXPECT_NEAR(h.Xvalue[j], 10 * j + 4.5, 1e-4) << j;
        EXPECT_NEAR(h.Yvalue[j], 10.0, 1e-4) << j;
    }
    EXPECT_EQ(h.MinXValue(), 0.0) << "the range fields stay";
    EXPECT_EQ(h.MaxXValue(), 1.0);

    TSingleVector runs(12, 1.0f);
    for (float x = 2; x <= 9; ++x) runs.push_back(x);
    runs.push_back(1000.0f);  // beyond size
    // Only the first 20 values count, so the aim is 20 / 4 = 5 values a bin. The twelve equal ones
    // exceed that but cannot be divided, which leaves 2..6 (mean 4) and 7..9 (mean 8).
    h.CreateEqHisto(runs, 20, 4);
    ASSERT_EQ(h.Count(), 3) << "12 equal values stay together, then 5 and 3";
    EXPECT_NEAR(h.Xvalue[0], 1.0, 1e-5);
    EXPECT_NEAR(h.Xvalue[1], 4.0, 1e-5);
    EXPECT_NEAR(h.Xvalue[2], 8.0, 1e-5);
    // The height is the count divided by the width of the group: 12 / 1, 5 / 3 and 3 / 2. The
    // scale then makes the heights add up to the 20 values used.
    const double scale = 20.0 / (12 + 5.0 / 3 + 1.5);  // widths 1, 3 and 2 scaled units
    EXPECT_NEAR(h.Yvalue[0], 12 * scale, 1e-4);
    EXPECT_NEAR(h.Yvalue[1], 5.0 / 3 * scale, 1e-4);
    EXPECT_NEAR(h.Yvalue[2], 1.5 * scale, 1e-4);
}

TEST(HistogrmEqHistoTest, FewValuesPerBinGiveTheRegularHistogram) {
    // Fifteen values for ten bins are too few for groups of equal count, so the result must equal
    // that of the plain histogram.
    const TSingleVector values = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987};
    Thistogram h;
    h.CreateEqHisto(values, -1, 10);
    const TSimplehistogram plain(values, 10);
    EXPECT_EQ(h.Xvalue, plain.Xvalue);
    EXPECT_EQ(h.Yvalue, plain.Yvalue);
    EXPECT_EQ(h.Total, 0) << "the totals of the object are not touched";
}

TEST(HistogrmEqHistoTest, RegressionValuesWithoutSpreadKeepTheirValue) {
    // Zero and a negative value are included because the single bin must stand at the value
    // itself, whatever its sign.
    for (float value : {5.0f, 0.0f, -3.0f}) {
        Thistogram h;
        h.CreateEqHisto(TSingleVector(30, value), -1, 10);
        ASSERT_EQ(h.Count(), 1) << value;
        EXPECT_EQ(h.Xvalue[0], value);
        EXPECT_EQ(h.Yvalue[0], 30.0);
    }
}

TEST(HistogrmTest, PercentileOfTheContents) {
    const Thistogram h = Filled(0, 4, {0, 2, 2, 0});
    int32_t index = -1;
    // The contents of a bin count as spread evenly across it. Half of 4 is reached at the upper
    // edge of bin 1, position 1.5, which is 2.0 on the axis; a quarter is reached at the centre of
    // bin 1, 1.5.
    EXPECT_FLOAT_EQ(h.Percentile(0.5f, &index), 2.0f);
    EXPECT_EQ(index, 2) << "position 1.5 rounds to even";
    EXPECT_FLOAT_EQ(h.Percentile(0.25f), 1.5f);
}

TEST(HistogrmTest, GuessThresholdWalksToTheValleyAndPushesIntoTheUpperPopulation) {
    // In the first row bins 5..9 hold 11, of which 2.5 % is 0.275. That is reached at position 1.5
    // + 0.275 / 3 = 1.592 counted from bin 5, so the result is 5.5 + 1.592 + 0.5 = 7.592.
    const struct {
        TDoubleVector y;
        float result;
        const char* what;
    } cases[] = {
        {{0, 8, 10, 8, 1, 0, 0, 3, 5, 3}, 5.5f + (2.5f - 2.725f / 3) + 0.5f,
         "valley at bin 5, then the 2.5 % point of bins 5..9"},
        {{30, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.5f, "median in the first bin: no step"},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 30}, 9.5f, "median in the last bin: no step"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Filled(0, 10, c.y).GuessThreshold(), c.result, 1e-5) << c.what;
}

TEST(HistogrmTest, RegressionMedianBeyondTheLastBinIsKeptInside) {
    // Contents summing to 0 put the median position at 5.5, which rounds to 6.
    const Thistogram h = Filled(0, 6, {-1, 0, 0, 0, 0, 1});
    int32_t index = 0;
    h.Percentile(0.5f, &index);
    // Makes sure that the case still occurs: the bins end at 5, so 6 is one past the last.
    ASSERT_EQ(index, 6);
    EXPECT_FLOAT_EQ(h.GuessThreshold(), 5.5f);
    // Without bins there is no centre to return, and the answer is 0.
    EXPECT_EQ(Thistogram().GuessThreshold(), 0.0f);
}

TEST(HistogrmTest, TwoGaussiansAndTheStainIndex) {
    TDoubleVector y(100);
    for (size_t i = 0; i < y.size(); ++i) {
        // The curves are built on the bin centres here, not on indices, so the fit must return 30
        // and 70 without the half bin.
        const double x = i + 0.5;
        y[i] = 100 * std::exp(-std::pow((x - 30) / 8, 2) / 2) +
               40 * std::exp(-std::pow((x - 70) / 10, 2) / 2);
    }
    const Thistogram h = Filled(0, 100, y);
    double nm = 0, ns = 0, na = 0, pm = 0, ps = 0, pa = 0;
    ASSERT_TRUE(h.FitTwoGauss(nm, ns, na, pm, ps, pa));
    EXPECT_NEAR(nm, 30, 0.05);
    EXPECT_NEAR(ns, 8, 0.05);
    EXPECT_NEAR(na, 100, 0.5);
    EXPECT_NEAR(pm, 70, 0.05);
    EXPECT_NEAR(ps, 10, 0.05);
    EXPECT_NEAR(pa, 40, 0.5);
    // Distance of the means over twice the lower width: (70 - 30) / (2 * 8) = 2.5.
    EXPECT_NEAR(h.FitStainIndex(nm, ns, pm, ps), 40.0 / 16, 0.01);
}

TEST(HistogrmTest, StainIndexIsZeroForALowerComponentWithoutWidth) {
    // One bin: the fit's widths are bounded by the range of the centres, 0.
    const Thistogram h(TDoubleVector{4, 4, 4}, 10);
    ASSERT_EQ(h.Count(), 1);
    double nm = 1, ns = 1, pm = 1, ps = 1;
    // The lower width is the divisor of the index, so a width of 0 has to be caught and gives 0
    // instead of infinity or NaN.
    EXPECT_EQ(h.FitStainIndex(nm, ns, pm, ps), 0.0);
    EXPECT_EQ(ns, 0.0);
}

TEST(HistogrmTest, KMeansAndSmoothWorkOnTheContents) {
    Thistogram h = Filled(0, 13, {0, 2, 4, 2, 0, 0, 0, 0, 0, 2, 4, 2, 0});
    const TMeanStddevVector k = h.KMeans(2, true);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_NEAR(k[1].Mean, 8.6, 1e-12) << "bin indices, not values";

    TDoubleVector spike(21, 0.0);
    // The spike is in the middle, so the smoothing window of five bins to each side stays inside
    // the histogram and the sum can be checked as well.
    spike[10] = 1;
    h = Filled(0, 21, spike);
    h.Smooth();
    // The middle weight 1 divided by the sum of all eleven, about 2.50663.
    EXPECT_NEAR(h.Yvalue[10], 0.398943, 1e-6) << "sigma 1 over 11 weights";
    EXPECT_NEAR(SumOf(h.Yvalue), 1.0, 1e-12);
}

TEST(HistogrmPutInRectTest, CurveIntoARectangle) {
    // 100 columns and 50 rows, with the bottom row at 59, so a full column rises by 49 rows to row
    // 10.
    const TRect rect{0, 10, 100, 60};
    const TIntVector rows = Thistogram::PutInRect(rect, TDoubleVector(1000, 1.0), 0.0);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[50], 60 - 50) << "full windows of 11 give the largest column";
    // Column 0 averages elements 0..5 over 11: 6/11 of the height of 49 rows.
    EXPECT_EQ(rows[0], 60 - 1 - 27);
    // The window of the last column also reaches past the end of the curve and holds six elements,
    // so both ends drop alike.
    EXPECT_EQ(rows[99], 60 - 1 - 27);
    EXPECT_EQ(Thistogram::PutInRect({100, 60, 0, 10}, TDoubleVector(1000, 1.0), 0.0), rows)
        << "corners in any order";
    EXPECT_EQ(Thistogram::PutInRect(rect, TDoubleVector(1000, 1.0), 2.0)[50], 60 - 1 - 25)
        << "given maximum: 1 of 2 is 24.5 rows, 34.5 rounded to even";
    // Without the third argument the scale is the maximum of the curve itself; 0, as used above,
    // scales to the largest column instead. For a constant curve the two agree in the middle.
    EXPECT_EQ(Thistogram::PutInRect(rect, TDoubleVector(1000, 1.0))[50], 10)
        << "maximum of the curve";
    // A maximum of 0 gives no scale, so the curve lies on the bottom row.
    EXPECT_EQ(Thistogram::PutInRect(rect, TDoubleVector(1000, 0.0))[50], 59) << "all zero";

    // One column, one row and no width at all: none of them has room for a curve, and the result
    // is empty.
    const TRect empties[] = {{0, 0, 1, 50}, {0, 0, 100, 1}, {5, 5, 5, 50}};
    for (const TRect& r : empties)
        EXPECT_TRUE(Thistogram::PutInRect(r, TDoubleVector(10, 1.0), 0.0).empty());
    EXPECT_TRUE(Thistogram::PutInRect(rect, TDoubleVector(1, 1.0), 0.0).empty());

    const Thistogram h = Filled(0, 4, {0, 1, 2, 4});
    // Averages of three neighbours, with 0 beyond the ends, are 1/3, 1, 7/3 and 2. On a scale of 4
    // rows for the maximum 4 they lie at 3.67, 3, 1.67 and 2, rounded to 4, 3, 2 and 2.
    EXPECT_EQ(h.PutInRect(TRect{0, 0, 4, 5}), TIntVector({4, 3, 2, 2}));
}

// Histograms of 5 to 8 bins with contents of every kind through every
// operation: nothing may read outside the bins (the fuzz build runs this
// with the address and undefined-behaviour sanitizers too).
TEST(HistogrmTest, ShortHistogramsThroughEveryOperation) {
    const TDoubleVector patterns[] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 1}, {0, 5, 1, 5, 0, 2, 7, 0},
        {-1, 2, -3, 4, -5, 6, -7, 8}, {3, 3, 3, 3, 3, 3, 3, 3}, {9, 1, 9, 1, 9, 1, 9, 1}};
    for (int32_t n = 5; n <= 8; ++n) {
        for (const TDoubleVector& p : patterns) {
            Thistogram h = Filled(0, static_cast<float>(n), TDoubleVector(p.begin(), p.begin() + n));
            // Several patterns add up to 0 or less. The searches would return at once without a
            // total, so it is raised to 1 to make them go through the bins.
            h.Total = std::max(h.Total, 1);
            h.FillDerivative();
            // Steps of a quarter bin from one below the range to one above it meet both tails, the
            // edges and the centres.
            for (double x = -1; x <= n + 1; x += 0.25) {
                h.GetProbability(x);
                h.GetLogProbabilityDerivative(x);
            }
            h.Percentile(0.5f);
            h.GuessThreshold();
            double a = 0, b = 0, c = 0, d = 0, e = 0;
            bool flag = false;
            h.FitStainIndex(a, b, c, d);
            // Contents that cannot be divided into clusters may be refused with this exception;
            // another kind still fails the test.
            try {
                h.KMeans(2, true);
            } catch (const EArgumentException&) {
            }
            h.PutInRect(TRect{0, 0, 3, 3});
            h.FindPosNegPeaks(a, b, c, d, flag, 0);
            h.FindPosNegPeaksEM(a, b, c, d, e, flag, 50);
            h.FindPosNegPeaksSmooth(a, b, c, d);
            // Smoothing changes the contents and the next call replaces the bins, so both come
            // after the operations that should see the pattern as given.
            h.Smooth();
            h.CreateEqHisto(TSingleVector(p.begin(), p.end()), -1, n);
        }
    }
}

}  // namespace
}  // namespace zentrel
