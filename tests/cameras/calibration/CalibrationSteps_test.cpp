// Steps 1 to 3 of the calibration on the simulated instrument of model 2,
// called one by one on the test's thread: what they find against the world's
// true geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CalibrationInstrument.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "core/numerics/NumericHelpers.h"

namespace zentrel::test {
namespace {

class CalibrationStepsTest : public TCalibrationTest {
protected:
    // Saturated pixels of a shot of Camera at a PercentLogExposure.
    int Saturated(TCustomCamera& Camera, double Percent) {
        Camera.SetPercentLogExposure(Percent);
        TImageData image;
        EXPECT_TRUE(Camera.Take(&image));
        return image.Info.OverflowCount;
    }

    // The exposure E of Camera lies where the saturated count crosses
    // Target, to within the bisection's last interval.
    void ExpectCrossing(TCustomCamera& Camera, int Target) {
        const double e = Camera.PercentLogExposure();
        const double margin = 4 * CalExposureTolerance;
        EXPECT_LE(Saturated(Camera, e - margin), Target) << "at " << e;
        EXPECT_GE(Saturated(Camera, e + margin), Target) << "at " << e;
        Camera.SetPercentLogExposure(e);
    }

    // Steps 1 to 3 of a calibration with both flags.
    std::unique_ptr<TCalibrationThread> FirstThreeSteps() {
        auto t = Unstarted(true, true);
        EXPECT_TRUE(t->CalibrateExposure());
        EXPECT_TRUE(t->CalibrateLaserOffset());
        EXPECT_TRUE(t->CalibratePlate());
        return t;
    }

    // The rotation of the target in the plate image (Y up): the world's
    // camera turns the picture along its rows, which run down, so the
    // target's own turn is seen less the camera's.
    double SeenRotation() const { return TargetRotation - TrueCameraRotation(); }
};

TEST_F(CalibrationStepsTest, ExposuresEndWhereTheSaturatedCountsCrossTheirTargets) {
    auto t = Unstarted(true, false);
    ASSERT_TRUE(t->CalibrateExposure());
    EXPECT_TRUE(Plate().Hasbackground());
    // The exposure part of step 1 looked at the raw frame under the
    // calibration mask at (0, PlatePositionY), with the plate light on.
    EXPECT_EQ(Instrument->Gear()->Xpos(), 0);
    Instrument->PlateLight(1);
    Plate().Raw = true;
    ExpectCrossing(Plate(), CalPlateSpotArea);
    Plate().Raw = false;
    Instrument->PlateLight(0);
    ExpectCrossing(Laser(), CalLaserSpotArea);
}

TEST_F(CalibrationStepsTest, TheLaserOffsetIsTheWorldsBeamOffsetOnTheSensor) {
    auto t = Unstarted(true, false);
    ASSERT_TRUE(t->CalibrateExposure());
    ASSERT_TRUE(t->CalibrateLaserOffset());
    const double pitch = Laser().PixelPitch();
    const double sensorPixel = pitch / Laser().Binning();
    const TPointDouble offset = Laser().CenterOffsetInMM();
    EXPECT_NEAR(offset.X, BeamPixelX * sensorPixel, pitch);
    EXPECT_NEAR(offset.Y, BeamPixelY * sensorPixel, pitch);
}

TEST_F(CalibrationStepsTest, PlatePositionScaleRotationAndTheDotsNumbersAreTheWorlds) {
    auto t = FirstThreeSteps();
    TCalibrationState& c = State();
    EXPECT_NEAR(Instrument->PlatePositionX, TruePlatePosition().X, 0.1);
    EXPECT_NEAR(Instrument->PlatePositionY, TruePlatePosition().Y, 0.1);
    EXPECT_NEAR(Instrument->DotPerMMCal / TrueDPM(), 1.0, 0.005);
    EXPECT_NEAR(c.CalRotation, SeenRotation(), 0.3 * std::numbers::pi / 180);
    ASSERT_TRUE(c.FoundRings);
    ASSERT_EQ(c.RingCount, c.FoundRings->Count());
    EXPECT_GE(c.RingCount, 7);  // the rings inside the 74.4 mm wide target
    EXPECT_EQ((*c.FoundRings)[0].Count(), c.CalRings[0].N);
    const double dpm = TrueDPM();
    for (int k = 0; k < c.FoundRings->Count(); ++k)
        for (const TPointDouble& q : (*c.FoundRings)[k].Items()) {
            // Where the world put dot Index of ring k, seen by the camera.
            const TPointDouble world = c.CalRings[k].GetXY(q.Index, SeenRotation());
            EXPECT_LT((q - dpm * world).Dist(TPointDouble()), 4.0)
                << "ring " << k << " dot " << q.Index << " at " << q.X << "," << q.Y;
        }
}

TEST_F(CalibrationStepsTest, TheTargetsKindFollowsThePlateImagesMeanIntensity) {
    struct TCase {
        bool Dark;
        bool PositiveImage;
        int CenterMode;
    };
    for (const TCase& k : {TCase{true, true, 0}, TCase{false, false, 1}}) {
        SCOPED_TRACE(k.Dark ? "dark" : "clear");
        LayTarget(k.Dark);
        ASSERT_TRUE(Unstarted(true, false)->CalibrateExposure());
        Thread().CenterMode = 7;
        ASSERT_TRUE(Unstarted(false, false)->CalibratePlate());
        EXPECT_EQ(CalDarkTarget, k.Dark);
        EXPECT_EQ(Plate().PositiveImage, k.PositiveImage);
        EXPECT_EQ(Thread().CenterMode, k.CenterMode);
    }
}

TEST_F(CalibrationStepsTest, AClearTargetGivesTheSameGeometry) {
    LayTarget(false);
    auto t = FirstThreeSteps();
    EXPECT_FALSE(CalDarkTarget);
    EXPECT_NEAR(Instrument->PlatePositionX, TruePlatePosition().X, 0.1);
    EXPECT_NEAR(Instrument->PlatePositionY, TruePlatePosition().Y, 0.1);
    EXPECT_NEAR(Instrument->DotPerMMCal / TrueDPM(), 1.0, 0.005);
    EXPECT_NEAR(State().CalRotation, SeenRotation(), 0.3 * std::numbers::pi / 180);
}

TEST_F(CalibrationStepsTest, DefaultMaskSizesFollowTheScaleWithinTheCamerasImage) {
    auto t = FirstThreeSteps();
    const double dpm = Instrument->DotPerMMCal;
    const int W = Plate().Width(), H = Plate().Height();
    EXPECT_EQ(Instrument->DefaultPlateRadius, std::min(H / 2, int(std::lround(CalRadius1 * dpm))));
    EXPECT_EQ(Instrument->DefaultPlateWidth, std::min(W, int(std::lround(CalRadius2 * dpm))));
    EXPECT_EQ(Instrument->DefaultPlateHeight, std::min(H, int(std::lround(CalRadius3 * dpm))));
    EXPECT_EQ(Instrument->TestPlateTempRadius1, std::min(std::min(W, H) / 2 - 1, int(std::lround(CalRadius1 * dpm))));
}

TEST_F(CalibrationStepsTest, APlatePositionOfZeroTakesTheModelsDefault) {
    for (const auto& [x, y] : {std::pair{0.0f, 50.0f}, std::pair{150.0f, 0.0f}}) {
        Instrument->PlatePositionX = x;
        Instrument->PlatePositionY = y;
        auto t = Unstarted(true, false);
        EXPECT_EQ(Instrument->PlatePositionX, Instrument->DefaultPlatePositionX);
        EXPECT_EQ(Instrument->PlatePositionY, Instrument->DefaultPlatePositionY);
    }
}

TEST_F(CalibrationStepsTest, APlatePositionBeyondTheStageMovesTheMaskAndEndsTheCentring) {
    // The target's centre lies 0.4 mm beyond the stage's travel in X.
    const float limit = Instrument->Gear()->XMax();
    Geometry.Sides[0].Plate.AxisX = limit + 0.4;
    Sim->World().Optics().SetGeometry(Geometry);
    // Near the limit, so that the first correction asks for the true position.
    Instrument->PlatePositionX = limit - 0.1f;
    auto t = Unstarted(true, false);
    ASSERT_TRUE(t->CalibrateExposure());
    TImageData image;
    ASSERT_TRUE(Plate().Take(&image));
    const TPoint before = Plate().MaskCenter();
    ASSERT_TRUE(t->CalibratePlate());
    EXPECT_EQ(Log().filter("Warning: Plate Position is beyond the limits").size(), 1) << Log().join("\n").toStdString();
    EXPECT_EQ(Instrument->PlatePositionX, limit);
    EXPECT_NEAR(Instrument->PlatePositionY, TruePlatePosition().Y, 0.1);
    // The dot stays 0.4 mm off: the mask's centre follows it by that many
    // pixels to the left.
    EXPECT_NEAR(Plate().NewMaskCenterX() - before.X, -0.4 * TrueDPM(), 1.5);
    EXPECT_EQ(Plate().NewMaskCenterY(), before.Y);
}

TEST_F(CalibrationStepsTest, AFirstRingWithADotMissingFailsTheStep) {
    LayTarget(true, {{1, 3}});
    auto t = Unstarted(true, true);
    ASSERT_TRUE(t->CalibrateExposure());
    EXPECT_FALSE(t->CalibratePlate());
    EXPECT_TRUE(Errors().contains("ERROR: Not enough dots in the first ring")) << Errors().join("\n").toStdString();
}

TEST_F(CalibrationStepsTest, WithoutTheExposureFlagStepsOneAndTwoDoNothing) {
    const double plate = Plate().PercentLogExposure(), laser = Laser().PercentLogExposure();
    const int frames = WorldCamera(PlateSerial)->RenderedFrames() + WorldCamera(LaserSerial)->RenderedFrames();
    auto t = Unstarted(false, true);
    EXPECT_TRUE(t->CalibrateExposure());
    EXPECT_TRUE(t->CalibrateLaserOffset());
    EXPECT_EQ(Plate().PercentLogExposure(), plate);
    EXPECT_EQ(Laser().PercentLogExposure(), laser);
    EXPECT_EQ(WorldCamera(PlateSerial)->RenderedFrames() + WorldCamera(LaserSerial)->RenderedFrames(), frames);
}

}  // namespace
}  // namespace zentrel::test
