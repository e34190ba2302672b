// Gaussian components and lists: the per-component measures and tests, the
// list's curve and areas, and the vector form with its base polynomial.

#include "core/numerics/Gaussdecomposition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Exceptions.h"

namespace zentrel {
namespace {

// Every test starts from the base degree the program starts with.
class GaussComponentsTest : public ::testing::Test {
protected:
    void SetUp() override { SetBaseDegree(3); }
    // The degree outlives a test, and the vector test moves it to 0 and 1.
    void TearDown() override { SetBaseDegree(3); }
};

TGaussPars Component(double a, double b, double c) {
    TGaussPars p;
    p.A = a;
    p.B = b;
    p.C = c;
    return p;
}

TEST_F(GaussComponentsTest, AreaSigmaAndCV) {
    TGaussPars p = Component(2, 0, 1);
    // The area is A * C * sqrt(pi), here 2 * 1 * 1.7725.
    EXPECT_NEAR(p.Area(), 3.544907701811032, 1e-15);
    EXPECT_NEAR(p.Sigma(), 0.7071067811865475, 1e-16);
    EXPECT_EQ(p.CV(), 100.0) << "B = 0";
    p.B = 10;
    p.SetSigma(0.5);
    EXPECT_DOUBLE_EQ(p.C, 0.5 * 1.4142135623730951);
    // CV is 100 * sigma / B in percent: 100 * 0.5 / 10 = 5. With sigma 0.1 and B 3 the 3.33 is
    // rounded to 3.3, and B = 0 gives 100 in place of a division by zero.
    EXPECT_DOUBLE_EQ(p.CV(), 5.0);
    p.B = 3;
    p.SetSigma(0.1);
    EXPECT_DOUBLE_EQ(p.CV(), 3.3) << "one decimal";
}

TEST_F(GaussComponentsTest, GIsTheBellInsideFiveWidths) {
    // Five widths are 2.5 here, so the bell is cut at -1.5 and 3.5, and the limit itself already
    // gives 0.
    const TGaussPars p = Component(2, 1, 0.5);
    const struct {
        double x, y;
    } cases[] = {
        {1, 2},
        {1.5, 2 * std::exp(-1.0)},
        {1 + 2.4999, 2 * std::exp(-4.9998 * 4.9998)},
        {1 + 2.5, 0},
        {1 - 2.5, 0},
        {100, 0},
    };
    // The tolerance has to stay far below 2 * exp(-25), about 2.8e-11, or the cut could not be
    // told from the uncut tail.
    for (const auto& c : cases) EXPECT_NEAR(p.G(c.x), c.y, 1e-15) << c.x;
    EXPECT_EQ(Component(2, 1, 0).G(1), 0.0) << "C = 0";
    EXPECT_EQ(p.G(TDoubleVector{1, 100}), (TDoubleVector{2, 0}));
}

TEST_F(GaussComponentsTest, BandStatisticsAndTests) {
    TGaussPars p;
    p.Average = 5;
    p.Variance = 4;
    p.Count = 8;
    // Unlike CV this is a plain ratio, sqrt(4) / 5 = 0.4, and an average of 0 gives 0 instead of
    // 100.
    EXPECT_DOUBLE_EQ(p.BandCV(), 0.4);
    EXPECT_EQ(p.LeftP(5, 2), 0.5);
    EXPECT_EQ(p.LeftP(5, 0), 0.0) << "no variance";
    // Average 5 against mean 6 with a standard error of sqrt(2 * 2 / 8).
    const double left = (1 + std::erf(-1 / std::sqrt(0.5))) / 2;
    // The second argument acts as a variance: 2 over 8 counts gives a deviation of 0.5 for the
    // average, so 5 lies two deviations below 6. The left tail is about 0.023, the right one
    // 0.977, and BothP doubles the smaller.
    EXPECT_NEAR(p.LeftP(6, 2), left, 1e-15);
    EXPECT_NEAR(p.RightP(6, 2), 1 - left, 1e-15);
    EXPECT_NEAR(p.BothP(6, 2), 2 * left, 1e-15) << "mean above the average";
    EXPECT_NEAR(p.BothP(4, 2), 2 * p.RightP(4, 2), 1e-15);
    // Without counts there is no error to divide by, and the result is 0.
    p.Count = 0;
    EXPECT_EQ(p.LeftP(6, 2), 0.0);
    p.Average = 0;
    EXPECT_EQ(p.BandCV(), 0.0);
}

TEST_F(GaussComponentsTest, ActiveComponents) {
    const struct {
        bool ban, allow, below, active;
    } cases[] = {
        {false, false, false, true}, {true, false, false, false}, {false, false, true, false},
        {true, true, true, true},    {false, true, false, true},
    };
    // Allow overrides the other two flags. Without it a component is active when neither Ban nor
    // Below is set.
    for (const auto& c : cases) {
        TGaussPars p;
        p.Ban = c.ban;
        p.Allow = c.allow;
        p.Below = c.below;
        EXPECT_EQ(p.IsActive(), c.active) << c.ban << c.allow << c.below;
    }
}

TEST_F(GaussComponentsTest, ListCurveAndAreas) {
    TGaussList list;
    EXPECT_EQ(list.Add(1, 0, 1), 0);
    EXPECT_EQ(list.Add(1, 10, 1), 1);
    EXPECT_EQ(list.AreaPercent(0), 50.0);
    EXPECT_NEAR(list.Area(), 2 * std::sqrt(M_PI), 1e-15);
    EXPECT_EQ(list.VectorArea().size(), 2u);
    list.Base = {1, 0.5};
    // At x = 10 the first component is ten widths away and adds 0, the second is at its peak and
    // adds 1, and the base adds 1 + 0.5 * 10 = 6.
    EXPECT_NEAR(list.G(10), 1 + 1 + 5, 1e-15);
    list[1].Ban = true;
    EXPECT_NEAR(list.G(10), 6, 1e-15) << "a banned component leaves the curve";
    EXPECT_NEAR(list.Area(), 2 * std::sqrt(M_PI), 1e-15) << "but not the area";
    list.SetC(2);
    EXPECT_EQ(list.MeanC(), 2.0);
    list.SetSigma(1);
    EXPECT_DOUBLE_EQ(list[0].C, 1.4142135623730951);
    list[0].A = 3;
    list[0].C = 1;
    list[1].C = 5;
    // The weights are the heights A, 3 and 1, so the mean is 8 / 4 = 2.
    EXPECT_DOUBLE_EQ(list.MeanCweighed(), (3 * 1 + 1 * 5) / 4.0);
    EXPECT_THROW(list[2], Exception);

    TGaussList zero;
    zero.Add(0, 1, 1);
    EXPECT_EQ(zero.AreaPercent(0), 0.0) << "no area";
    EXPECT_EQ(zero.MeanCweighed(), 0.0);
    EXPECT_EQ(TGaussList().MeanC(), 0.0);
    zero.CopyFrom(list);
    EXPECT_EQ(zero.Items, list.Items);
    EXPECT_TRUE(zero.Base.empty()) << "the base is not copied";
}

TEST_F(GaussComponentsTest, SortsByEachParameter) {
    // Each parameter has its smallest value in a different component, so sorting by the wrong one
    // would put another item first.
    TGaussList list;
    list.Add(3, 1, 2);
    list.Add(1, 3, 3);
    list.Add(2, 2, 1);
    list.SortByA();
    EXPECT_EQ(list[0].A, 1.0);
    list.SortByC();
    EXPECT_EQ(list[0].C, 1.0);
    list.SortByB();
    EXPECT_EQ(list[0].B, 1.0);
    EXPECT_EQ(list[2].B, 3.0);
}

TEST_F(GaussComponentsTest, VectorWrittenAndReadBackInBOrder) {
    TGaussList list;
    // At degree 3 the last four values are the base, and the six before them are triples of A, B
    // and C. The triple with B = 3 moves ahead of the one with B = 8.
    list.SetVector({1, 8, 2, 4, 3, 0.5, 10, 11, 12, 13});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].B, 3.0);
    EXPECT_EQ(list.Base, (TDoubleVector{10, 11, 12, 13}));
    EXPECT_EQ(list.Vector(), (TDoubleVector{4, 3, 0.5, 1, 8, 2, 10, 11, 12, 13}));

    SetBaseDegree(0);
    EXPECT_EQ(list.Vector(), (TDoubleVector{4, 3, 0.5, 1, 8, 2, 10})) << "the base cut to one";
    // The cut at degree 0 changed the stored base for good, so the coefficient that returns is 0
    // and not the former 11.
    SetBaseDegree(1);
    EXPECT_EQ(list.Vector(), (TDoubleVector{4, 3, 0.5, 1, 8, 2, 10, 0})) << "and grown with 0";
    EXPECT_THROW(SetBaseDegree(-1), Exception);
}

TEST_F(GaussComponentsTest, VectorShorterThanTheBaseGivesAnEmptyList) {
    TGaussList list;
    list.Add(1, 2, 3);
    // Four base values are expected and two are given: they fill the base from the front, zeros
    // follow, and the old component is dropped.
    list.SetVector({7, 8});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Base, (TDoubleVector{7, 8, 0, 0}));
    list.SetVector({});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Base, (TDoubleVector{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zentrel
