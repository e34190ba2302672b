// Feedback centring on the rotary stage of model 3 (the turntable and the
// radial carriage on the rotary controller's simulator, driven in plate
// millimetres through the instrument's rotary transforms): the laser
// camera's corrections are turned by the table's angle (GetDelta) before
// they are added to the plate position, so colonies all round the plate,
// seen at different table angles, are centred alike. Turned the other way,
// the corrections of colonies far round the table lead away from them.
#include <gtest/gtest.h>

#include <cmath>

#include "../CameraInstrument.h"
#include "SimColonyScan.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/baby/Baby.h"
#include "optics/SimScene.h"

namespace zentrel {
namespace {

const std::vector<sim::TSimDisc> RoundThePlate = {{8, 3, 1.5}, {-6, 7, 1.5}, {-7, -6, 1.5}, {3, -9, 1.5}};

class RotaryCentringTest : public test::TCameraInstrumentTest {
protected:
    sim::TSimOptions WorldOptions() override { return LongMoveWorld(3); }

    void SetUp() override {
        TCameraInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        Scale = 1;
        Instrument = test::OpenRotaryInstrument(3, *Ini, Sim->AddRotaryLine().Path(), Sink.Handle());
        ASSERT_EQ(Instrument->GetGizmoType(), 3);
        ASSERT_TRUE(Instrument->CreateLaserCamera(Camera(LaserSerial)));
        Sim->World().Lights().SetLaser(true);
        Sim->World().Optics().SetScene(0, sim::ColonyPlate(RoundThePlate, 9));
        test::SetLaserForScan(Laser());
        ASSERT_TRUE(Laser().Take(&Frame));
    }

    void TearDown() override {
        Instrument.reset();
        TCameraInstrumentTest::TearDown();
    }

    // The instrument's rotary transforms set to the world's true geometry,
    // but for its laser position, (ox, oy) mm off the beam; the beam on the
    // laser sensor's centre.
    void TrueGeometryButTheLaser(double ox, double oy) {
        sim::TSimGeometry g = Sim->World().Optics().Geometry();
        g.Sides[0].Laser.BeamPixelX = g.Sides[0].Laser.BeamPixelY = 0;
        Sim->World().Optics().SetGeometry(g);
        const sim::TSimRotaryGeometry& r = g.Rotary;
        TDevice& d = *Instrument;
        d.RotationCenterX = float(r.CentreX);
        d.RotationCenterY = float(r.CentreY);
        d.BB_PlatePositionY = float(r.PlateRadial);
        d.Deviation = float(r.Deviation);
        d.BB_LaserPositionX = float(g.Sides[0].Laser.BeamX + ox);
        d.BB_LaserPositionY = float(g.Sides[0].Laser.BeamY + oy);
    }

    TGetColoniesThread& Thread() { return *Instrument->GetColonies; }
    TLaserCamera& Laser() { return *Instrument->LaserCamera(); }
    TGizmo& Gear() { return *Instrument->Gear(); }

    test::TScopedInstrumentID ID{"DRUV"};
    std::unique_ptr<TDevice> Instrument;
    TImageData Frame;
};

TEST_F(RotaryCentringTest, CorrectionsTurnedByTheTableConvergeAllRoundThePlate) {
    TrueGeometryButTheLaser(0.3, -0.25);
    Thread().CenterMode = 0;
    Thread().maxTrys = 10;
    Thread().reasonabledoubt = 1.6;
    for (const sim::TSimDisc& d : RoundThePlate) {
        SCOPED_TRACE(testing::Message() << "colony " << d.X << "," << d.Y);
        ASSERT_TRUE(Gear().MoveWait(float(d.X), float(d.Y)));
        ASSERT_TRUE(Laser().Take(&Frame));
        const double startScore = Thread().TargetDistance(Frame.Info);
        EXPECT_GT(startScore, 20);
        EXPECT_TRUE(Thread().FindCenterNew(Frame, Thread().Killed, false));
        // The table's steps move the ring by 2 to 3 pixels, and the
        // interpolation, which takes each image axis for one plate axis,
        // lowers the gains once the table has turned them: the ring ends
        // within a few pixels of the target.
        EXPECT_LE(Thread().BestResult, 5.0);
        EXPECT_LE(Thread().History.size(), 12u);
        ASSERT_TRUE(Laser().TakeAt(Thread().BestX, Thread().BestY, &Frame));
        EXPECT_NEAR(Thread().TargetDistance(Frame.Info), Thread().BestResult, 0.5);
    }
}

}  // namespace
}  // namespace zentrel
