#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "imaging/fits/FitCircle.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

// k points at radius 5 about (10, 10), 45 degrees apart, counter-clockwise
// from angle 0 (or clockwise with Sign -1).
std::vector<TPointDouble> Walk(int k, int Sign) {
    std::vector<TPointDouble> points;
    for (int i = 0; i < k; ++i) {
        const double a = Sign * i * std::numbers::pi / 4;
        points.emplace_back(10 + 5 * std::cos(a), 10 + 5 * std::sin(a));
    }
    return points;
}

TPointDoubleList ListOf(const std::vector<TPointDouble>& points) {
    TPointDoubleList list;
    for (const TPointDouble& p : points) list.Add(p);
    return list;
}

struct Expected {
    TPointDouble Center;
    double Radius;
    int64_t N;
    bool Done;
    TPointDouble Next;
};

struct CircleCase {
    const char* what;
    std::vector<TPointDouble> points;
    std::optional<Expected> result;  // empty: the list raises
    const char* error = "";
};

void ExpectPoint(const TPointDouble& actual, const TPointDouble& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, 1e-9) << what;
    EXPECT_NEAR(actual.Y, expected.Y, 1e-9) << what;
}

const TPointDouble kEarlierCenter(1, 1);
constexpr double kEarlierRadius = std::numbers::sqrt2;

}  // namespace

TEST(FitCircle, FitsAndPredictsTheWalk) {
    const std::vector<CircleCase> cases = {
        // Steps of 90 and 0 degrees (the arcsine sees opposite points as 0)
        // give 8 points per turn; the phase error of -15 degrees moves the
        // third ideal step from 0 to 15 degrees.
        {"three points", {{0, 0}, {2, 0}, {0, 2}},
         Expected{{1, 1}, std::numbers::sqrt2, 8, false,
                  {1 + std::numbers::sqrt2 * std::cos(std::numbers::pi / 12), 1 + std::numbers::sqrt2 * std::sin(std::numbers::pi / 12)}}},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}}, std::nullopt, "Points are collinear"},
        {"duplicate", {{0, 0}, {0, 0}, {1, 0}}, std::nullopt, "Duplicate points"},
        {"eight points counter-clockwise", Walk(8, 1), Expected{{10, 10}, 5, 8, true, {15, 10}}},
        {"the first four", Walk(4, 1), Expected{{10, 10}, 5, 8, false, {5, 10}}},
        {"eight points clockwise", Walk(8, -1), Expected{{10, 10}, 5, -8, true, {15, 10}}},
        {"the first three clockwise", Walk(3, -1),
         Expected{{10, 10}, 5, -8, false, {10 - 5 * std::sqrt(0.5), 10 - 5 * std::sqrt(0.5)}}},
    };
    for (const CircleCase& c : cases) {
        // Every case starts from the circle of the first case, which the
        // failing ones must keep.
        TPointDoubleList start = ListOf({{0, 0}, {2, 0}, {0, 2}});
        TFitCircle fit(start);
        const TPointDoubleList list = ListOf(c.points);
        if (!c.result) {
            try {
                fit.SetList(list);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.error)) << c.what;
            }
            ExpectPoint(fit.Center(), kEarlierCenter, c.what);
            EXPECT_DOUBLE_EQ(fit.Radius(), kEarlierRadius) << c.what;
            continue;
        }
        fit.SetList(list);
        EXPECT_EQ(fit.Count(), static_cast<int32_t>(c.points.size())) << c.what;
        ExpectPoint(fit.Center(), c.result->Center, c.what);
        EXPECT_NEAR(fit.Radius(), c.result->Radius, 1e-9) << c.what;
        EXPECT_EQ(fit.PointsPerTurn(), c.result->N) << c.what;
        EXPECT_EQ(fit.Done(), c.result->Done) << c.what;
        ExpectPoint(fit.NextPoint(), c.result->Next, c.what);
        EXPECT_EQ(fit.Fitted(), c.points.size() > 3) << c.what;
    }
}

TEST(FitCircle, FewerThanThreePointsFitNothing) {
    TFitCircle fit(ListOf({{0, 0}, {2, 0}, {0, 2}}));
    fit.SetList(ListOf({{5, 5}, {6, 5}}));
    TPointDouble C(7, 7);
    double R = 3;
    EXPECT_FALSE(fit.Fit(C, R));
    EXPECT_EQ(C, TPointDouble(7, 7));
    EXPECT_EQ(R, 3);
    ExpectPoint(fit.Center(), kEarlierCenter, "centre kept");
    EXPECT_EQ(fit.NextPoint(), TPointDouble(0, 0));
    EXPECT_FALSE(fit.Done());
}

TEST(FitCircle, LeastSquaresRefinesNoisyPoints) {
    // Points at radius 3 about (-2, 4) with small radial errors of both signs:
    // the fit lands nearer the true circle than the circle through the first three.
    std::vector<TPointDouble> points;
    const double errors[] = {0.05, -0.04, 0.03, -0.05, 0.04, -0.03};
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3, r = 3 + errors[i];
        points.emplace_back(-2 + r * std::cos(a), 4 + r * std::sin(a));
    }
    TPointDouble C3;
    double R3 = 0;
    TFitCircle::CircleFrom3Points(points[0], points[1], points[2], C3, R3);
    const TFitCircle fit(ListOf(points));
    EXPECT_TRUE(fit.Fitted());
    EXPECT_LT(fit.Center().Dist(TPointDouble(-2, 4)), C3.Dist(TPointDouble(-2, 4)));
    EXPECT_NEAR(fit.Radius(), 3.0, 0.02);
    EXPECT_EQ(fit.PointsPerTurn(), 6);
    EXPECT_TRUE(fit.Done());
}

// A walk that goes forth and back has a mean step of 0, where the number of
// points per turn has no finite value: the prediction is the last point and
// the walk is not done.
TEST(FitCircle, RegressionAZeroMeanStepGivesAFinitePrediction) {
    const TFitCircle fit(ListOf({{0, 0}, {2, 0}, {0, 2}, {2, 0}, {0, 0}}));
    ExpectPoint(fit.Center(), kEarlierCenter, "centre");
    EXPECT_FALSE(fit.Done());
    EXPECT_EQ(fit.PointsPerTurn(), 0);
    EXPECT_TRUE(std::isfinite(fit.NextPoint().X) && std::isfinite(fit.NextPoint().Y));
    EXPECT_EQ(fit.NextPoint(), TPointDouble(0, 0));
}
