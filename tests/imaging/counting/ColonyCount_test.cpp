// The colony, colony list and pit list of the colony count: members and
// their measures, one growth step against hand-made maps, and the background
// surface through the pits.

#include "imaging/counting/ColonyCount.h"

#include <gtest/gtest.h>

#include "FilledMatrices.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace zentrel {
namespace {

using test::Filled;
using test::IntFilled;

TEST(TPeakTest, MembersAndMeasures) {
    TPeak peak(3);
    peak.X = 2;
    peak.Y = 1;
    EXPECT_EQ(peak.Radius(IntFilled(5, 5, 3)), 0.0);
    EXPECT_EQ(peak.Add(2, 1), 0);
    EXPECT_EQ(peak.Add(3, 1), 1);
    EXPECT_EQ(peak.Add(2, 2), 2);
    EXPECT_EQ(peak.Add(1, 1), 3);
    EXPECT_EQ(peak.Area(), 4);
    EXPECT_DOUBLE_EQ(peak.PseudoRadius(), std::sqrt(4 / std::numbers::pi));
    TDoubleMatrix M = Filled(5, 5, 0.0);
    M[1][2] = 5;
    M[1][3] = 2;
    M[2][2] = 1.5;
    M[4][4] = 100;  // not a member
    EXPECT_DOUBLE_EQ(peak.Mass(M), 8.5);
    EXPECT_EQ(peak.Center().X, 2);
    EXPECT_EQ(peak.Center().Y, 1);
}

TEST(TPeakTest, RadiusIsTheNearestForeignCellOfTheBox) {
    TPeak peak(0);
    peak.X = peak.Y = 5;
    for (int y = 2; y <= 8; ++y)
        for (int x = 2; x <= 8; ++x) peak.Add(x, y);
    TIntMatrix avail = IntFilled(11, 11, 0);
    EXPECT_DOUBLE_EQ(peak.Radius(avail), 3.0);  // the box's sides
    avail[6][7] = 1;
    EXPECT_DOUBLE_EQ(peak.Radius(avail), std::hypot(2, 1));
    avail[5][6] = -1;
    EXPECT_DOUBLE_EQ(peak.Radius(avail), 1.0);
    avail[5][5] = 4;  // even the seed lost: never below 1
    EXPECT_DOUBLE_EQ(peak.Radius(avail), 1.0);
}

// A member at (2, 2) of value 10 on a 5 x 5 map; the cell (3, 2) is set up
// per case, every other cell is not available.
struct TNipCase {
    const char* name;
    double value;   // Map at the cell
    int32_t avail;  // Avail at the cell
    int32_t weight; // the weight of colony 7
    bool claimed;
};

TEST(TPeakTest, NipClaimsOnlyStrictlyDownhillCellsAboveTheCutOff) {
    const TNipCase cases[] = {
        {"free and downhill", 5.0, -1, 0, true},
        {"equal to the cut-off", 2.0, -1, 0, false},
        {"just above the cut-off", 2.001, -1, 0, true},
        {"equal to the member", 10.0, -1, 0, false},
        {"uphill", 11.0, -1, 0, false},
        {"not available", 5.0, -2, 0, false},
        {"other colony, weight above the count", 5.0, 7, 2, false},
        {"other colony, weight equal to the count", 5.0, 7, 1, true},
        {"other colony, weight below the count", 5.0, 7, 0, true},
    };
    for (const TNipCase& c : cases) {
        SCOPED_TRACE(c.name);
        TDoubleMatrix map = Filled(5, 5, 0.0);
        TIntMatrix avail = IntFilled(5, 5, -2);
        TIntVector weights(8, 0);
        map[2][2] = 10.0;
        avail[2][2] = 0;
        map[2][3] = c.value;
        avail[2][3] = c.avail;
        weights[7] = c.weight;
        TPeak peak(0);
        peak.X = peak.Y = 2;
        peak.Add(2, 2);
        const bool nothing = peak.Nip(map, avail, weights, 2.0);
        EXPECT_EQ(!nothing, c.claimed);
        EXPECT_EQ(peak.Done, !c.claimed);
        EXPECT_EQ(peak.Area(), c.claimed ? 2 : 1);
        EXPECT_EQ(avail[2][3], c.claimed ? 0 : c.avail);
        EXPECT_EQ(weights[0], c.claimed ? 2 : 0);
        EXPECT_EQ(weights[7], c.weight);
    }
}

TEST(TPeakTest, NipDropsLostMembersAndVisitsOnlyTheOldOnes) {
    // A falling row 9, 8, 7, 6, 5: one step claims only the next cell.
    TDoubleMatrix map = Filled(3, 7, 0.0);
    for (int x = 1; x <= 5; ++x) map[1][x] = 10 - x;
    TIntMatrix avail = IntFilled(3, 7, -1);
    TIntVector weights(6, 0);
    TPeak peak(0);
    peak.X = peak.Y = 1;
    peak.Add(1, 1);
    avail[1][1] = 0;
    EXPECT_FALSE(peak.Nip(map, avail, weights, 0.5));
    EXPECT_EQ(peak.Area(), 2);
    avail[1][1] = 5;  // another colony takes the seed
    EXPECT_FALSE(peak.Nip(map, avail, weights, 0.5));
    ASSERT_EQ(peak.Area(), 2);
    EXPECT_EQ(peak.Border[0].X, 2);
    EXPECT_EQ(peak.Border[1].X, 3);
    EXPECT_EQ(weights[0], 2);
}

TEST(TPeakListTest, VectorsInListOrder) {
    TPeakList list;
    EXPECT_EQ(list.Add(TPoint{1, 1}), 0);
    EXPECT_EQ(list.Add(3, 1), 1);
    EXPECT_EQ(list[1].ID, 1);
    EXPECT_EQ(list[1].X, 3);
    EXPECT_EQ(list[1].Area(), 0);  // the caller adds the members
    list[0].Add(1, 1);
    for (int x = 2; x <= 4; ++x) list[1].Add(x, 1);
    TDoubleMatrix M = Filled(3, 5, 1.0);
    M[1][1] = 7;
    M[1][3] = 4;
    EXPECT_EQ(list.AreaVector(), (TDoubleVector{1, 3}));
    EXPECT_EQ(list.MassVector(M), (TDoubleVector{7, 6}));
    EXPECT_EQ(list.HeightVector(M), (TDoubleVector{7, 4}));
    EXPECT_DOUBLE_EQ(list.PseudoRadiusVector()[1], std::sqrt(3 / std::numbers::pi));
}

TEST(TPitListTest, SurfaceWithoutOneAndTwoPits) {
    TDoubleMatrix M = Filled(3, 9, 0.0);
    M[1][2] = 3.0;
    M[1][6] = 8.0;
    TPitList none;
    EXPECT_EQ(none.Surface(M), Filled(3, 9, 0.0));
    TPitList one;
    one.Add(2, 1);
    EXPECT_EQ(one.Surface(M), Filled(3, 9, 3.0));
    TPitList two;
    two.Add(2, 1);
    two.Add(6, 1);
    const TDoubleMatrix S = two.Surface(M);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Column 4 is 2 from either pit: the earlier pit wins the tie.
        for (int j = 0; j <= 4; ++j) EXPECT_EQ(S[i][j], 3.0);
        for (int j = 5; j < 9; ++j) EXPECT_EQ(S[i][j], 8.0);
    }
}

TEST(TPitListTest, SurfaceIsTheNearestPitInChebyshevDistance) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> row(0, 39), col(0, 59);
    std::uniform_real_distribution<double> value(0, 100);
    TDoubleMatrix M = Filled(40, 60, 0.0);
    for (auto& r : M)
        for (double& v : r) v = value(gen);
    for (int pits : {1, 3, 17, 200}) {
        SCOPED_TRACE(pits);
        TPitList list;
        for (int k = 0; k < pits; ++k) list.Add(col(gen), row(gen));
        const TDoubleMatrix S = list.Surface(M);
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 60; ++j) {
                int best = 0, bestd = 1 << 30;
                for (int k = 0; k < pits; ++k) {
                    const int d = std::max(std::abs(list[k].X - j), std::abs(list[k].Y - i));
                    if (d < bestd) bestd = d, best = k;
                }
                ASSERT_EQ(S[i][j], M[list[best].Y][list[best].X]) << i << "," << j;
            }
    }
}

// The map is filled in bands of rows, each on its own: bands of one row, of
// sizes that leave a short last band, and one band for all, with pits in
// clusters, far from most bands, duplicated and off the map, give the
// nearest pit of every cell, the earlier of equally near ones.
TEST(TPitListTest, NearestPitsInBandsAreTheNearestInChebyshevDistance) {
    std::mt19937 gen(11);
    const int rows = 45, cols = 50;
    std::uniform_int_distribution<int> row(0, rows - 1), col(0, cols - 1), near(0, 4);
    const std::vector<TPoint> offMap = {{-1, 3}, {cols, 3}, {2, rows}};
    for (int pits : {1, 2, 9, 60, 300}) {
        TPitList list;
        for (int k = 0; k < pits; ++k) {
            if (k % 3 == 0) list.Add(col(gen), row(gen));
            else if (k % 3 == 1) list.Add(near(gen), near(gen));  // a cluster in a corner
            else list.Add(list[k - 1].X, list[k - 1].Y);  // the same place again
        }
        for (const TPoint& p : offMap) list.Add(p.X, p.Y);
        for (int band : {1, 3, 7, 32, 45, 100}) {
            SCOPED_TRACE(std::to_string(pits) + " pits, bands of " + std::to_string(band));
            TIntMatrix nearest(rows, TIntVector(cols, 99));
            list.NearestPits(nearest, band);
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j) {
                    int best = -1, bestd = 1 << 30;
                    for (int k = 0; k < list.Count(); ++k) {
                        if (list[k].X < 0 || list[k].Y < 0 || list[k].X >= cols || list[k].Y >= rows) continue;
                        const int d = std::max(std::abs(list[k].X - j), std::abs(list[k].Y - i));
                        if (d < bestd) bestd = d, best = k;
                    }
                    ASSERT_EQ(nearest[i][j], best) << i << "," << j;
                }
        }
    }
    TPitList none;
    none.Add(-5, -5);
    TIntMatrix nearest(4, TIntVector(3, 7));
    none.NearestPits(nearest, 2);
    EXPECT_EQ(nearest, TIntMatrix(4, TIntVector(3, -1))) << "no pit on the map";
}

}  // namespace
}  // namespace zentrel
