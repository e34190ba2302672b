#include "StepperPeer.h"

#include <gtest/gtest.h>

#include "PlainPort.h"
#include "SimHarness.h"
#include "devices/stages/vxm/AccelerationTable.h"

namespace zentrel {
namespace {

// The stepper controller over its line, spoken to by a plain port; the
// simulated instrument runs a thousand times faster than the real one.
class StepperPeerTest : public ::testing::Test {
protected:
    test::TSimHarness harness{{{}, 1, 0.001}};
    sim::TStepperPeer& line = static_cast<sim::TStepperPeer&>(
        harness.World().AddLine(std::make_unique<sim::TStepperPeer>(harness.World(), "motor")));
    TComPort port;

    void SetUp() override { test::OpenPlainPort(port, line.Path()); }
    void Send(const QByteArray& text) { ASSERT_TRUE(port.WriteStr(text + "\r")); }
};

// The park program: each group of motions runs at the speed given before
// it, so the slow search for the switches takes its time and the prompt
// comes only after the whole program.
TEST_F(StepperPeerTest, SpeedsOfAProgramApplyToTheMotionsAfterThem) {
    harness.World().Stage().SetXY(40000, 20000);
    Send("B0,C,SA3M2000,SA1M2000,A1M2,A3M2,(,I3M-0,I1M-0,),(,I3M500,I1M500,),SA3M440,SA1M440,"
         "(,I3M-0,I1M-0,),SA3M4000,SA1M4000,(,I3M500,I1M500,),IA3M-0,IA1M-0,R");
    EXPECT_EQ(port.Read(1), "^");
    const int expected = MoveTimeSteps(40000, 2000, 2) + MoveTimeSteps(500, 2000, 2) +
                         MoveTimeSteps(500, 440, 2) + MoveTimeSteps(500, 4000, 2);
    EXPECT_EQ(line.LastRunTime(), expected);
    EXPECT_EQ(harness.World().Stage().X(), 0);
    EXPECT_EQ(harness.World().Stage().Y(), 0);
    // The last speed given stays the motors' setting.
    EXPECT_EQ(line.MotorSpeed(3), 4000);
    EXPECT_EQ(line.MotorSpeed(1), 4000);

    // A speed given after the motion on the line does not change it.
    Send("C,SA3M1000,IA3M2000,SA3M4000,R");
    EXPECT_EQ(port.Read(1), "^");
    EXPECT_EQ(line.LastRunTime(), MoveTimeSteps(2000, 1000, 2));
}

}  // namespace
}  // namespace zentrel
