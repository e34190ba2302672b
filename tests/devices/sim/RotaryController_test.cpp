/*
 * Checks the simulated rotary controller from the text of its commands to what they do to the
 * instrument. The first tests call the splitting, parsing and timing functions directly; the
 * fixture's tests write to a plain port, read the replies and then look at the table and the
 * lights in the harness's world. The controller works apart from the test, so a test first waits
 * for a sign that a command is done: the "!" after a motion, the answer to a query sent behind
 * silent commands, or the line's record of executed commands.
 */
#include <gtest/gtest.h>

#include "LineKinds.h"
#include "PlainPort.h"
#include "RotaryCommands.h"
#include "RotaryControllerPeer.h"
#include "SimHarness.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using sim::TRotaryAxes;

// partial carries an unfinished command from one call to the next: "AYVL1" stays behind, and
// "000;" completes it to AYVL1000. Empty pieces between separators give no command, so ";;" and
// the two-character line end add nothing.
TEST(RotaryCommands, SplitAtSemicolonsAndLineEnds) {
    QByteArray partial;
    EXPECT_EQ(sim::TakeRotaryCommands(partial, "AXLP0;AAMR-800,0;GN;\n\r"),
              (QList<QByteArray>{"AXLP0", "AAMR-800,0", "GN"}));
    EXPECT_TRUE(partial.isEmpty());
    EXPECT_EQ(sim::TakeRotaryCommands(partial, "wy\n\rAYVL1"), QList<QByteArray>{"wy"});
    EXPECT_EQ(partial, "AYVL1");
    EXPECT_EQ(sim::TakeRotaryCommands(partial, "000;MR200"), QList<QByteArray>{"AYVL1000"});
    EXPECT_EQ(sim::TakeRotaryCommands(partial, "\r;;\n"), QList<QByteArray>{"MR200"});
    EXPECT_TRUE(partial.isEmpty());
}

// The prefixes AX, AY and AA select the table, the radial axis or both, and may stand alone.
// Values read before a mistake are kept, so "MR1,,2" is invalid but still holds 1.
TEST(RotaryCommands, Parse) {
    const struct {
        QByteArray command;
        bool selects;
        TRotaryAxes axes;
        QByteArray operation;
        QList<long> values;
        bool valid;
    } rows[] = {
        {"AXAC20000", true, TRotaryAxes::Table, "AC", {20000}, true},
        {"AYVL4000", true, TRotaryAxes::Radial, "VL", {4000}, true},
        {"AAMR-800,0", true, TRotaryAxes::Both, "MR", {-800, 0}, true},
        {"AAAC20000,20000", true, TRotaryAxes::Both, "AC", {20000, 20000}, true},
        {"AY", true, TRotaryAxes::Radial, "", {}, true},
        {"GN", false, TRotaryAxes::Table, "GN", {}, true},
        {"VB1000,1000", false, TRotaryAxes::Table, "VB", {1000, 1000}, true},
        {"BL4", false, TRotaryAxes::Table, "BL", {4}, true},
        {"wy", false, TRotaryAxes::Table, "wy", {}, true},
        {"MR12x", false, TRotaryAxes::Table, "MR", {}, false},
        {"MR1,,2", false, TRotaryAxes::Table, "MR", {1}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command.toStdString());
        const sim::TRotaryCommand c = sim::ParseRotaryCommand(row.command);
        EXPECT_EQ(c.Selects, row.selects);
        // Without a prefix Axes says nothing, and the entries in those rows are only fillers.
        if (row.selects) {
            EXPECT_EQ(c.Axes, row.axes);
        }
        EXPECT_EQ(c.Operation, row.operation);
        EXPECT_EQ(c.Values, row.values);
        EXPECT_EQ(c.Valid, row.valid);
    }
}

// Steps divided by speed give seconds, whatever the sign: 1600 at 4000 is 400 ms and outlasts the
// other axis's 2.5 ms. No distance takes no time, even at speed 0.
TEST(RotaryCommands, MotionTakesTheLongerAxisTime) {
    EXPECT_EQ(sim::RotaryMotionTime(800, 0, 4000, 4000), 200ms);
    EXPECT_EQ(sim::RotaryMotionTime(-1600, 10, 4000, 4000), 400ms);
    EXPECT_EQ(sim::RotaryMotionTime(0, 2268, 4000, 1000), 2268ms);
    EXPECT_EQ(sim::RotaryMotionTime(0, 0, 0, 0), 0ms);
}

// The controller over its line, spoken to by a plain port; the simulated
// instrument runs a hundred times faster than the real one.
class RotaryControllerTest : public ::testing::Test {
protected:
    // The order of the members matters: line and table refer into the harness, which must be built
    // first, and the port is destroyed before it.
    test::TSimHarness harness{{{}, 1, 0.01}};
    sim::TRotaryControllerPeer& line = harness.AddRotaryLine();
    sim::TSimRotaryTable& table = harness.World().RotaryTable();
    TComPort port;

    void SetUp() override { test::OpenPlainPort(port, line.Path()); }
    // The line end also closes a last command without a semicolon, such as "wy". A failed
    // assertion leaves only this helper, not the test that called it.
    void Send(const QByteArray& text) { ASSERT_TRUE(port.WriteStr(text + "\n\r")); }
};

TEST_F(RotaryControllerTest, AnswersTheIdentificationQuery) {
    Send("wy");
    EXPECT_EQ(port.Read(14), "\n\rUMX-2 1.04\n\r");
    line.SetIdentification("abUMX");
    // The reply is now exactly this text, so the line ends read above belong to the identification
    // itself.
    Send("wy");
    EXPECT_EQ(port.Read(5), "abUMX");
}

TEST_F(RotaryControllerTest, RelativeMotionIsAcknowledgedWhenItEnds) {
    Send("AXAC20000;VB1000;VL4000;");
    Send("AYAC20000;VB1000;VL4000;");
    Send("AXLP0;AAMR-800,630;GN;");
    EXPECT_EQ(port.Read(3), "!\n\r");
    // A turn has 3200 steps: -800 from 0 wraps to 2400, which is 270 degrees. AXLP0 leaves this
    // position alone, so the next +900 reaches 3300 and wraps to 100.
    EXPECT_EQ(table.TableSteps(), 2400);
    EXPECT_EQ(table.RadialSteps(), 630);
    EXPECT_DOUBLE_EQ(table.AngleDegrees(), 270);
    EXPECT_NEAR(table.RadialMM(), 10.00125, 1e-9);
    Send("AXLP0;AAMR900,-100;GN;");
    EXPECT_EQ(port.Read(3), "!\n\r");
    EXPECT_EQ(table.TableSteps(), 100);  // past the index
    EXPECT_EQ(table.RadialSteps(), 530);
}

TEST_F(RotaryControllerTest, CarriageStopsAtTheEndsOfItsTravel) {
    table.SetRadialLimit(2268);
    Send("AXLP0;AAMR0,5000;GN;");
    // The acknowledgement comes although the carriage moved only 2268 of 5000 steps, so it marks
    // the end of the motion and not the distance.
    EXPECT_EQ(port.Read(3), "!\n\r");
    EXPECT_EQ(table.RadialSteps(), 2268);
    Send("AXLP0;AAMR0,-9000;GN;");
    EXPECT_EQ(port.Read(3), "!\n\r");
    EXPECT_EQ(table.RadialSteps(), 0);
}

// The park homes both axes and sends nothing; a query behind it waits until
// the homing is done.
TEST_F(RotaryControllerTest, ParkHomesBothAxesSilentlyAndLaterCommandsWait) {
    // Both axes first leave 0, or the homing would not show in the final positions.
    Send("AXLP0;AAMR1700,2000;GN;");
    ASSERT_EQ(port.Read(3), "!\n\r");
    Send("AYVL1000;MR200;GO;HL;KR;AALP0,0;");
    Send("AAAC20000,20000;VB1000,1000;VL4000,4000;");
    Send("wy");
    // The answer must start with the first byte read, so a "!" sent by the park would shift the
    // text and fail here.
    EXPECT_EQ(port.Read(14), "\n\rUMX-2 1.04\n\r");
    EXPECT_EQ(table.TableSteps(), 0);
    EXPECT_EQ(table.RadialSteps(), 0);
    // The port otherwise waits up to 10 s, which the expected silence would use up in full.
    port.SetReadTotalTimeout(50);
    EXPECT_EQ(port.Read(1), "");
}

TEST_F(RotaryControllerTest, OutputsSwitchThePlateLightAndTheLaser) {
    sim::TSimLights& lights = harness.World().Lights();
    const struct {
        // The rows build on each other: BL switches an output on and BH off, 4 is the plate light
        // and 5 the laser, and output 3 changes neither.
        QByteArray command;
        bool plateLight, laser;
    } rows[] = {
        {"BL4;", true, false}, {"BL5;", true, true}, {"BH4;", false, true},
        {"BH5;", false, false}, {"BL3;", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command.toStdString());
        const int before = int(line.Executed().size());
        Send(row.command);
        // These commands send no reply, so the line's record is awaited; it holds the command
        // without its semicolon.
        ASSERT_TRUE(line.WaitForExecuted(row.command.chopped(1)));
        // Exactly one entry more shows that the line end sent behind the command does not count as
        // a command.
        EXPECT_EQ(line.Executed().size(), before + 1);
        EXPECT_EQ(lights.PlateLight(), row.plateLight);
        EXPECT_EQ(lights.Laser(), row.laser);
    }
}

TEST(RotaryControllerKind, RunsInTheSimulatorProgram) {
    EXPECT_TRUE(sim::LineKinds().contains("rotary"));
}

}  // namespace
}  // namespace zentrel
