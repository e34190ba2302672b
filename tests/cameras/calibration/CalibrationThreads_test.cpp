// A calibration thread and the main thread together: the display hooks
// answer on the main thread while the run goes on, and the operator's stop
// button, pressed on the main thread in the middle of step 3, ends the run.
#include <gtest/gtest.h>

#include <QToolButton>
#include <atomic>

#include "CalibrationInstrument.h"
#include "cameras/application/ImageData.h"
#include "cameras/windows/UCalibrationStop.h"
#include "platform/Messages.h"

namespace zentrel::test {
namespace {

class CalibrationThreadsTest : public TCalibrationTest {};

TEST_F(CalibrationThreadsTest, HooksRunOnTheMainThreadAndItsStopButtonAbortsTheRun) {
    CreateStopCalibration();
    TCalibrationState& c = State();
    std::atomic<int> images{0}, matrices{0}, elsewhere{0};
    c.ShowMatrixHook = [&](const TByteMatrix&) {
        ++matrices;
        if (!IsMainThread()) ++elsewhere;
    };
    c.ShowImageHook = [&](TImageData& image, bool WithColonies) {
        ++images;
        if (!IsMainThread()) ++elsewhere;
        // The target image of step 3: the operator stops the calibration.
        if (WithColonies && image.Width() > 0) StopCalibration()->BitBtn1->click();
    };
    StopCalibration()->ShowModalish(c.CalibrationAbort);
    Calibrate(true, true);
    StopCalibration()->HideModalish();
    FreeStopCalibration();
    EXPECT_EQ(c.CalibrationErrorText, "Calibration Aborted");
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GE(matrices, 1);  // the new flat field
    EXPECT_EQ(images, 1);
    EXPECT_EQ(Instrument->PlatePositionX, 145);
    EXPECT_EQ(Instrument->PlatePositionY, 44);
    c.ShowImageHook = nullptr;
    c.ShowMatrixHook = nullptr;
}

}  // namespace
}  // namespace zentrel::test
