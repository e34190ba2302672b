// The laser-position step of the calibration on the simulated instrument of
// model 2: the laser position, the target's rotation and the distortion map
// it finds against the world's, the two forms of its point pairs, and its
// failures.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <cstdio>

#include "CalibrationInstrument.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"

namespace zentrel::test {
namespace {

class LaserPositionTest : public TCalibrationTest {
protected:
    void SetUp() override {
        TCalibrationTest::SetUp();
        if (HasFatalFailure()) return;
        CalLaserSpotArea = Laser().LaserAreaInPixels() / 2;
        State().IntensityDrop = 0.5;
    }
    void TearDown() override {
        CalLaserSpotArea = FSpotArea;
        CalPlateRadius = FPlateRadius;
        CalDarkTarget = false;
        TCalibrationTest::TearDown();
    }

private:
    int FSpotArea = CalLaserSpotArea;
    double FPlateRadius = CalPlateRadius;
};

TEST_F(LaserPositionTest, Explore) {
    auto t = Unstarted(true, true);
    ASSERT_TRUE(t->CalibrateExposure());
    const TPointDouble pp = TruePlatePosition();
    Instrument->PlatePositionX = float(pp.X);
    Instrument->PlatePositionY = float(pp.Y);
    Instrument->DotPerMMCal = TrueDPM();
    t->ExposureFlag = false;
    ASSERT_TRUE(t->CalibratePlate());
    bool ok = false;
    try {
        ok = t->CalibrateLaserPosition();
    } catch (const std::exception& e) {
        std::printf("EXC %s\n", e.what());
    }
    Sink.PumpUntilMessages(1000, 0, std::chrono::milliseconds(200));
    TCalibrationState& c = State();
    std::printf("ok=%d LP=%f,%f true=%f,%f rot=%f err=%f max=%f R=%d n=%zu\n", ok,
                Instrument->LaserPositionX, Instrument->LaserPositionY,
                Geometry.Sides[0].Laser.BeamX, Geometry.Sides[0].Laser.BeamY, c.CalRotation, c.CalibrationError,
                c.MaxCalibrationError, c.CalibratedRadius, c.CalVectors[0].size());
    for (const QString& l : Log()) std::printf("%s\n", qPrintable(l));
}

}  // namespace
}  // namespace zentrel::test
