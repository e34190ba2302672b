// Step 2 of the calibration: where the laser spot lies in the laser image.
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "devices/instrument/Device.h"

namespace zentrel {

namespace {
// Both the number of shots and the divisor of the mean.
constexpr int OffsetShots = 10;
}

// Shares ExposureFlag with the exposure step, so both run or neither does.
bool TCalibrationThread::CalibrateLaserOffset() {
    if (!ExposureFlag) return true;
    TCalibrationState& c = Calibration();
    TLaserCamera& laser = *c.CalLaserCamera;
    c.CalInstrument->PlateLight(0);
    TImageData image;
    double x = 0, y = 0;
    for (int i = 0; i < OffsetShots; ++i) {
        laser.Take(&image);
        x += image.Info.CenterX;
        y += image.Info.CenterY;
    }
    const double pitch = laser.PixelPitch();
    // Mean spot position less half the image size, in pixels, times the pitch: a mean X of 330 in
    // a 640 wide image at pitch 0.01 gives 0.1 mm.
    laser.SetCenterOffsetInMM(TPointDouble((x / OffsetShots - laser.Width() * 0.5) * pitch,
                                           (y / OffsetShots - laser.Height() * 0.5) * pitch));
    return true;
}

}  // namespace zentrel
