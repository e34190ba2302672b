#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/fits/GaussFit.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

TDoubleVector Samples(double A, double s, const TDoubleVector& X) {
    TDoubleVector Y;
    for (double x : X) Y.push_back(A * std::exp(-(x / s) * (x / s)));
    return Y;
}

}  // namespace

TEST(GaussFit, ModelAndDerivatives) {
    EXPECT_DOUBLE_EQ(TGauss::Gauss(0.0, {3, 2}), 3.0);
    EXPECT_DOUBLE_EQ(TGauss::Gauss(2.0, {3, 2}), 3.0 * std::exp(-1.0));
    EXPECT_DOUBLE_EQ(TGauss::Gauss(-2.0, {3, 2}), 3.0 * std::exp(-1.0));
    TDoubleVector D(2);
    TGauss::GaussDeriv(2.0, 123.0, {3, 2}, D);
    EXPECT_DOUBLE_EQ(D[0], std::exp(-1.0));
    EXPECT_DOUBLE_EQ(D[1], 2.0 * std::exp(-1.0) * 3.0 / 2.0);
    // The derivative by s against a central difference.
    const double h = 1e-6;
    TGauss::GaussDeriv(1.3, 0.0, {2.5, 0.8}, D);
    EXPECT_NEAR(D[1], (TGauss::Gauss(1.3, {2.5, 0.8 + h}) - TGauss::Gauss(1.3, {2.5, 0.8 - h})) / (2 * h), 1e-6);
}

TEST(GaussFit, ZeroWidthGivesZeroEverywhere) {
    for (double x : {-3.0, 0.0, 0.5, 7.0}) {
        EXPECT_EQ(TGauss::Gauss(x, {3, 0}), 0.0) << x;
        TDoubleVector D{9, 9};
        TGauss::GaussDeriv(x, 1.0, {3, 0}, D);
        EXPECT_EQ(D, (TDoubleVector{0, 0})) << x;
    }
}

TEST(GaussFit, RecoversHeightAndWidth) {
    const TDoubleVector X{0, 1, 2, 3, 4, 5};
    double A = 1.0, s = 1.0;
    EXPECT_TRUE(FitGauss(X, Samples(3, 2, X), A, s));
    EXPECT_NEAR(A, 3.0, 1e-6);
    EXPECT_NEAR(s, 2.0, 1e-6);
}

TEST(GaussFit, StaysInsideTheBounds) {
    // A falling line has its best bell at the largest width the data allow;
    // whatever the minimiser ends with, neither parameter goes negative.
    const TDoubleVector X{0, 1, 2, 3};
    double A = 1.0, s = 1.0;
    EXPECT_TRUE(FitGauss(X, {-1, -2, -3, -4}, A, s));
    EXPECT_GE(A, 0.0);
    EXPECT_GE(s, 0.0);
}

// The fit used to report success whatever it left behind; a fit that cannot
// give finite values now answers false and keeps the start values.
TEST(GaussFit, RegressionAFitWithoutFiniteValuesAnswersFalse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        TDoubleVector X, Y;
    } cases[] = {
        {"no points", {}, {}},
        {"a profile value that is not a number", {0, 1, 2}, {3, nan, 1}},
        {"an infinite profile value", {0, 1, 2}, {3, inf, 1}},
    };
    for (const auto& c : cases) {
        double A = 1.0, s = 1.0;
        EXPECT_FALSE(FitGauss(c.X, c.Y, A, s)) << c.what;
        EXPECT_EQ(A, 1.0) << c.what;
        EXPECT_EQ(s, 1.0) << c.what;
    }
}

TEST(GaussFit, ShorterProfileValuesRaise) {
    double A = 1.0, s = 1.0;
    EXPECT_THROW(FitGauss({0, 1, 2}, {1, 2}, A, s), Exception);
}
