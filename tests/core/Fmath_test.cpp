// The elementary functions of the numerical routines: saturating powers of
// ten, the principal Lambert W branch and the inverse hyperbolic sine.

#include "platform/numerics/Fmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zentrel {
namespace {

TEST(FmathTest, Exp10SaturatesInsteadOfOverflowing) {
    EXPECT_NEAR(Exp10(2.0), 100.0, 1e-12);
    EXPECT_NEAR(Exp10(-1.5), std::pow(10.0, -1.5), 1e-15);
    EXPECT_EQ(Exp10(-400.0), 0.0);
    EXPECT_EQ(Exp10(400.0), MaxNum);
    // Just inside the limits the exponential itself is taken.
    EXPECT_GT(Exp10(MinLog / std::numbers::ln10 + 1e-9), 0.0);
    EXPECT_TRUE(std::isfinite(Exp10(MaxLog / std::numbers::ln10 - 1e-9)));
}

TEST(FmathTest, LambertW0PrincipalBranch) {
    EXPECT_EQ(LambertW0(0.0), 0.0);
    EXPECT_NEAR(LambertW0(std::numbers::e), 1.0, 1e-15);
    EXPECT_NEAR(LambertW0(1.0), 0.5671432904097838, 1e-15);
    EXPECT_NEAR(LambertW0(-1.0 / std::numbers::e), -1.0, 1e-7);
    for (double x : {-0.3, 0.303, 5.0, 1e10}) {
        const double w = LambertW0(x);
        EXPECT_NEAR(w * std::exp(w), x, 1e-12 * std::max(1.0, std::fabs(x))) << x;
    }
    EXPECT_TRUE(std::isnan(LambertW0(-0.5)));
    EXPECT_TRUE(std::isnan(LambertW0(std::nan(""))));
}

TEST(FmathTest, ArcSinhIsOddAndInvertsSinh) {
    EXPECT_NEAR(ArcSinh(1.0), 0.881373587019543, 1e-15);
    EXPECT_EQ(ArcSinh(-3.0), -ArcSinh(3.0));
    EXPECT_NEAR(std::sinh(ArcSinh(1e-9)), 1e-9, 1e-24);
}

}  // namespace
}  // namespace zentrel
