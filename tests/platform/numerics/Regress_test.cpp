/*
 * Fits small models with NLFit and checks the returned status together with the parameters. A
 * model gives y for a position and the parameters; its companion fills D with one derivative per
 * parameter. B carries the start values in and the fitted values out, and the two bound vectors
 * hold one entry per parameter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/numerics/Regress.h"

using namespace zentrel;

namespace {

// y = B0 + B1 x, the simplest model with a known least-squares answer.
double Line(double x, const TDoubleVector& B) { return B[0] + B[1] * x; }
// The line is linear in both parameters, so the derivatives are 1 and x and need neither y nor B.
void LineDeriv(double x, double, const TDoubleVector&, TDoubleVector& D) {
    D[0] = 1.0;
    D[1] = x;
}

// y = exp(B0 x): the derivative reuses the model value handed in as y.
double Growth(double x, const TDoubleVector& B) { return std::exp(B[0] * x); }
void GrowthDeriv(double x, double y, const TDoubleVector&, TDoubleVector& D) { D[0] = x * y; }

constexpr double inf = std::numeric_limits<double>::infinity();
// Two entries, one for each parameter of Line; the Growth tests pass bounds with one entry.
const TDoubleVector kFree{-inf, -inf};
const TDoubleVector kOpen{inf, inf};

}  // namespace

TEST(NLFit, FitsTheLeastSquaresLineAndConverges) {
    TDoubleVector B{0.0, 0.0};
    const auto status = NLFit(Line, LineDeriv, {0, 1, 2, 3}, {1, 3, 5, 8}, kFree, kOpen, 1000, 1e-9, B);
    EXPECT_EQ(status, TNLFitStatus::Converged);
    // The sums are x 6, y 17, xx 14 and xy 37, so the slope is (4 * 37 - 6 * 17) / (4 * 14 - 36) =
    // 2.3 and the offset (17 - 2.3 * 6) / 4 = 0.8.
    EXPECT_NEAR(B[0], 0.8, 1e-6);  // ordinary least squares of the four points
    EXPECT_NEAR(B[1], 2.3, 1e-6);
}

TEST(NLFit, TheDerivativeGetsTheModelValue) {
    TDoubleVector B{0.1};
    const TDoubleVector X{0, 0.5, 1, 1.5, 2};
    TDoubleVector Y;
    // The data lie exactly on the curve for 0.7, so the fit has to return that value.
    for (double x : X) Y.push_back(std::exp(0.7 * x));
    NLFit(Growth, GrowthDeriv, X, Y, {-inf}, {inf}, 1000, 1e-10, B);
    EXPECT_NEAR(B[0], 0.7, 1e-6);
}

TEST(NLFit, KeepsBoundsAndTakesTheLargestDoubleAsNone) {
    TDoubleVector B{0.0, 0.0};
    const double largest = std::numeric_limits<double>::max();
    NLFit(Line, LineDeriv, {0, 1, 2, 3}, {1, 3, 5, 8}, {-largest, 2.5}, {largest, largest}, 1000, 1e-9, B);
    EXPECT_DOUBLE_EQ(B[1], 2.5);  // the unbounded optimum 2.3 lies below the bound
    // With the slope held at 2.5 the best offset is the mean remainder, (17 - 15) / 4 = 0.5.
    EXPECT_NEAR(B[0], (17.0 - 2.5 * 6.0) / 4.0, 1e-6);
}

TEST(NLFit, StopsAtTheIterationCap) {
    TDoubleVector B{0.1};
    const TDoubleVector X{0, 0.5, 1, 1.5, 2};
    // These values are 4 to the power x, so the best parameter is ln 4, about 1.386, too far from
    // 0.1 for the single iteration allowed.
    const TDoubleVector Y{1, 2, 4, 8, 16};
    EXPECT_EQ(NLFit(Growth, GrowthDeriv, X, Y, {-inf}, {inf}, 1, 0.0, B), TNLFitStatus::IterationLimit);
    EXPECT_TRUE(std::isfinite(B[0]));
}

TEST(NLFit, NothingToFitLeavesTheStartValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        TDoubleVector X, Y, B, Lb, Ub;
    };
    const Case cases[] = {
        {"no points", {}, {}, {1, 2}, kFree, kOpen},
        {"a value that is not a number", {0, 1, 2}, {1, nan, 5}, {1, 2}, kFree, kOpen},
        {"an infinite position", {0, inf, 2}, {1, 3, 5}, {1, 2}, kFree, kOpen},
        {"a start that is not a number", {0, 1, 2}, {1, 3, 5}, {nan, 2}, kFree, kOpen},
        {"crossed bounds", {0, 1, 2}, {1, 3, 5}, {1, 2}, {3, 3}, {0, 0}},
    };
    for (const Case& c : cases) {
        TDoubleVector B = c.B;
        EXPECT_EQ(NLFit(Line, LineDeriv, c.X, c.Y, c.Lb, c.Ub, 1000, 1e-6, B), TNLFitStatus::Failed) << c.what;
        EXPECT_EQ(B.size(), c.B.size()) << c.what;
        // Only the second parameter is compared, because the first is not a number in one case and
        // would not equal itself.
        EXPECT_EQ(B[1], c.B[1]) << c.what;
    }
}

TEST(NLFit, AModelThatTurnsNotFiniteFails) {
    // At x = 2 the division gives infinity, while the points at 0 and 1 stay finite. The start
    // value must survive the failure.
    const auto blowUp = [](double x, const TDoubleVector& B) { return x > 1.0 ? B[0] / 0.0 : B[0]; };
    const auto deriv = [](double, double, const TDoubleVector&, TDoubleVector& D) { D[0] = 1.0; };
    TDoubleVector B{1.0};
    EXPECT_EQ(NLFit(blowUp, deriv, {0, 1, 2}, {1, 1, 1}, {-inf}, {inf}, 1000, 1e-6, B), TNLFitStatus::Failed);
    EXPECT_EQ(B[0], 1.0);
}

TEST(NLFit, ShortArraysRaise) {
    TDoubleVector B{0.0, 0.0};
    // Lengths that do not match raise an exception instead of returning Failed: first too few y
    // values, then too few lower and upper bounds.
    EXPECT_THROW(NLFit(Line, LineDeriv, {0, 1, 2}, {1, 3}, kFree, kOpen, 10, 1e-6, B), Exception);
    EXPECT_THROW(NLFit(Line, LineDeriv, {0, 1, 2}, {1, 3, 5}, {0}, kOpen, 10, 1e-6, B), Exception);
    EXPECT_THROW(NLFit(Line, LineDeriv, {0, 1, 2}, {1, 3, 5}, kFree, {0}, 10, 1e-6, B), Exception);
}
