/*
 * Tests the ordering of a point list into a short open path from a start position, one that counts
 * no leg back to the start. TSalesman::Start reorders the list it is given in place and leaves the
 * same stops in Travel, the length in traveldist and the pairwise distances, as integer
 * hundredths, in distances. The tests check the order against fixed coordinates or, for larger
 * sets, against a nearest neighbour path rebuilt from that same matrix. Comparing on the matrix
 * keeps the sums in exact integers, so rounding cannot blur which of two paths is shorter.
 */
#include "cameras/acquisition/USalesman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>

namespace zentrel {
namespace {

// Numbers the points from 1 in the order given, because stop 0 of the distance matrix is the start
// position. An Index read back from a reordered list is therefore the row of that point in the
// matrix.
TPointDoubleList MakeList(const std::vector<TPointDouble>& points) {
    TPointDoubleList list;
    int index = 1;
    for (const TPointDouble& p : points) list.Add(p.X, p.Y, index++);
    return list;
}

std::vector<std::pair<double, double>> Coordinates(const TPointDoubleList& list) {
    std::vector<std::pair<double, double>> out;
    for (const TPointDouble& p : list) out.emplace_back(p.X, p.Y);
    return out;
}

// The reference tour: nearest neighbour on the same integer distances, ties
// to the lowest stop.
std::vector<int> NearestNeighbourOrder(const std::vector<std::vector<int>>& d) {
    const size_t n = d.size();
    std::vector<int> order{0};
    std::vector<bool> visited(n, false);
    visited[0] = true;
    for (size_t k = 1; k < n; ++k) {
        // 0 stands for "no candidate yet", which works because stop 0 is the start and already
        // visited. The strict comparison below keeps the earlier stop on equal distances.
        size_t best = 0;
        for (size_t s = 1; s < n; ++s)
            if (!visited[s] && (best == 0 || d[static_cast<size_t>(order.back())][s] < d[static_cast<size_t>(order.back())][best]))
                best = s;
        visited[best] = true;
        order.push_back(static_cast<int>(best));
    }
    return order;
}

// Adds the legs in matrix units, so 601 means 6.01. An order of one stop has no leg and gives 0.
int PathLength(const std::vector<std::vector<int>>& d, const std::vector<int>& order) {
    int sum = 0;
    for (size_t k = 1; k < order.size(); ++k)
        sum += d[static_cast<size_t>(order[k - 1])][static_cast<size_t>(order[k])];
    return sum;
}

// The segments cross when p and q lie strictly on opposite sides of the line r-s, and r and s on
// opposite sides of p-q. A mere touch or a shared end makes a product 0 and does not count.
bool SegmentsCross(const TPointDouble& p, const TPointDouble& q, const TPointDouble& r,
                   const TPointDouble& s) {
    const auto cross = [](const TPointDouble& o, const TPointDouble& a, const TPointDouble& b) {
        return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
    };
    return cross(r, s, p) * cross(r, s, q) < 0 && cross(p, q, r) * cross(p, q, s) < 0;
}

bool PathCrosses(const std::vector<TPointDouble>& path) {
    // Neighbouring legs share a stop, so j starts two legs after i. Adding to the index instead of
    // subtracting from size() keeps an empty path from wrapping the unsigned count.
    for (size_t i = 0; i + 1 < path.size(); ++i)
        for (size_t j = i + 2; j + 1 < path.size(); ++j)
            if (SegmentsCross(path[i], path[i + 1], path[j], path[j + 1])) return true;
    return false;
}

TEST(SalesmanTest, OnePointStaysAndItsDistanceIsTheTour) {
    TPointDoubleList list;
    list.Add(3.0, 4.0, 42);
    TSalesman salesman;
    salesman.Start(0.0, 0.0, list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].Index, 42);
    EXPECT_EQ(list[0], TPointDouble(3.0, 4.0));
    ASSERT_EQ(salesman.Travel.size(), 1u);
    EXPECT_EQ(salesman.Travel[0].Index, 42);
    EXPECT_NEAR(salesman.traveldist, 5.0, 0.01);
    // The start counts as a stop, so one point makes a dimension of 2.
    EXPECT_EQ(salesman.dimension, 2);
}

TEST(SalesmanTest, EmptyListGivesAnEmptyTour) {
    TPointDoubleList list;
    TSalesman salesman;
    // A leftover entry, which Start must clear even when there is nothing to visit.
    salesman.Travel.emplace_back(1.0, 1.0);
    salesman.Start(2.0, 3.0, list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(salesman.Travel.empty());
    EXPECT_EQ(salesman.traveldist, 0.0);
    EXPECT_EQ(salesman.dimension, 1);
}

TEST(SalesmanTest, PointsOnALineComeInDistanceOrder) {
    struct Case {
        double ax, ay;
        std::vector<TPointDouble> points;
        std::vector<std::pair<double, double>> expected;
        double length;
    };
    // The lengths add up leg by leg from the start: 2.5 + 2.5 + 5 = 10 in the second case, 1 +
    // 2.75 + 3.75 + 6.5 = 14 in the third.
    const std::vector<Case> cases = {
        {0, 0, {{3, 0}, {1, 0}, {7, 0}, {2, 0}}, {{1, 0}, {2, 0}, {3, 0}, {7, 0}}, 7.0},
        {1, 1, {{4, 5}, {7, 9}, {2.5, 3}}, {{2.5, 3}, {4, 5}, {7, 9}}, 10.0},
        {0, 10, {{0, 2.5}, {0, 9}, {0, -4}, {0, 6.25}}, {{0, 9}, {0, 6.25}, {0, 2.5}, {0, -4}}, 14.0},
    };
    for (const Case& c : cases) {
        TPointDoubleList list = MakeList(c.points);
        TSalesman salesman;
        salesman.Start(c.ax, c.ay, list);
        EXPECT_EQ(Coordinates(list), c.expected) << "start " << c.ax << "," << c.ay;
        EXPECT_NEAR(salesman.traveldist, c.length, 0.01);
    }
}

TEST(SalesmanTest, EqualDistancesKeepInputOrderUnlessTwoOptShortens) {
    struct Case {
        std::vector<TPointDouble> points;
        std::vector<std::pair<double, double>> expected;
        double length;
    };
    // In the first three cases both orders are equally long, for instance 1 + 2 = 3, so a reversal
    // gains nothing and the input order stays. In the last, reversing the first two stops turns 1
    // + 2 + 4 into 1 + 2 + 2.
    const std::vector<Case> cases = {
        {{{1, 0}, {-1, 0}}, {{1, 0}, {-1, 0}}, 3.0},
        {{{-1, 0}, {1, 0}}, {{-1, 0}, {1, 0}}, 3.0},
        {{{0, 2}, {2, 0}}, {{0, 2}, {2, 0}}, 2.0 + std::sqrt(8.0)},
        // Nearest neighbour goes left first (1 + 2 + 4); going right first is shorter.
        {{{-1, 0}, {1, 0}, {-3, 0}}, {{1, 0}, {-1, 0}, {-3, 0}}, 5.0},
    };
    for (const Case& c : cases) {
        TPointDoubleList list = MakeList(c.points);
        TSalesman salesman;
        salesman.Start(0.0, 0.0, list);
        EXPECT_EQ(Coordinates(list), c.expected);
        EXPECT_NEAR(salesman.traveldist, c.length, 0.01);
    }
}

TEST(SalesmanTest, DistancesWithinAHundredthAreEqualAndTheLowerStopWins) {
    TPointDoubleList list = MakeList({{2.004, 0.0}, {-2.001, 0.0}});
    TSalesman salesman;
    salesman.Start(0.0, 0.0, list);
    // Stop 2 is really the nearer one, 2.001 against 2.004, but both round to 200 and the tie goes
    // to stop 1. The tour length is summed from the rounded legs as well: 200 + 401 gives 6.01,
    // where the exact path measures 6.009.
    EXPECT_EQ(salesman.distances[0][1], 200);
    EXPECT_EQ(salesman.distances[0][2], 200);
    EXPECT_EQ(salesman.distances[1][2], 401);
    EXPECT_EQ(list[0].Index, 1);
    EXPECT_DOUBLE_EQ(salesman.traveldist, 6.01);
}

TEST(SalesmanTest, DistanceIsRoundedHalvesToEven) {
    // 0.125 and 0.375 are exact in binary: x 100 gives 12.5 and 37.5.
    TPointDoubleList list = MakeList({{0.125, 0.0}, {0.5, 0.0}});
    TSalesman salesman;
    salesman.Start(0.0, 0.0, list);
    // 12.5 goes down to 12 and 37.5 up to 38, so neither rounding halves up nor cutting off the
    // fraction would pass both lines.
    EXPECT_EQ(salesman.distances[0][1], 12);
    EXPECT_EQ(salesman.distances[1][2], 38);
    EXPECT_EQ(salesman.distances[0][2], 50);
}

TEST(SalesmanTest, AsymmetricDistanceIsAskedOncePerPairHigherStopFirst) {
    const int n = 6;
    std::vector<TPointDouble> points;
    for (int i = 1; i <= n; ++i) points.emplace_back(i, 0.0);
    TPointDoubleList list = MakeList(points);
    std::vector<std::pair<int, int>> calls;
    // Stops are told apart by X (the start has X = 0); the lower-first
    // direction would answer 1000 more.
    const TOnDist dist = [&calls](const TPointDouble& p1, const TPointDouble& p2) {
        const int a = static_cast<int>(p1.X), b = static_cast<int>(p2.X);
        calls.emplace_back(a, b);
        return static_cast<float>(std::abs(a - b) + (a > b ? 0 : 1000));
    };
    TSalesman salesman;
    salesman.Start(0.0, 0.0, list, dist);
    // Seven stops, the start included, make 7 * 6 / 2 = 21 pairs. The set below has the same size
    // only if no pair was asked twice.
    ASSERT_EQ(calls.size(), static_cast<size_t>(n * (n + 1) / 2));
    std::set<std::pair<int, int>> pairs(calls.begin(), calls.end());
    EXPECT_EQ(pairs.size(), calls.size());
    for (const auto& [a, b] : calls) EXPECT_GT(a, b);
    // Both halves of the matrix must hold the one answer given for the pair. An entry asked in the
    // other direction would be 100000 too large.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            EXPECT_EQ(salesman.distances[static_cast<size_t>(i)][static_cast<size_t>(j)], 100 * std::abs(i - j));
    EXPECT_NEAR(salesman.traveldist, n, 0.01);
}

TEST(SalesmanTest, CrossingNearestNeighbourPathComesOutUncrossed) {
    const std::vector<TPointDouble> points = {{0, 5}, {5, 3}, {6, 0}, {4, 1}};
    TPointDoubleList list = MakeList(points);
    TSalesman salesman;
    salesman.Start(0.0, 0.0, list);

    // Stops in matrix numbering, the start first. From (4,1) both (5,3) and (6,0) are 224 away;
    // the tie goes to (5,3), and the last leg from (6,0) to (0,5) then cuts the leg (4,1)-(5,3).
    // That path measures 412 + 224 + 316 + 781 = 1733, while visiting (6,0) before (5,3) gives 412
    // + 224 + 316 + 539 = 1491 and no crossing.
    std::vector<TPointDouble> stops{{0.0, 0.0}};
    stops.insert(stops.end(), points.begin(), points.end());
    std::vector<TPointDouble> nnPath;
    for (int s : NearestNeighbourOrder(salesman.distances)) nnPath.push_back(stops[static_cast<size_t>(s)]);
    ASSERT_TRUE(PathCrosses(nnPath));

    std::vector<TPointDouble> path{{0.0, 0.0}};
    path.insert(path.end(), list.begin(), list.end());
    EXPECT_FALSE(PathCrosses(path));
}

TEST(SalesmanTest, IndexSurvivesAndTravelFollowsTheList) {
    TPointDoubleList list;
    // Negative, zero and unsorted Index values show that Start carries them along as labels and
    // does not use them as positions.
    const std::vector<std::tuple<int, double, double>> input = {
        {17, 5.0, 5.0}, {-3, 1.0, 1.0}, {99, 3.0, 2.0}, {4, 8.0, 1.0}, {0, 2.0, 7.0}};
    for (const auto& [index, x, y] : input) list.Add(x, y, index);
    TSalesman salesman;
    salesman.Start(0.0, 0.0, list);
    ASSERT_EQ(list.Count(), 5);
    ASSERT_EQ(salesman.Travel.size(), 5u);
    using TEntry = std::tuple<int, double, double>;
    std::set<TEntry> seen;
    for (int k = 0; k < list.Count(); ++k) {
        seen.emplace(list[k].Index, list[k].X, list[k].Y);
        EXPECT_EQ(salesman.Travel[static_cast<size_t>(k)].Index, list[k].Index);
        EXPECT_EQ(salesman.Travel[static_cast<size_t>(k)], list[k]);
    }
    EXPECT_EQ(seen, std::set<TEntry>(input.begin(), input.end()));
}

TEST(SalesmanTest, RandomSetsNeverLongerThanNearestNeighbourAndTwoOptStable) {
    // The fixed seed makes each run test the same sets.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-45.0, 45.0);
    for (int set = 0; set < 20; ++set) {
        std::vector<TPointDouble> points;
        for (int i = 0; i < 40; ++i) points.emplace_back(coordinate(random), coordinate(random));
        TPointDoubleList list = MakeList(points);
        TSalesman salesman;
        salesman.Start(0.0, 0.0, list);

        const auto& d = salesman.distances;
        std::vector<int> order{0};
        for (const TPointDouble& p : list) order.push_back(p.Index);
        // 40 points and the start give 41 different numbers only if no stop was lost or visited
        // twice.
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), points.size() + 1);
        const int length = PathLength(d, order);
        EXPECT_DOUBLE_EQ(salesman.traveldist, length / 100.0);
        EXPECT_LE(length, PathLength(d, NearestNeighbourOrder(d)));
        // No single reversal of order[i+1..j] shortens the result.
        for (size_t i = 0; i + 2 < order.size(); ++i) {
            // j runs up to the last stop: the path is open, so turning its tail round changes just
            // one leg. A stretch of a single stop would change nothing, hence i + 2.
            for (size_t j = i + 2; j < order.size(); ++j) {
                std::vector<int> changed = order;
                // The range leaves out order[i], so the start stays in front, and its exclusive
                // end takes in order[j].
                std::reverse(changed.begin() + static_cast<long>(i) + 1, changed.begin() + static_cast<long>(j) + 1);
                EXPECT_GE(PathLength(d, changed), length);
            }
        }
    }
}

}  // namespace
}  // namespace zentrel
