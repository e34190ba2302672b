// Step 4 of the calibration: the laser position and the distortion map.
#include "cameras/calibration/UCalibrationThread.h"
#include "platform/Exceptions.h"

namespace zentrel {

bool TCalibrationThread::CalibrateLaserPosition() {
    if (!DistorsionFlag) return true;
    throw Exception("The laser position calibration is not available");
}

}  // namespace zentrel
