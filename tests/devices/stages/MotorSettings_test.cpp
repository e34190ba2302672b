/*
 * Checks how ReadMotorSettings turns the integer counts of the "Motors" section into millimetres
 * for sides A and B. Each test builds its own in-memory ini, writes just the keys it is about and
 * reads once, so every other value comes from the defaults. The sides differ in sign: A's X values
 * come out positive and B's negative.
 */
#include "devices/stages/MotorSettings.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// The tolerance absorbs the two-decimal expectations: 305000 counts at 1500 per mm give 203.3333,
// not 203.33.
void ExpectRect(const TRectF& r, float left, float top, float right, float bottom) {
    EXPECT_NEAR(r.Left, left, 0.005);
    EXPECT_NEAR(r.Top, top, 0.005);
    EXPECT_NEAR(r.Right, right, 0.005);
    EXPECT_NEAR(r.Bottom, bottom, 0.005);
}

TEST(MotorSettingsTest, DefaultsGiveBothSidesRectangles) {
    auto ini = TIniFile::InMemory("main.ini");
    const TMotorSettings s = ReadMotorSettings(*ini);
    EXPECT_TRUE(s.NotConfigured);
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.ConfigurationSpeed, 200);
    EXPECT_EQ(s.HomingSpeed, 500);
    EXPECT_EQ(s.StepsPerRevolution, 3000);
    EXPECT_EQ(s.PeakCurrent, 500);
    EXPECT_EQ(s.ContCurrent, 400);
    ExpectRect(s.A.LaserRect, 0, 0, 203.33f, 99);
    ExpectRect(s.A.PlateRect, 185, 0, 203.33f, 127.33f);
    // The loading rectangle starts 10 mm beyond the red line: 84.5 + 10 = 94.5 for A, -80.5 - 10 =
    // -90.5 for B.
    ExpectRect(s.A.LoadingRect, 94.5f, 66.67f, 203.33f, 127.33f);
    ExpectRect(s.B.LaserRect, -203.33f, 0, 0, 95);
    ExpectRect(s.B.PlateRect, -203.33f, 0, -185, 127.33f);
    ExpectRect(s.B.LoadingRect, -203.33f, 66.67f, -90.5f, 127.33f);
    EXPECT_FLOAT_EQ(s.A.XRed, 84.5f);
    EXPECT_FLOAT_EQ(s.B.XRed, -80.5f);
    EXPECT_FLOAT_EQ(s.A.PlatePositionX, 200);
    EXPECT_FLOAT_EQ(s.A.PlatePositionY, 118);
    EXPECT_FLOAT_EQ(s.A.LaserPositionX, 44);
    EXPECT_FLOAT_EQ(s.B.LaserPositionX, -49);
    EXPECT_FLOAT_EQ(s.B.LaserPositionY, 59);
    EXPECT_FLOAT_EQ(s.B.LoadingPositionX, -203);
    EXPECT_FLOAT_EQ(s.B.LoadingPositionY, 116);
    for (const QString& com : s.Com) EXPECT_TRUE(com.isEmpty());
}

TEST(MotorSettingsTest, KeysAreReadWithoutRegardToCase) {
    auto ini = TIniFile::InMemory("main.ini");
    // A's X scale is negative, so -150000 / -1500 = 100 mm; B's is positive, so -90000 / 1500 =
    // -60 mm.
    ini->WriteInteger("Motors", "AXred", -150000);
    ini->WriteInteger("Motors", "bxRED", -90000);
    ini->WriteString("Motors", "ax_SERIAL", "4711");
    ini->WriteString("Motors", "B_COMY", "/dev/ttyUSB3");
    ini->WriteInteger("Motors", "version", 3);
    const TMotorSettings s = ReadMotorSettings(*ini);
    EXPECT_FALSE(s.NotConfigured);
    EXPECT_FLOAT_EQ(s.A.XRed, 100);
    EXPECT_FLOAT_EQ(s.B.XRed, -60);
    // The loading edges are derived from XRed, so they follow the written values: 100 + 10 and -60
    // - 10.
    EXPECT_FLOAT_EQ(s.A.LoadingRect.Left, 110);
    EXPECT_FLOAT_EQ(s.B.LoadingRect.Right, -70);
    EXPECT_EQ(s.Serial[axAX], "4711");
    EXPECT_EQ(s.Com[axBY], "/dev/ttyUSB3");
    EXPECT_EQ(s.Version, 3);
}

TEST(MotorSettingsTest, ZeroCountsPerMMLeavesTheGroupInCounts) {
    auto ini = TIniFile::InMemory("main.ini");
    // A zero scale must not be divided by; A's X values then stay raw counts.
    ini->WriteInteger("Motors", "AX_spm", 0);
    const TMotorSettings s = ReadMotorSettings(*ini);
    // With the default scale this would be -277500 / -1500 = 185 mm.
    EXPECT_FLOAT_EQ(s.A.TransPointX, -277500);
    EXPECT_FLOAT_EQ(s.A.LaserRect.Right, -305000);
    EXPECT_FLOAT_EQ(s.A.TransPointY, 99);  // Y keeps its conversion
}

}  // namespace
}  // namespace zentrel
