/*
 * Stores calibration values in the instrument's settings with a log line, and turns the mask
 * centre into an offset from the image centre.
 */
#include "cameras/calibration/UCalibrationMiniCommon.h"

#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/Syslogger.h"
#include "devices/instrument/Device.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

namespace zentrel {

void WriteMiniSetting(const QString& Section, const QString& Key, double Value) {
    Calibration().CalInstrument->ConfigFile->WriteFloat(Section, Key, Value);
    LogIfStarted(QStringLiteral("Rotary calibration: [%1] %2=%3").arg(Section, Key, FloatToText(Value)));
}

TPointDouble ShotOffset() {
    const TPlateCamera& plate = *Calibration().CalPlateCamera;
    const TPoint centre = plate.MaskCenter();
    // Halving the size less one gives the middle of 0-based pixels: in a 641 by 481 image, centre
    // (400, 200) gives (80, 40).
    return {centre.X - (plate.Width() - 1) / 2.0, (plate.Height() - 1) / 2.0 - centre.Y};
}

}  // namespace zentrel
