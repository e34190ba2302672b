// The instrument models of the simulated world: the rotary stages' true
// geometry against the instrument's own transform, and the two-sided
// instrument's sides with their own scenes and lights.
#include <gtest/gtest.h>

#include "../TestDevice.h"
#include "CameraFrames.h"
#include "FrameMeasures.h"
#include "InstrumentPose.h"
#include "SimHarness.h"

namespace zentrel {
namespace {

sim::TSimOptions WorldOfModel(uint8_t model) {
    sim::TSimOptions options;
    options.Model = model;
    return options;
}

// Goes round the loop: the device turns a plate point into a stage position, the simulated world
// places the scene at that position, and the point must then lie under the beam. A sign or angle
// error in either of the two shows as a distance from the beam.
TEST(SimInstrumentModels, RotaryTransformWithTheTrueValuesPutsPlatePointsUnderTheBeam) {
    for (const uint8_t model : {uint8_t(3), uint8_t(4)}) {
        test::TSimHarness sim(WorldOfModel(model));
        const sim::TSimOpticsSnapshot optics = sim.World().Optics().Snapshot(0);
        const sim::TSimRotaryGeometry& r = optics.Geometry.Rotary;
        test::TTestDevice device(model);
        // The device gets the simulation's own geometry in place of calibrated values, so what
        // remains is the difference between the two transforms plus the narrowing to float, well
        // within the 0.01 allowed.
        device.RotationCenterX = float(r.CentreX);
        device.RotationCenterY = float(r.CentreY);
        device.BB_PlatePositionY = float(r.PlateRadial);
        device.BB_LaserPositionX = float(optics.Geometry.Sides[0].Laser.BeamX);
        device.BB_LaserPositionY = float(optics.Geometry.Sides[0].Laser.BeamY);
        device.Deviation = float(r.Deviation);
        double beamX = 0, beamY = 0;
        sim::BeamInWorld(optics, 0, beamX, beamY);
        for (const TPointDouble& q : {TPointDouble(10, 5), TPointDouble(-20, 12), TPointDouble(3, -25),
                                      TPointDouble(1.5, -1), TPointDouble(-30, -8)}) {
            const TPointDouble stage = device.BB_PlateToStage(q);
            const sim::TSimPlacement at = sim::ScenePlacement(optics, 0, {stage.X, stage.Y});
            double x = 0, y = 0;
            at.ToWorld(q.X - r.CentreX, q.Y - r.CentreY, x, y);  // the scene sits on the turntable's centre
            EXPECT_NEAR(x, beamX, 0.01) << int(model) << " " << q.X << "," << q.Y;
            EXPECT_NEAR(y, beamY, 0.01) << int(model) << " " << q.X << "," << q.Y;
        }
    }
}

TEST(SimInstrumentModels, RotaryPlateCameraSeesTheSpotAtTheTrueBeamPosition) {
    for (const uint8_t model : {uint8_t(3), uint8_t(4)}) {
        test::TSimHarness sim(WorldOfModel(model));
        // The centre below is weighted over the whole frame with no background taken off, so noise
        // anywhere in the picture would pull it away from the spot.
        sim.World().Optics().SetNoiseLevel(0);
        sim.World().Lights().SetLaser(true);
        const sim::TSimGeometry g = sim.World().Optics().Geometry();
        sim::TSimFrameRequest r;
        r.Bits = 16;
        r.Exposure = 0.0002;
        const test::TCentre spot = test::WeightedCentre(sim::RenderPlateFrame(sim.World(), r));
        double x = 0, y = 0;
        // The expected pixel comes from the separate reference model in FrameMeasures.h, which
        // includes the lens distortion, and not from the renderer under test.
        test::PlatePixel(g.Sides[0].Plate, g.Sides[0].Laser.BeamX, g.Sides[0].Laser.BeamY, x, y);
        EXPECT_NEAR(spot.X, x, 0.2) << int(model);
        EXPECT_NEAR(spot.Y, y, 0.2) << int(model);
    }
}

TEST(SimInstrumentModels, EachSideOfTheTwoSidedInstrumentSeesItsOwnSceneAndLights) {
    test::TSimHarness sim(WorldOfModel(5));
    sim::TSimWorld& world = sim.World();
    world.Optics().SetNoiseLevel(0);
    sim::TSimGeometry g = world.Optics().Geometry();
    g.PelsoraVersion = 1;  // plate light on BY's output, each laser on its own X drive's
    world.Optics().SetGeometry(g);
    // Each side's stage at its plate camera's axis; side A's X counts run reversed.
    sim.AddServoLine("AX").SetEncoder(int(std::lround(-g.Sides[0].Plate.AxisX * 1000)));
    // The encoders count 1000 to the millimetre, so an axis at 12.5 mm is set as 12500.
    sim.AddServoLine("AY").SetEncoder(int(std::lround(g.Sides[0].Plate.AxisY * 1000)));
    sim.AddServoLine("BX").SetEncoder(int(std::lround(g.Sides[1].Plate.AxisX * 1000)));
    sim.AddServoLine("BY").SetEncoder(int(std::lround(g.Sides[1].Plate.AxisY * 1000)));
    // Side A gets a clear target and side B a dark one, so a frame drawn from the wrong side's
    // scene shows in its mean.
    world.Optics().SetScene(0, sim::TargetScene(false, 5, 0.0));
    world.Optics().SetScene(1, sim::TargetScene(true, 5, 0.0));

    sim::TSimFrameRequest a, b;
    a.Exposure = b.Exposure = 0.015;
    b.Side = 1;
    // Measured before BY is switched on, to show that the brightness that follows comes from that
    // output alone.
    EXPECT_EQ(test::FrameMean(sim::RenderPlateFrame(world, a)), 0);  // light off
    world.SetDigitalOutput("BY", true);
    const double clear = test::FrameMean(sim::RenderPlateFrame(world, a));
    const sim::TSimFrame dark = sim::RenderPlateFrame(world, b);
    // The dark side must stay below a tenth of the clear one: for a clear mean of 200, below 20.
    EXPECT_GT(clear, 128);
    EXPECT_LT(test::FrameMean(dark), 0.1 * clear);
    // Side B's central dot at its own image centre.
    const test::TCentre dot = test::WeightedCentre(dark, 511.5, 639.5, 16, 1);
    // The window of 16 pixels around the centre keeps other marks of the target out of the
    // weighting, and the background of 1 drops the faint dark field. The centre follows from (size
    // - 1) / 2, as 1023 / 2 = 511.5.
    EXPECT_NEAR(dot.X, 511.5, 0.2);
    EXPECT_NEAR(dot.Y, 639.5, 0.2);

    a.Exposure = b.Exposure = 0.0002;
    // Only side A's laser output is on, so side B's frame must stay at exactly 0, which noise
    // would spoil.
    world.SetDigitalOutput("AX", true);
    EXPECT_GT(test::FrameMean(sim::RenderLaserFrame(world, a)), 0);
    EXPECT_EQ(test::FrameMean(sim::RenderLaserFrame(world, b)), 0);
    // Sides are numbered 0 and 1; a request for side 2 is answered with a frame that carries an
    // error text.
    b.Side = 2;
    EXPECT_FALSE(sim::RenderLaserFrame(world, b).Error.isEmpty());
}

TEST(SimInstrumentModels, MicroscopeSeesTheSceneUnderItsPosition) {
    test::TSimHarness sim;
    sim::TSimWorld& world = sim.World();
    world.Optics().SetNoiseLevel(0);
    world.Optics().SetScene(0, sim::ColonyPlate({{0.0, 0.0, 1.0}}, 2));
    world.Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
    const sim::TSimCameraOptics m = world.Optics().Geometry().Sides[0].Microscope;
    sim::TSimFrameRequest r;
    r.Exposure = 0.01;
    // The stage is set in steps of 0.0025 mm, so an axis at 10 mm would be 4000 steps. At this
    // position the colony at the scene's origin lies under the microscope.
    world.Stage().SetXY(std::llround(m.AxisX / 0.0025), std::llround(m.AxisY / 0.0025));
    const sim::TSimFrame onColony = sim::RenderMicroscopeFrame(world, r);
    // Pixel 639 is the middle column only for a width of 1280, so the comparisons below rest on
    // this.
    ASSERT_EQ(onColony.Width, 1280);
    // The colony takes most light away at the image centre, less towards its edge at 1 mm.
    EXPECT_LT(onColony.At(639, 511), onColony.At(639 + int(0.9 * m.DPM), 511));
    // Moves 3 mm along X, which leaves the edge of the 1 mm colony 2 mm from the image centre.
    world.Stage().SetXY(std::llround((m.AxisX + 3) / 0.0025), std::llround(m.AxisY / 0.0025));
    const sim::TSimFrame beside = sim::RenderMicroscopeFrame(world, r);
    EXPECT_GT(test::FrameMean(beside), test::FrameMean(onColony));
    // Two pixels far apart agree within 2 levels, so the field beside the colony is evenly lit and
    // the brighter mean does not come from a single bright patch.
    EXPECT_NEAR(beside.At(200, 200), beside.At(1000, 800), 2);
}

}  // namespace
}  // namespace zentrel
