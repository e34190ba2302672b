// Fitting Gaussian components: the model callbacks, the single-component fit,
// the two-component decomposition of a histogram, the band test and the
// normal densities.

#include "core/numerics/Gaussdecomposition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/numerics/Histogrm.h"
#include "core/numerics/NormalityTest.h"

namespace zentrel {
namespace {

// A component stores its width as C = sigma * sqrt(2), so that the bell is A * exp(-(x - B)^2 /
// C^2).
constexpr double Sqrt2 = 1.4142135623730951;

// The base degree is shared by the whole program and FitTwoGaussians leaves it at 0, so it is set
// to 3 on both sides of each test. Degree 3 means four base coefficients at the end of a parameter
// vector.
class GaussFitsTest : public ::testing::Test {
protected:
    void SetUp() override { SetBaseDegree(3); }
    void TearDown() override { SetBaseDegree(3); }
};

// Takes sigma and not C, so a fitted C has to be compared with sigma * sqrt(2).
double Bell(double x, double a, double mean, double sigma) {
    return a * std::exp(-(x - mean) * (x - mean) / (2 * sigma * sigma));
}

// 100 bins over [0, 100] holding two bells.
Thistogram TwoPeaks() {
    // The bins are 1 wide and centred on 0.5, 1.5 and so on, so no bin lies exactly on the peaks
    // at 25 and 75.
    Thistogram h(0.0f, 100.0f, 100);
    for (int32_t i = 0; i < h.Count(); ++i) {
        const double x = h.Xvalue[i];
        h.Yvalue[i] = Bell(x, 100, 25, 8) + Bell(x, 60, 75, 10);
    }
    h.GetStats();
    return h;
}

TEST_F(GaussFitsTest, EvalLeavesPointsBeyondTenWidthsAlone) {
    // With centre 0 and width 1 the points lie 0.5, 5, 10.5 and 11 widths away, two on either side
    // of the cut at ten.
    const TDoubleVector X = {0.5, 5, 10.5, -11};
    const TDoubleVector par = {2, 0, 1, 1, 0.5, 0, 0};  // one component, base 1 + 0.5 x
    // The outputs start at 99, so an entry that Eval skipped instead of setting would show up.
    TDoubleVector Yt(X.size(), 99);
    TDoubleMatrix dY(par.size(), TDoubleVector(X.size(), 99));
    TEval::Eval(X, Yt, dY, par);
    const double e = std::exp(-0.25);
    // At x = 0.5 the bell is 2 * exp(-0.25) and the base is 1 + 0.5 * 0.5 = 1.25. The rows of dY
    // follow as the derivatives by A, B and C: e, then 2 * 2 * 0.5 * e = 2e, then 2 * 2 * 0.25 * e
    // = e.
    EXPECT_DOUBLE_EQ(Yt[0], 2 * e + 1.25);
    EXPECT_DOUBLE_EQ(dY[0][0], e);
    EXPECT_DOUBLE_EQ(dY[1][0], 2 * e);
    EXPECT_DOUBLE_EQ(dY[2][0], e);
    EXPECT_GT(dY[0][1], 0.0) << "five widths off still counts";
    for (const size_t j : {2u, 3u}) {
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(dY[k][j], 0.0) << k << " " << j;
        EXPECT_DOUBLE_EQ(Yt[j], 1 + 0.5 * X[j]) << "the base only";
    }
    // The base rows hold the powers of x and are filled for far points too, since the cut concerns
    // the bell alone.
    for (size_t j = 0; j < X.size(); ++j) {
        EXPECT_EQ(dY[3][j], 1.0);
        EXPECT_EQ(dY[4][j], X[j]);
        EXPECT_DOUBLE_EQ(dY[6][j], X[j] * X[j] * X[j]);
    }

    TDoubleVector noBase(X.size(), 99);
    TDoubleMatrix dNoBase(7, TDoubleVector(X.size(), 99));
    // Without a base the vector is read as triples: two components, then a leftover 5 that fills
    // no triple. Its derivative row still has to be cleared from 99 to 0.
    TEval::EvalNoBase(X, noBase, dNoBase, {2, 0, 1, 1, 0, 1, 5});
    EXPECT_DOUBLE_EQ(noBase[0], 2 * e + std::exp(-0.25));
    EXPECT_EQ(noBase[2], 0.0);
    EXPECT_EQ(dNoBase[6], TDoubleVector(X.size(), 0.0)) << "the seventh value is no parameter";
}

TEST_F(GaussFitsTest, FitFindsTheBellInsideItsBand) {
    TDoubleVector X, Y;
    // The points run past the band on both sides, from 5 to 35 against 10 to 30.
    for (double x = 5; x <= 35; x += 0.5) {
        X.push_back(x);
        Y.push_back(Bell(x, 40, 21, 3));
    }
    TGaussPars p;
    p.Band = {10, 30};
    p.Fit(X, Y);
    EXPECT_NEAR(p.A, 40, 1e-6);
    EXPECT_NEAR(p.B, 21, 1e-6);
    EXPECT_NEAR(p.Sigma(), 3, 1e-6);
}

TEST_F(GaussFitsTest, FitWithoutPointsOrWithANarrowBand) {
    TGaussPars p;
    // Values from before the call must not survive a fit without points: A and B go to 0, and C to
    // sqrt(2), which is a sigma of 1.
    p.A = 5;
    p.B = 6;
    p.Fit({}, {});
    EXPECT_EQ(p.A, 0.0);
    EXPECT_EQ(p.B, 0.0);
    EXPECT_EQ(p.C, Sqrt2);

    // Points 10 apart and a band 0.4 wide: the width's lower bound (spacing)
    // lies above its upper one (twice a quarter of the band), so C stays at
    // its start.
    TGaussPars narrow;
    narrow.Band = {0, 0.4f};
    narrow.Fit({0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, {5, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    // The start value is a quarter of the band, 0.4 / 4 = 0.1. The tolerance leaves room for 0.4
    // held as a float.
    EXPECT_NEAR(narrow.C, 0.1, 1e-7);
}

TEST_F(GaussFitsTest, FitTwoGaussiansSeparatesTwoPeaks) {
    const TGaussList list = FitTwoGaussians(TwoPeaks());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_NEAR(list[0].B, 25, 0.01);
    EXPECT_NEAR(list[0].C, 8 * Sqrt2, 0.01);
    EXPECT_NEAR(list[0].A, 100, 0.1);
    EXPECT_NEAR(list[1].B, 75, 0.01);
    EXPECT_NEAR(list[1].C, 10 * Sqrt2, 0.01);
    EXPECT_NEAR(list[1].A, 60, 0.1);
    EXPECT_EQ(BaseDegree(), 0) << "left at 0 for the rest of the run";
    // Degree 0 leaves a single base coefficient.
    EXPECT_EQ(list.Base, TDoubleVector{0.0});
}

TEST_F(GaussFitsTest, FitTwoGaussiansOnAHistogramWithoutBinsGivesTwoItems) {
    // Two items come back even without data, so the count alone does not tell that two peaks were
    // found.
    EXPECT_EQ(FitTwoGaussians(Thistogram()).Count(), 2);
}

TEST_F(GaussFitsTest, ChiSqIsTheNormalityOfTheBand) {
    const Thistogram h = TwoPeaks();
    TGaussPars p;
    p.Band = {10, 40};
    double aMax = 0, aMean = 0;
    const double pw = p.ChiSq(h, aMax, aMean);
    // The peak at 25 falls between bin 24, centred on 24.5, and bin 25, centred on 25.5, so the
    // maximum is the higher of these two.
    EXPECT_DOUBLE_EQ(aMax, h.Yvalue[24] > h.Yvalue[25] ? h.Yvalue[24] : h.Yvalue[25]);
    EXPECT_DOUBLE_EQ(aMean, h.IntervalAverage(10, 40));
    const TDoubleVector sorted = h.GetSortedValues(10, 40);
    // The sample skips the first of the sorted values. The result is compared with ==, so ChiSq
    // has to hand exactly this sample to ShapiroWilk.
    const TDoubleVector sample(sorted.begin() + 1, sorted.end());
    double w = 0, expected = 0;
    int32_t fault = 0;
    ShapiroWilk(sample, static_cast<int32_t>(sample.size()), w, expected, fault);
    EXPECT_EQ(pw, expected);
    EXPECT_LT(pw, 1.0);

    // One bin is too little for the test, so the result is 1, yet the maximum and the mean are
    // still taken from that bin. A band beyond the histogram also gives 1 and resets the maximum
    // to 0.
    p.Band = {30.2f, 30.8f};  // the single bin centred on 30.5
    EXPECT_EQ(p.ChiSq(h, aMax, aMean), 1.0);
    EXPECT_EQ(aMax, h.Yvalue[30]);
    EXPECT_DOUBLE_EQ(aMean, 30.5);
    p.Band = {200, 300};
    EXPECT_EQ(p.ChiSq(h, aMax, aMean), 1.0);
    EXPECT_EQ(aMax, 0.0);
}

TEST_F(GaussFitsTest, Densities) {
    // Starting at -1 shows that the derivative is really written, also where it is 0.
    double d = -1;
    EXPECT_DOUBLE_EQ(GaussPdf(0, 0, 1, d), 0.39894228040143265);
    EXPECT_EQ(d, 0.0);
    EXPECT_DOUBLE_EQ(GaussLogPdf(0, 0, 1, d), -0.9189385332046728);
    EXPECT_EQ(d, 0.0);
    EXPECT_DOUBLE_EQ(GaussPdf(3, 1, 2, d), std::exp(-0.5) / (2 * std::sqrt(2 * M_PI)));
    // The derivative by x is -(x - m) / s^2 times the density, here -2 / 4 times it. For the
    // logarithm the factor stands alone, -0.5.
    EXPECT_DOUBLE_EQ(d, -2 * std::exp(-0.5) / (2 * std::sqrt(2 * M_PI)) / 4);
    EXPECT_DOUBLE_EQ(GaussLogPdf(3, 1, 2, d), -0.5 - std::log(2 * std::sqrt(2 * M_PI)));
    EXPECT_DOUBLE_EQ(d, -0.5);
    // The last argument is the variance, so 4 here matches the width 2 above.
    EXPECT_DOUBLE_EQ(GaussPdfVar(3, 1, 4), std::exp(-0.5) / std::sqrt(8 * M_PI));
    const struct {
        // A zero width away from the mean, a zero width at the mean (0 / 0) and a NaN argument:
        // density and derivative both have to be 0 and not NaN.
        double x, m, s;
    } failing[] = {{1, 0, 0}, {0, 0, 0}, {std::nan(""), 0, 1}};
    for (const auto& c : failing) {
        d = -1;
        EXPECT_EQ(GaussPdf(c.x, c.m, c.s, d), 0.0) << c.x << " " << c.s;
        EXPECT_EQ(d, 0.0);
        d = -1;
        EXPECT_EQ(GaussLogPdf(c.x, c.m, c.s, d), 0.0) << c.x << " " << c.s;
        EXPECT_EQ(d, 0.0);
        EXPECT_EQ(GaussPdfVar(c.x, c.m, c.s), 0.0) << c.x << " " << c.s;
    }
    EXPECT_EQ(GaussLogPdf(1, 0, -1, d), 0.0) << "the logarithm of a negative width";
    EXPECT_EQ(GaussPdfVar(1, 0, -1), 0.0) << "the root of a negative variance";
}

}  // namespace
}  // namespace zentrel
