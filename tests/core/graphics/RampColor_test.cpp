/*
 * Checks the colour ramp of 1148 entries and the mapping of a value between two limits onto it.
 * RampEntry names the expected entry, and RampColor must reach it after scaling, rounding,
 * clamping and, if asked, inverting.
 */
#include "core/graphics/RampColor.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

struct RampCase {
    int entry;
    int red, green, blue;
};

TEST(RampColor, EntriesAtTheBreakPoints) {
    // One channel moves at a time: blue rises to 127, green to 382, blue falls to 637, red rises
    // to 892, green falls to 1147. Entry 300 has green 300 - 127 = 173.
    const RampCase cases[] = {
        {0, 0, 0, 128},      {127, 0, 0, 255},   {128, 0, 1, 255},    {300, 0, 173, 255},
        {382, 0, 255, 255},  {383, 0, 255, 254}, {637, 0, 255, 0},    {638, 1, 255, 0},
        {892, 255, 255, 0},  {893, 255, 254, 0}, {1147, 255, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const TColor colour = RampColor(c.entry, 0, 1147, false);
        EXPECT_EQ(colour, RampEntry(c.entry));
        EXPECT_EQ(RedOf(colour), c.red);
        EXPECT_EQ(GreenOf(colour), c.green);
        EXPECT_EQ(BlueOf(colour), c.blue);
        EXPECT_EQ(colour >> 24, 0u);
    }
}

TEST(RampColor, MapsRangesClampsAndInverts) {
    // Inverting mirrors the entry: 1147 - 300 = 847.
    EXPECT_EQ(RampColor(300, 0, 1147, true), RampEntry(847));
    EXPECT_EQ(RampColor(-5, 0, 1147, false), RampEntry(0));
    EXPECT_EQ(RampColor(5000, 0, 1147, false), RampEntry(1147));
    EXPECT_EQ(RampColor(5000, 0, 1147, true), RampEntry(0));
    // 0.5 of the way: 573.5 rounds to the even 574.
    EXPECT_EQ(RampColor(0.5, 0, 1, false), RampEntry(574));
    EXPECT_EQ(RampColor(1, 0, 255, false), RampEntry(4));  // 4.498
}

TEST(RampColor, EqualLimitsGiveTheFirstEntry) {
    for (double v : {-1.0, 3.0, 7.0}) EXPECT_EQ(RampColor(v, 3, 3, false), RampEntry(0));
    // With equal limits there is nothing to invert, so this is not entry 1147.
    EXPECT_EQ(RampColor(3, 3, 3, true), RampEntry(0));
}

}  // namespace
}  // namespace zentrel
