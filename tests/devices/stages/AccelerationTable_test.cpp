/*
 * Checks the time a motor needs for a move, computed from steps, speed and a row of the
 * acceleration table, against fixed values in milliseconds.
 */
#include "devices/stages/vxm/AccelerationTable.h"

#include <gtest/gtest.h>

using namespace zentrel;

namespace {

struct TMoveTimeCase {
    const char* Name;
    int Steps, Speed, Row, Ms;
};

// The short move, worked out with an acceleration of 8000 and the start speed 141: after 50 steps
// the speed is the root of 141² + 2 * 8000 * 50, about 905, so both ramps take 2 * (905 - 141) /
// 8000 s, or 191 ms.
const TMoveTimeCase MoveTimeCases[] = {
    {"full travel is a trapezoid", 61200, 2000, 2, 30816},
    {"backwards takes as long", -61200, 2000, 2, 30816},
    {"short move is a triangle", 100, 2000, 2, 191},
    {"below the start speed no ramp", 500, 100, 2, 5000},
    {"no steps", 0, 2000, 2, 0},
    {"speed 0", 100, 0, 2, 0},
    {"negative speed", 100, -5, 2, 0},
    {"row below the table uses row 2", 61200, 2000, 0, 30816},
    {"row beyond the table uses row 2", 61200, 2000, 128, 30816},
};

}  // namespace

TEST(AccelerationTable, MoveTimesFollowTheProfile) {
    for (const TMoveTimeCase& c : MoveTimeCases)
        EXPECT_EQ(MoveTimeSteps(c.Steps, c.Speed, c.Row), c.Ms) << c.Name;
}

// 153 mm are 61200 steps; 0.001 mm is 0.4 of a step, rounds to none and takes no time.
TEST(AccelerationTable, MoveTimeInMillimetresRoundsToSteps) {
    EXPECT_EQ(MoveTimeMM(153, 0.0025, 2000, 2), 30816);
    EXPECT_EQ(MoveTimeMM(0.25, 0.0025, 2000, 2), 191);
    EXPECT_EQ(MoveTimeMM(0.001, 0.0025, 2000, 2), 0);
}

TEST(AccelerationTable, RowsHoldAccelerationAndStartSpeed) {
    EXPECT_EQ(VXMAccelTable(1).Acceleration, 4000);
    EXPECT_EQ(VXMAccelTable(1).StartSpeed, 45);
    EXPECT_EQ(VXMAccelTable(2).StartSpeed, 141);
    EXPECT_EQ(VXMAccelTable(127).Acceleration, 508000);
    EXPECT_EQ(VXMAccelTable(127).StartSpeed, 1422);
    EXPECT_EQ(VXMAccelTable(-3).StartSpeed, 141);
    EXPECT_TRUE(IsAccelRow(1));
    EXPECT_TRUE(IsAccelRow(127));
    EXPECT_FALSE(IsAccelRow(0));
    EXPECT_FALSE(IsAccelRow(128));
}
