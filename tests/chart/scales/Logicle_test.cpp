// The Logicle transform: golden values of a typical cytometry axis, the
// clamping of its parameters, and the pass-through of an unbuilt record.

#include "chart/scales/Logicle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrel {
namespace {

// Checks a record whose coefficients are derived by Setup, SetW or Build and then used by
// Transform and its inverses, Calc and InvTransform. Fields such as A or T can be assigned
// directly, but take effect with the next SetW or Build. A record that cannot be built returns its
// input, so IsBuilt tells the two states apart. This helper scales the tolerance with the expected
// value, and its floor keeps the tolerance above zero when 0 is expected.
void ExpectRelative(double actual, double expected, double relative) {
    EXPECT_NEAR(actual, expected, relative * std::max(std::fabs(expected), 1e-300)) << expected;
}

TEST(LogicleTest, CytometryAxisGoldenValues) {
    for (double totalDecades : {4.5, 0.0, 9.0}) {  // not used with a positive MaxLinear
        TLogicle l;
        l.Setup(262144, totalDecades, -100, 0);
        EXPECT_EQ(l.T, 262144);
        // M is log10(262144) = 5.41854, whatever number of decades was passed.
        EXPECT_NEAR(l.M, 5.41854, 1e-5);
        // W is (M - log10(T / 100)) / 2 = (5.41854 - 3.41854) / 2 = 1, taken from the negative
        // range of -100.
        EXPECT_NEAR(l.W, 1.0, 1e-12);
        EXPECT_EQ(l.A, 0.0);
        EXPECT_NEAR(l.P, 4.16825, 1e-5);
        EXPECT_NEAR(l.X1, 1.0, 1e-12);
        EXPECT_NEAR(l.X0, 2.0, 1e-12);
        ASSERT_TRUE(l.IsBuilt());

        // Zero sits at X1 and the top value at M, the two fixed points of the axis.
        EXPECT_NEAR(l.Transform(0.0), 1.0, 1e-12);
        EXPECT_NEAR(l.Transform(262144.0), l.M, 1e-12);
        EXPECT_NEAR(l.Transform(1000.0), 2.95227, 1e-5);
        EXPECT_NEAR(l.Transform(-100.0), 0.23234, 1e-5);
        EXPECT_NEAR(l.Transform(-1000.0), -2.44365, 1e-5);
        EXPECT_NEAR(l.Calc(l.X1), 0.0, 1e-9);
        ExpectRelative(l.Calc(std::log10(262144.0)), 262144, 1e-12);
    }
}

TEST(LogicleTest, CalcInvertsTransformAcrossTheAxis) {
    TLogicle l;
    l.Setup(262144, 0, -100, 0);
    for (double v : {1000.0, -100.0, -1000.0, 262144.0, 1e-3, -1e-3, 0.5, 7.0, -20.0, 5e4, 1e7, -1e5}) {
        ExpectRelative(l.Calc(l.Transform(v)), v, 1e-9);
        ExpectRelative(l.InvTransform(l.Transform(v)), v, 1e-9);
    }
    const TDoubleVector values{-500.0, 0.0, 12345.0};
    const TDoubleVector back = l.InvTransform(l.Transform(values));
    // The tolerance is absolute here because one of the values is 0.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(back[i], values[i], 1e-8);
    // The Single forms compute in Double and round only the result.
    EXPECT_EQ(l.Transform(1000.0f), static_cast<float>(l.Transform(1000.0)));
    EXPECT_EQ(l.Transform(TSingleVector{1000.0f})[0], l.Transform(1000.0f));
    EXPECT_EQ(l.InvTransform(TSingleVector{2.0f})[0], static_cast<float>(l.Calc(2.0)));
}

TEST(LogicleTest, DefaultsWithoutRangeOrNegatives) {
    TLogicle l;
    l.Setup(0, 0, 0, 0);
    EXPECT_EQ(l.M, 4.5);
    // Without a top value M falls back to 4.5, and T follows from it as 10^4.5.
    EXPECT_NEAR(l.T, std::pow(10.0, 4.5), 1e-9);
    EXPECT_EQ(l.W, 0.0);
    EXPECT_EQ(l.P, 1.0);
    EXPECT_EQ(l.Transform(0.0), 0.0);
    EXPECT_NEAR(l.Transform(l.T), 4.5, 1e-12);
}

TEST(LogicleTest, SmallMaxLinearRaisesMToOneDecade) {
    TLogicle l;
    // log10(5) is about 0.7, below the least M of 1, so the top value 5 is placed at 1.
    l.Setup(5, 3, 0, 0);
    EXPECT_EQ(l.M, 1.0);
    EXPECT_EQ(l.T, 5.0);
    EXPECT_NEAR(l.Calc(1.0), 5.0, 1e-12);
}

TEST(LogicleTest, BuildClampsWidthAndExtraDecades) {
    TLogicle l;
    l.Setup(1e4, 0, 0, 0);  // M = 4
    l.A = 3;                // above M/2
    // The order of the clamps matters: A goes to 4 / 2 = 2 first, then W to (4 - 2) / 2 = 1.
    // Against the unclamped A of 3 the limit would have been 0.5.
    l.SetW(5);              // above (M - A)/2 once A is clamped
    EXPECT_EQ(l.A, 2.0);
    EXPECT_EQ(l.W, 1.0);
    EXPECT_TRUE(l.IsBuilt());
    l.A = -1;
    l.SetW(-2);
    EXPECT_EQ(l.A, 0.0);
    EXPECT_EQ(l.W, 0.0);
    EXPECT_EQ(l.P, 1.0);
}

TEST(LogicleTest, UnbuiltRecordPassesValuesThrough) {
    TLogicle l;  // T = 0
    l.Build();
    EXPECT_FALSE(l.IsBuilt());
    for (double v : {-1e6, -1.5, 0.0, 3.25, 1e30}) {
        EXPECT_EQ(l.Transform(v), v);
        EXPECT_EQ(l.Calc(v), v);
    }
    EXPECT_EQ(l.Transform(-2.5f), -2.5f);
    EXPECT_EQ(l.InvTransform(TSingleVector{7.0f}), TSingleVector{7.0f});
    // A usable M does not help when T is negative; the record stays unbuilt.
    TLogicle negativeTop;
    negativeTop.T = -5;
    negativeTop.M = 4;
    negativeTop.Build();
    EXPECT_FALSE(negativeTop.IsBuilt());
    EXPECT_EQ(negativeTop.Transform(9.0), 9.0);
}

TEST(LogicleTest, MoreThanThirtyDecadesBuildOnThirty) {
    TLogicle l;
    // The width asked for is (40 - log10(1e40 / 1e39)) / 2 = 19.5.
    l.Setup(1e40, 0, -1e39, 0);  // asks for W = 19.5
    EXPECT_EQ(l.M, 40.0);
    EXPECT_EQ(l.W, 15.0);  // (30 - A)/2, not (40 - A)/2
    ASSERT_TRUE(l.IsBuilt());
    // M still reports 40, but the coefficients put the top value at 30.
    ExpectRelative(l.Calc(30.0), 1e40, 1e-6);
    ExpectRelative(l.Calc(l.Transform(1e35)), 1e35, 1e-6);
}

}  // namespace
}  // namespace zentrel
