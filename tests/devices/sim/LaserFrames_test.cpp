// The laser camera of the simulated instrument: what passes a dot target
// and where a colony's scatter pattern lies, in the sense in which the
// centring converges.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraFrames.h"
#include "FrameMeasures.h"
#include "SimHarness.h"
#include "database/constants/Constants1.h"

namespace zentrel {
namespace {

using sim::TSimFrame;
using sim::TSimFrameRequest;

constexpr double LaserStepMM = 0.0025;
constexpr int LaserBinning = 4;

// A model-2 world with the laser on and no noise.
struct TLaserStage {
    explicit TLaserStage(double diameter = 0.8) {
        World().Optics().SetNoiseLevel(0);
        sim::TSimGeometry g = World().Optics().Geometry();
        g.Sides[0].Laser.Diameter = diameter;
        World().Optics().SetGeometry(g);
        World().Stage().SetSwitch(sim::TSimSwitch::Laser, true);
    }
    sim::TSimWorld& World() { return Sim.World(); }
    sim::TSimLaserOptics Laser() { return World().Optics().Geometry().Sides[0].Laser; }
    // The stage position that puts scene point (qx, qy) under the beam,
    // shifted so that the point lies (dx, dy) mm from it in the laser
    // camera's columns and rows.
    void PutUnderBeam(double qx, double qy, double dx = 0, double dy = 0) {
        const sim::TSimLaserOptics l = Laser();
        World().Stage().SetXY(std::llround((l.BeamX - qx + dx) / LaserStepMM), std::llround((l.BeamY + qy + dy) / LaserStepMM));
    }
    TSimFrame Shot(double exposure = 0.0005) {
        TSimFrameRequest r;
        r.Binning = LaserBinning;
        r.Bits = 16;
        r.Exposure = exposure;
        return sim::RenderLaserFrame(World(), r);
    }
    test::TSimHarness Sim;
};

TEST(SimLaserCamera, BeamIsGaussianAtTheBeamPixelLinearInExposureAndBinnedArea) {
    TLaserStage stage;
    const TSimFrame frame = stage.Shot();
    ASSERT_EQ(frame.Width, 512);
    const test::TCentre spot = test::WeightedCentre(frame);
    EXPECT_NEAR(spot.X, 255.5 + 9, 0.05);  // (+9, -5) from the centre at binning 4
    EXPECT_NEAR(spot.Y, 255.5 - 5, 0.05);
    EXPECT_NEAR(test::FrameSum(stage.Shot(0.00025)) / test::FrameSum(frame), 0.5, 0.002);
    TSimFrameRequest one;
    one.Bits = 16;
    one.Exposure = 0.0005;
    one.Left = one.Top = 512, one.Width = one.Height = 1024;  // the whole beam, a sixteenth of the light per pixel
    EXPECT_NEAR(test::FrameSum(sim::RenderLaserFrame(stage.World(), one)) / test::FrameSum(frame), 1.0, 0.002);
    EXPECT_EQ(test::CountAtTop(stage.Shot(0.01)) > 0, true);  // saturating
    stage.World().Stage().SetSwitch(sim::TSimSwitch::Laser, false);
    EXPECT_EQ(test::FrameSum(stage.Shot()), 0);
}

TEST(SimLaserCamera, DarkTargetDotPassesTheBeamAndTheTargetBlocksIt) {
    TLaserStage stage;
    const double beam = test::FrameSum(stage.Shot());
    stage.World().Optics().SetScene(0, sim::TargetScene(true, 2, 0.0));
    const TPointDouble dot = CalibrationRings(2, 0)[0].GetXY(3, 0.0);
    stage.PutUnderBeam(dot.X, dot.Y);
    EXPECT_GT(test::FrameSum(stage.Shot()) / beam, 0.1);
    stage.PutUnderBeam(2.8 * std::cos(0.31), 2.8 * std::sin(0.31));  // between the central dot and the first ring
    EXPECT_LT(test::FrameSum(stage.Shot()) / beam, 0.01);
    // The light that passes a dot beside the beam lies on the dot's side.
    stage.PutUnderBeam(dot.X, dot.Y, 0.2, 0);
    EXPECT_GT(test::WeightedCentre(stage.Shot()).X, 264.5);
}

// Step 1 of the calibration sets the laser's exposure at X 0 on the plate
// row: there the beam passes beside the dark target's holder as through the
// open stage; 20 mm from the target's outline the holder takes all but 0.2 %.
TEST(SimLaserCamera, TheDarkTargetsHolderLeavesTheBeamOpenWhereTheExposureIsSet) {
    TLaserStage stage;
    const double plateRow = stage.World().Optics().Geometry().Sides[0].Plate.AxisY;
    stage.World().Stage().SetXY(0, std::llround(plateRow / LaserStepMM));
    const TSimFrame open = stage.Shot();
    stage.World().Optics().SetScene(0, sim::TargetScene(true, 2, 0.0));
    EXPECT_TRUE(stage.Shot().Pixels == open.Pixels);
    stage.PutUnderBeam(CalPlateWidth / 2 + 20, 0);
    EXPECT_NEAR(test::FrameSum(stage.Shot()) / test::FrameSum(open), sim::TSimScene::DarkBackground,
                0.1 * sim::TSimScene::DarkBackground);  // the faint pixels round down
}

TEST(SimLaserCamera, ClearTargetDotDimsTheBeamByItsTransmission) {
    TLaserStage stage(0.3);
    const double beam = test::FrameSum(stage.Shot());
    sim::TSimScene target = sim::TargetScene(false, 2, 0.0);
    target.DotTransmission = 0.25;
    stage.World().Optics().SetScene(0, target);
    const TPointDouble dot = CalibrationRings(2, 0)[1].GetXY(7, 0.0);
    stage.PutUnderBeam(dot.X, dot.Y);
    EXPECT_NEAR(test::FrameSum(stage.Shot()) / beam, 0.25, 0.005);
    stage.PutUnderBeam(dot.X, dot.Y, 0.3, 0);  // the dark dot beside the beam pushes the light away
    EXPECT_LT(test::WeightedCentre(stage.Shot()).X, 264.5);
}

TEST(SimLaserCamera, ColonyScatterCentreMovesBySixTenthsOfItsOffset) {
    TLaserStage stage;
    constexpr double Radius = 2.0;
    stage.World().Optics().SetScene(0, sim::ColonyPlate({{10.0, -5.0, Radius}}, 4));
    const double pitch = stage.Laser().PixelMM * LaserBinning;
    stage.PutUnderBeam(10.0, -5.0);
    const test::TCentre centred = test::WeightedCentre(stage.Shot());
    EXPECT_NEAR(centred.X, 264.5, 0.5);
    EXPECT_NEAR(centred.Y, 250.5, 0.5);
    for (const double d : {0.5, 1.0, 1.5, Radius}) {
        for (const int axis : {0, 1}) {
            stage.PutUnderBeam(10.0, -5.0, axis == 0 ? d : 0, axis == 1 ? d : 0);
            const test::TCentre c = test::WeightedCentre(stage.Shot());
            const double moved = axis == 0 ? c.X - centred.X : c.Y - centred.Y;
            EXPECT_NEAR(moved, 0.6 * d / pitch, 0.06 * d / pitch) << d << " axis " << axis;
        }
    }
}

}  // namespace
}  // namespace zentrel
