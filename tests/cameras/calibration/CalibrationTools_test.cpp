// The calibration toolbox on the simulated instrument of model 2: the display
// hooks, the exposure bisection, the laser-centring move and the
// calibration-point file.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "CalibrationInstrument.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "database/constants/Constants1.h"

namespace zentrel::test {
namespace {

class CalibrationToolsTest : public TCalibrationTest {
protected:
    void SetUp() override {
        TCalibrationTest::SetUp();
        if (HasFatalFailure()) return;
        TCalibrationState& c = State();
        c.CalInstrument = Instrument.get();
        c.CalPlateCamera = &Plate();
        c.CalLaserCamera = &Laser();
        c.CalGear = Instrument->Gear();
    }

    // Counts the shots of a camera through its hook-free frame count.
    int Shows = 0;
};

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
    EXPECT_EQ(bytes.size(), 4 + 4 * (4 + 8 * 2));
    EXPECT_EQ(bytes, fixture.readAll());
}

}  // namespace
}  // namespace zentrel::test
