// The calibration run as the window starts it (TCalibrationThread::Create),
// model 2 on the simulated instrument: what a run keeps, what it leaves and
// what a failure or an abort puts back.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <thread>

#include "CalibrationInstrument.h"
#include "cameras/application/ImageData.h"

namespace zentrel::test {
namespace {

class CalibrationRunTest : public TCalibrationTest {
protected:
    // Values a failed run must put back, unlike those a calibration finds.
    void KeepKnownValues() {
        Instrument->PlatePositionX = 146;
        Instrument->PlatePositionY = 45;
        Instrument->LaserPositionX = 80;
        Instrument->LaserPositionY = 95;
        Instrument->DotPerMMCal = 9.0;
        Plate().SetBackground(TSingleVector(size_t(Plate().Width()) * size_t(Plate().Height()), 1.5f));
        Plate().SetNewMaskCenter(TPoint{500, 600});
    }

    void ExpectKnownValuesBack() {
        EXPECT_EQ(Instrument->PlatePositionX, 146);
        EXPECT_EQ(Instrument->PlatePositionY, 45);
        EXPECT_EQ(Instrument->LaserPositionX, 80);
        EXPECT_EQ(Instrument->LaserPositionY, 95);
        EXPECT_EQ(Instrument->DotPerMMCal, 9.0);
        EXPECT_EQ(Plate().Background, TSingleVector(size_t(Plate().Width()) * size_t(Plate().Height()), 1.5f));
        EXPECT_EQ(Plate().NewMaskCenter(), (TPoint{500, 600}));
        EXPECT_FALSE(Plate().Raw);
        EXPECT_FALSE(Instrument->PlateLightIsOn);
        EXPECT_FALSE(Instrument->LaserIsOn);
    }

    int PlateFrames() { return WorldCamera(PlateSerial)->RenderedFrames(); }
    int LaserFrames() { return WorldCamera(LaserSerial)->RenderedFrames(); }
};

TEST_F(CalibrationRunTest, BothFlagsOffRunOnlyTheFirstPartOfStepThree) {
    const int laser = LaserFrames(), plate = PlateFrames();
    Calibrate(false, false);
    EXPECT_EQ(State().CalibrationErrorText, "");
    EXPECT_EQ(LaserFrames(), laser);
    EXPECT_EQ(PlateFrames(), plate + 1);  // the shot that tells the kind of target
    EXPECT_EQ(Instrument->PlatePositionX, 145);
    EXPECT_EQ(Instrument->PlatePositionY, 44);
    EXPECT_EQ(Instrument->DefaultPlateRadius, 355);  // 39 mm at the model's 9.11 pixels per mm
    EXPECT_TRUE(CalDarkTarget);
    EXPECT_EQ(Log().filter(QRegularExpression("Calibrated Plate Position: 145,44$")).size(), 1);
    EXPECT_EQ(Log().filter(QRegularExpression("Calibrated Laser Position: 81.34,94.24$")).size(), 1);
}

TEST_F(CalibrationRunTest, TheExposurePartLeavesItsResultsAndANewFlatField) {
    KeepKnownValues();
    Calibrate(true, false);
    EXPECT_EQ(State().CalibrationErrorText, "");
    EXPECT_NEAR(Instrument->PlatePositionX, TruePlatePosition().X, 0.1);
    EXPECT_NEAR(Instrument->PlatePositionY, TruePlatePosition().Y, 0.1);
    EXPECT_NEAR(Instrument->DotPerMMCal / TrueDPM(), 1.0, 0.005);
    ASSERT_TRUE(Plate().Hasbackground());
    EXPECT_NE(Plate().Background[0], 1.5f);
    EXPECT_TRUE(Plate().BackgroundFrame.empty());
    EXPECT_FALSE(State().FoundRings);
    EXPECT_EQ(State().CalRings.Count(), 0);
    // The laser position is not the exposure part's.
    EXPECT_EQ(Instrument->LaserPositionX, 80);
    const QString plate = QStringLiteral("Calibrated Plate Position: %1,%2")
                              .arg(std::round(Instrument->PlatePositionX * 1000) / 1000)
                              .arg(std::round(Instrument->PlatePositionY * 1000) / 1000);
    EXPECT_TRUE(Log().filter(plate).size() == 1) << plate.toStdString();
}

// An abort while the plate camera's exposure is sought (step 1, after a few
// of its shots) and while the target image is shown (step 3, from the main
// thread): the run ends "Calibration Aborted" with the kept values back.
TEST_F(CalibrationRunTest, AnAbortInAStepEndsTheRunAndPutsTheKeptValuesBack) {
    struct TCase {
        const char* Step;
        int PlateShots;  // abort after this many plate frames; 0: in the display
    };
    for (const TCase& k : {TCase{"exposure", 3}, TCase{"plate", 0}}) {
        SCOPED_TRACE(k.Step);
        KeepKnownValues();
        ClearMessages();
        const int start = PlateFrames();
        std::jthread watcher([&](std::stop_token stop) {
            while (!stop.stop_requested() && k.PlateShots > 0) {
                if (PlateFrames() >= start + k.PlateShots) {
                    State().CalibrationAbort = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        State().ShowImageHook = [&](TImageData&, bool WithColonies) {
            if (k.PlateShots == 0 && WithColonies) State().CalibrationAbort = true;
        };
        Calibrate(true, true);
        watcher.request_stop();
        State().ShowImageHook = nullptr;
        EXPECT_EQ(State().CalibrationErrorText, "Calibration Aborted");
        EXPECT_TRUE(Errors().contains("ERROR: Calibration Aborted")) << Errors().join("\n").toStdString();
        ExpectKnownValuesBack();
    }
}

TEST_F(CalibrationRunTest, ASecondCalibrationIsRefusedWhileOneHoldsTheState) {
    KeepKnownValues();
    const int plate = PlateFrames();
    {
        std::lock_guard running(State().CalibrationLock);
        Calibrate(true, true);
    }
    EXPECT_EQ(PlateFrames(), plate);
    EXPECT_EQ(Log().filter("Calibration refused: another calibration is running").size(), 1);
    EXPECT_EQ(Instrument->PlatePositionX, 146);
    EXPECT_EQ(State().CalInstrument, nullptr);
}

TEST_F(CalibrationRunTest, MoreRingsThanTheTargetHasFailTheRunAndPutTheKeptValuesBack) {
    KeepKnownValues();
    TCalibrationThread t(Instrument.get(), true, true);
    t.Prepare();
    // A target list of three rings, where the world's target shows more.
    const TDotCircleList all = State().CalRings;
    State().CalRings.Clear();
    for (int k = 0; k < 3; ++k) State().CalRings.Add(all[k]);
    t.RunSteps();
    EXPECT_EQ(State().CalibrationErrorText, "Too many rings");
    t.Finish();
    EXPECT_TRUE(Errors().contains("ERROR: Too many rings"));
    ExpectKnownValuesBack();
}

}  // namespace
}  // namespace zentrel::test
