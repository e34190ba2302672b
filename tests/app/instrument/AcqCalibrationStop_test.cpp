// A stop during the full calibration from the instrument window
// (AcqCalibrationSupport.h): the calibration thread runs and shows its
// pictures on the window through the display hooks, so this also runs
// under ThreadSanitizer.
#include "AcqCalibrationSupport.h"

namespace zentrel::test {
namespace {

using AcqCalibrationStopTest = AcqCalibrationTest;

// The stop during a run: the failure message, nothing written, the results
// shown as the globals hold them, the thresholds as they were saved.
TEST_F(AcqCalibrationStopTest, AStopEndsTheRunWithNothingWritten) {
    TAcqForm& w = OpenCalibrating();
    TLaserCamera& laser = *w.Instrument->LaserCamera();
    laser.LaserThresholdLow = 90;
    laser.LaserThresholdHigh = 230;
    TCalibrationState& c = Calibration();
    c.CalibrationError = 0.25;
    c.MaxCalibrationError = 0.5;
    c.CalibratedRadius = 321;
    const TSettingsMap before = AllSettings(IniName());
    const TFileBytes files = CalibrationFiles(*w.Instrument);
    ASSERT_TRUE(Start(w)) << Boxes.join("|").toStdString();
    EXPECT_TRUE(StopCalibration()->isVisible());
    EXPECT_EQ(laser.LaserThresholdLow, 192);
    EXPECT_EQ(w.CenteringMode->currentIndex(), 1);
    // The beam's area at the binning of the zoom in effect (2 on this
    // camera's driver, where the PixeLINK's table has 4).
    ASSERT_EQ(laser.Cam()->Binning(), 2);
    EXPECT_EQ(CalLaserSpotArea, laser.Cam()->DiameterToPixelArea(w.LaserBeamDiameter->text().toDouble(), 2));
    // Once the run has begun: it has taken its first plate shot.
    const auto camera = Sim.World().Cameras().Camera(PlateSerial);
    const int frames = camera->RenderedFrames();
    ASSERT_TRUE(ProcessEventsUntil([&] { return camera->RenderedFrames() > frames; }, 30s));
    w.StopBtnClick();
    ASSERT_TRUE(WaitForTheEnd(w, 60s));
    EXPECT_EQ(Boxes, (QStringList{"Insert Calibration Plate and click OK", "Calibration Failed. Error: Calibration Aborted",
                                  "REMOVE THE CALIBRATION PLATE NOW!!!\r\nPLEASE!!!"}));
    EXPECT_EQ(ChangedKeys(before, AllSettings(IniName())), QStringList());
    EXPECT_EQ(CalibrationFiles(*w.Instrument), files);
    EXPECT_EQ(w.CalError->text(), "0.25");
    EXPECT_EQ(w.MaxCalError->text(), "0.5");
    EXPECT_EQ(w.CalibratedRad->text(), "321");
    EXPECT_EQ(laser.LaserThresholdLow, 90);
    EXPECT_EQ(laser.LaserThresholdHigh, 230);
    EXPECT_EQ(w.CenteringMode->currentIndex(), 0);
    EXPECT_TRUE(w.LoadBtn->isEnabled());
    EXPECT_FALSE(StopCalibration()->isVisible());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(w.Instrument->LaserIsOn);
}

}  // namespace
}  // namespace zentrel::test
