/*
 * Checks the text protocol and the arithmetic of the rotary stage, which has a turning table and a
 * radial axis. Commands and replies are compared as plain text. A motion is planned from a
 * position in steps and a change in degrees and millimetres, and yields both the signed steps to
 * send and the position reached.
 */
#include "devices/stages/baby/BabyProtocol.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(BabyProtocol, CommandTexts) {
    // On is sent as BL and off as BH. In the speed command only the VL value follows the argument.
    const struct {
        QByteArray text, expected;
    } rows[] = {
        {RotaryIdentifyCommand(), "wy"},
        {RotarySpeedCommand('X', 4000), "AXAC20000;VB1000;VL4000;"},
        {RotarySpeedCommand('Y', 1), "AYAC20000;VB1000;VL1;"},
        {RotaryMoveCommand(-800, 0), "AXLP0;AAMR-800,0;GN;"},
        {RotaryMoveCommand(200, -2268), "AXLP0;AAMR200,-2268;GN;"},
        {RotaryParkHomeCommand(), "AYVL1000;MR200;GO;HL;KR;AALP0,0;"},
        {RotaryParkSpeedCommand(4000, 20000), "AAAC20000,20000;VB1000,1000;VL4000,20000;"},
        {RotarySwitchCommand(RotaryPlateLightBit, true), "BL4;"},
        {RotarySwitchCommand(RotaryPlateLightBit, false), "BH4;"},
        {RotarySwitchCommand(RotaryLaserBit, true), "BL5;"},
        {RotarySwitchCommand(RotaryLaserBit, false), "BH5;"},
        {FramedRotaryCommand("BL4;"), "BL4;\n\r"},
        {FramedRotaryCommand("wy"), "wy\n\r"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.text, row.expected);
}

// Characters 3 to 5, counted from 1, of a reply longer than 5 characters.
TEST(BabyProtocol, IdentificationReplies) {
    // A leading line feed and carriage return fill the first two places, which puts UMX at the
    // third. Five characters ending in UMX are still too short.
    const struct {
        QByteArray reply;
        bool controller;
    } rows[] = {
        {"UMX", false},       {"abUMX", false},        {"abUMXcd", true},
        {"abUMX ", true},     {"\n\rUMX-2 1.04\n\r", true}, {"", false},
        {"abcUMXd", false},   {"aUMXbcd", false},      {"abumxcd", false},
        {"abUMYcd", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsRotaryControllerReply(row.reply), row.controller) << row.reply.toStdString();
}

TEST(BabyProtocol, Acknowledgements) {
    // Only the first character counts, so text after the mark is accepted and a line break before
    // it is not.
    const struct {
        QByteArray text;
        bool acknowledges;
    } rows[] = {
        {"!", true}, {"!\n\r", true}, {"!garbage", true}, {"\n\r!", false}, {"", false}, {"t\n\r", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsRotaryAcknowledgement(row.text), row.acknowledges) << row.text.toStdString();
}

TEST(BabyProtocol, SpeedsAreKeptWithinOneTo20000) {
    const int rows[][2] = {{-5, 1}, {0, 1}, {1, 1}, {4000, 4000}, {20000, 20000}, {20001, 20000}};
    for (const auto& row : rows) EXPECT_EQ(LimitRotarySpeed(row[0]), row[1]) << row[0];
}

// Degrees and millimetres per step: a full turn is 360 / 0.1125 = 3200 steps, and 36 mm of travel
// come to 2268.
constexpr float XStep = 0.1125f, YStep = 0.015875f;

// The table takes the shorter way round; the radial target stays within the
// model's travel.
TEST(BabyProtocol, RelativeMotions) {
    // The table position wraps at 3200 steps: from 3100, 22.5 degrees are 200 steps and end at
    // 100. An exact half turn keeps its sign. From radial step 100, -10 mm would pass 0, so only
    // -100 steps are sent.
    const struct {
        const char* name;
        TPoint from;
        double da, dr;
        float travel;
        int h, l;
        TPoint to;
    } rows[] = {
        {"270 degrees go back 90", {0, 0}, 270, 0, 36, -800, 0, {2400, 0}},
        {"-270 go forward 90", {0, 0}, -270, 0, 36, 800, 0, {800, 0}},
        {"past the index", {3100, 0}, 22.5, 0, 36, 200, 0, {100, 0}},
        {"back past the index", {100, 0}, -22.5, 0, 36, -200, 0, {3100, 0}},
        {"half a turn forward", {0, 0}, 180, 0, 36, 1600, 0, {1600, 0}},
        {"half a turn back", {0, 0}, -180, 0, 36, -1600, 0, {1600, 0}},
        {"a turn and a half", {0, 0}, 540, 0, 36, 1600, 0, {1600, 0}},
        {"whole turns", {5, 0}, 720, 0, 36, 0, 0, {5, 0}},
        {"model 3 stops at 36 mm", {0, 0}, 0, 40, 36, 0, 2268, {0, 2268}},
        {"model 4 stops at 56 mm", {0, 0}, 0, 60, 56, 0, 3528, {0, 3528}},
        {"nothing below 0", {0, 100}, 0, -10, 36, 0, -100, {0, 0}},
        {"both axes", {800, 630}, 45, 5, 56, 400, 315, {1200, 945}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TRotaryMotion m = PlanRotaryMotion(row.from, row.da, row.dr, XStep, YStep, row.travel);
        EXPECT_EQ(m.h, row.h);
        EXPECT_EQ(m.l, row.l);
        EXPECT_EQ(m.Position, row.to);
    }
}

TEST(BabyProtocol, TravelAndParkTimes) {
    // The slower axis decides, plus one second: 10 / 0.015875 is about 630 steps, some 157 ms at
    // 4000, against 22 ms for the table.
    EXPECT_EQ(RotaryTravelTime(10, XStep, YStep, 4000, 4000), 1157);
    EXPECT_EQ(RotaryTravelTime(-10, XStep, YStep, 4000, 4000), 1157);
    EXPECT_EQ(RotaryTravelTime(0, XStep, YStep, 4000, 4000), 1000);
    // The table is the slower axis here: 90 / 0.1125 steps at 100 a second.
    EXPECT_EQ(RotaryTravelTime(90, XStep, YStep, 100, 20000), 9000);
    // Parking adds no second. The table needs 3200 / 4000 s = 800 ms, longer than 36 mm of radial
    // travel, but 56 mm is 3528 steps and takes 882 ms.
    EXPECT_EQ(RotaryParkTime(360, 36, XStep, YStep, 4000, 4000), 800);
    EXPECT_EQ(RotaryParkTime(360, 56, XStep, YStep, 4000, 4000), 882);
}

}  // namespace
}  // namespace zentrel
