// The calibration toolbox on the simulated instrument of model 2: the display
// hooks, the exposure bisection, the laser-centring move and the
// calibration-point file.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "CalibrationInstrument.h"
#include "cameras/application/ImageData.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "platform/Messages.h"

namespace zentrel::test {
namespace {

// The tools are called directly on the test's thread, outside a calibration run, so the fixture
// fills in the shared calibration state that they work on. Hooks installed there record what would
// be displayed.
class CalibrationToolsTest : public TCalibrationTest {
protected:
    void SetUp() override {
        TCalibrationTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the lines below would dereference an Instrument that may not exist.
        if (HasFatalFailure()) return;
        TCalibrationState& c = State();
        c.CalInstrument = Instrument.get();
        c.CalPlateCamera = &Plate();
        c.CalLaserCamera = &Laser();
        c.CalGear = Instrument->Gear();
        // The hook stores a copy, so a matrix can still be compared after the call that showed it
        // has returned.
        c.ShowMatrixHook = [this](const TByteMatrix& m) { Shown.push_back(m); };
    }

    // A bisection of the laser camera's exposure with each shot shown.
    bool Bisect(double Low, double High, double& X) {
        TImageData image;
        return BisectCalExposure(nullptr, X, Laser(), image, Low, High, CalLaserSpotArea, CalExposureTolerance,
                                 true, false);
    }

    std::vector<TByteMatrix> Shown;
    // Counts shots only in tests that install a ShowImageHook; SetUp installs none.
    int Shots = 0;
};

TEST_F(CalibrationToolsTest, TheBisectionTakesAtMostFourteenShots) {
    State().ShowImageHook = [this](TImageData&, bool) { ++Shots; };
    // Targets below anything, above anything and in between.
    for (const int target : {-1, 1 << 30, CalLaserSpotArea}) {
        Shots = 0;
        double x = 0;
        TImageData image;
        EXPECT_TRUE(BisectCalExposure(nullptr, x, Laser(), image, 0, 100, target, CalExposureTolerance, true, false));
        EXPECT_LE(Shots, 14) << target;
        if (target != CalLaserSpotArea) {
            EXPECT_EQ(Shots, 14) << target;
        }
        EXPECT_GT(Shots, 0);
    }
}

TEST_F(CalibrationToolsTest, TheBisectionEndsAtOnceOnAnAbortOrANarrowInterval) {
    State().ShowImageHook = [this](TImageData&, bool) { ++Shots; };
    // The hook counts shots shown, the world camera counts frames taken; both must stay unchanged
    // to prove that no shot was made.
    const int frames = WorldCamera(LaserSerial)->RenderedFrames();
    // -1 lies outside the exposure range, so it reveals any write to x by the aborted search.
    double x = -1;
    State().CalibrationAbort = true;
    EXPECT_FALSE(Bisect(0, 100, x));
    EXPECT_EQ(x, -1);
    State().CalibrationAbort = false;
    EXPECT_TRUE(Bisect(40, 40 + CalExposureTolerance, x));
    // An interval already as narrow as the tolerance is answered with its midpoint, without a
    // shot.
    EXPECT_EQ(x, 40 + CalExposureTolerance / 2);
    EXPECT_EQ(Shots, 0);
    EXPECT_EQ(WorldCamera(LaserSerial)->RenderedFrames(), frames);
}

TEST_F(CalibrationToolsTest, ASingleMatrixIsShownScaledToItsRangeAndAConstantOneNotAtAll) {
    const std::vector<float> ramp = {-1, 0, 1, 2, 3, 4};
    ShowSingleMatrix(nullptr, ramp.data(), 3, 2);
    ASSERT_EQ(Shown.size(), 1u);
    // The range -1 to 4 spans 5, so each unit is worth 255 / 5 = 51: -1 becomes 0, 0 becomes 51
    // and 4 becomes 255. The data is read row by row, three columns wide.
    EXPECT_EQ(Shown[0], (TByteMatrix{{0, 51, 102}, {153, 204, 255}}));
    const std::vector<float> constant(6, 2.5f);
    ShowSingleMatrix(nullptr, constant.data(), 3, 2);
    ShowSingleMatrix(nullptr, nullptr, 3, 2);
    // A constant matrix has no range to scale by, and a null pointer has no data; neither reaches
    // the hook, so the count stays at the ramp's one.
    EXPECT_EQ(Shown.size(), 1u);
}

TEST_F(CalibrationToolsTest, WithoutAHookNothingRunsNotEvenTheMainThreadsEvents) {
    State().ShowMatrixHook = nullptr;
    TImageData image;
    const size_t before = Sink.Messages().size();
    // The message stays queued until something on this thread processes events, so its arrival in
    // Sink shows whether a display call did so.
    PostMessage(Sink.Handle(), WM_CALIBRATIONDONE);
    ShowImage(nullptr, image, false);
    ShowMatrix(nullptr, TByteMatrix{{1}});
    EXPECT_EQ(Sink.Messages().size(), before);
    // With a hook the main thread's events are let through afterwards.
    State().ShowImageHook = [this](TImageData&, bool) { ++Shots; };
    ShowImage(nullptr, image, true);
    EXPECT_EQ(Shots, 1);
    EXPECT_EQ(Sink.Messages().size(), before + 1);
}

TEST_F(CalibrationToolsTest, CentringAtAPointBeyondTheStageFailsWithoutAMove) {
    TGizmo& gear = *Instrument->Gear();
    ASSERT_TRUE(gear.MoveWait(100, 50));
    const int frames = WorldCamera(LaserSerial)->RenderedFrames();
    // Each pair breaks one axis limit and keeps the other coordinate valid, so both axes' checks
    // are exercised.
    for (const auto& [x, y] : {std::pair{gear.XMax() + 1, 50.0f}, std::pair{100.0f, -1.0f}}) {
        EXPECT_FALSE(MoveAndCenterLaser(x, y)) << x << "," << y;
        EXPECT_EQ(gear.Xpos(), 100);
        EXPECT_EQ(gear.Ypos(), 50);
    }
    EXPECT_EQ(WorldCamera(LaserSerial)->RenderedFrames(), frames);
}

TEST_F(CalibrationToolsTest, TheBiggestDotsCentreIsFoundFromTheImageCentreWithYUp) {
    // The dot search takes a real shot, so the plate camera's exposure must be found first.
    ASSERT_TRUE(Unstarted(true, false)->CalibrateExposure());
    Plate().SetNewRadius(CalMaskRadius);
    Plate().PositiveImage = true;
    const TPointDouble p = TruePlatePosition();
    // The target's centre 2 mm right of and 1 mm above the image centre.
    ASSERT_TRUE(Instrument->Gear()->MoveWait(float(p.X + 2), float(p.Y - 1)));
    Instrument->PlateLight(1);
    TPointDouble centre;
    ASSERT_TRUE(FindBiggestDotCenter(nullptr, centre));
    // The result is in pixels, so the 2 mm and 1 mm shifts are multiplied by the world's dots per
    // mm. Lowering the stage's Y by 1 mm gives a positive Y here.
    EXPECT_NEAR(centre.X, 2 * TrueDPM(), 1.5);
    EXPECT_NEAR(centre.Y, 1 * TrueDPM(), 1.5);
    // A plate without dots: the error procedure's text and False.
    Sim->World().Optics().SetScene(0, sim::EmptyScene());
    EXPECT_FALSE(FindBiggestDotCenter(nullptr, centre));
    EXPECT_TRUE(Errors().contains("ERROR: Cannot find the center!"));
}

TEST_F(CalibrationToolsTest, TheCalibrationPointFileHoldsFourRowsOfTheFitsPairs) {
    TCalibrationState& c = State();
    c.CalVectors = {TDoubleVector{0.0, 41.5}, TDoubleVector{0.0, -12.25}, TDoubleVector{0.5, 40.75},
                    TDoubleVector{-1.0, -13.0}};
    SaveVectors();
    QFile written(Instrument->VectorsFileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile fixture(FixturePath("cameras/two-pairs.cpt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Four leading bytes, then four rows of 4 bytes plus two 8-byte doubles: 4 + 4 * 20 = 84. The
    // comparison with the fixture then pins the layout byte for byte.
    EXPECT_EQ(bytes.size(), 4 + 4 * (4 + 8 * 2));
    EXPECT_EQ(bytes, fixture.readAll());
}

}  // namespace
}  // namespace zentrel::test
