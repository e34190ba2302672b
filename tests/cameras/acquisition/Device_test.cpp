// The instrument object on the simulated instrument of model 2: what it
// takes from its stage, its cameras, its switches and its end.
#include "devices/instrument/Device.h"

#include <gtest/gtest.h>

#include "ColonyInstrument.h"

namespace zentrel {
namespace {

class DeviceTest : public test::TColonyInstrumentTest {};

TEST_F(DeviceTest, TakesScaleAndModelFromItsStageAndStartsAnIdleColonyThread) {
    EXPECT_DOUBLE_EQ(Instrument->Dot_Per_MM, 9.11);
    EXPECT_DOUBLE_EQ(Instrument->Plate->DPM, 9.11);
    EXPECT_EQ(Instrument->Plate->DeviceID, 2);
    EXPECT_EQ(Instrument->GetGizmoType(), 2);
    EXPECT_EQ(Instrument->ConfigFile, Ini.get());
    EXPECT_EQ(Instrument->DefaultPlateRadius, 320);
    EXPECT_EQ(Thread().Owner, Instrument.get());
    EXPECT_EQ(Thread().Gear.load(), Instrument->Gear());
    EXPECT_EQ(Thread().LaserCamera(), Instrument->LaserCamera());
    EXPECT_TRUE(Thread().Ready.WaitFor(std::chrono::seconds(10)));
    EXPECT_FALSE(Thread().Running);
    EXPECT_EQ(Thread().maxTrys, 10);
}

}  // namespace
}  // namespace zentrel
