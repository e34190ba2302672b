/*
 * Stores a finished calibration in the settings file and in the files beside it, so that the two
 * change together. WriteCalibrationResults updates the instrument's exposure fields where asked
 * and stages the file contents, then runs the two key writers inside one batch and commits the
 * staged files last. The key writers read the instrument and its cameras, not the arguments, so
 * the fields must be set before the batch runs.
 */
#include "cameras/calibration/UCalibrationResults.h"

#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/drivers/VideoDevice.h"
#include "core/services/Syslogger.h"
#include "core/text/FileHelpers.h"
#include "devices/instrument/Device.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

// Both pairs of exposure keys take the same two fields: a plate position of 12 lands in
// PlateExposure and in DefaultPlateExposurePosition alike.
void WriteExposureKeys(TDevice& d, TIniFile& Ini) {
    Ini.WriteInteger("Main", "PlateExposure", d.DefaultPlateExposurePosition);
    Ini.WriteInteger("Main", "LaserExposure", d.DefaultLaserExposurePosition);
    Ini.WriteInteger("Main", "DefaultPlateExposurePosition", d.DefaultPlateExposurePosition);
    Ini.WriteInteger("Main", "DefaultLaserExposurePosition", d.DefaultLaserExposurePosition);
    if (const TLaserCamera* laser = d.LaserCamera()) {
        const TPointDouble offset = laser->CenterOffsetInMM();
        Ini.WriteFloat("Laser", "CenterOffsetInMMX", offset.X);
        Ini.WriteFloat("Laser", "CenterOffsetInMMY", offset.Y);
    }
    Ini.WriteFloat("Plate", "PlatePositionX", d.PlatePositionX);
    Ini.WriteFloat("Plate", "PlatePositionY", d.PlatePositionY);
    // The gains sit in the object behind Cam(), which is tested apart from the plate camera
    // itself; without it the three gain keys keep their old values.
    if (d.PlateCamera && d.PlateCamera->Cam()) {
        const TWhiteShading& w = d.PlateCamera->Cam()->WhiteShading;
        Ini.WriteFloat("Plate", "WhiteShadingRed", w.fRedGain);
        Ini.WriteFloat("Plate", "WhiteShadingGreen", w.fGreenGain);
        Ini.WriteFloat("Plate", "WhiteShadingBlue", w.fBlueGain);
    }
    Ini.WriteFloat("Plate", "DPM", d.DotPerMMCal);
    if (d.PlateCamera) {
        // This is the requested centre; the one in use follows only at the next frame and may
        // still be the old one.
        const TPoint centre = d.PlateCamera->NewMaskCenter();
        Ini.WriteInteger("Main", "MaskCenterX", centre.X);
        Ini.WriteInteger("Main", "MaskCenterY", centre.Y);
    }
}

void WriteDistortionKeys(TDevice& d, TIniFile& Ini) {
    Ini.WriteFloat("Laser", "LaserPositionX", d.LaserPositionX);
    Ini.WriteFloat("Laser", "LaserPositionY", d.LaserPositionY);
    // The laser position is stored even without a plate camera; only the map coefficients depend
    // on one.
    if (!d.PlateCamera) return;
    d.PlateCamera->ImgToLaserMap.CoX.SaveToIniFile(Ini, "Coeff", "ImToPicX");
    d.PlateCamera->ImgToLaserMap.CoY.SaveToIniFile(Ini, "Coeff", "ImToPicY");
}

}  // namespace

void WriteCalibrationResults(TDevice& Instrument, TIniFile& Ini, bool ExposureFlag, bool DistorsionFlag,
                             int PlateExposurePosition, int LaserExposurePosition) {
    TStagedFiles files;
    if (ExposureFlag) {
        Instrument.DefaultPlateExposurePosition = PlateExposurePosition;
        Instrument.DefaultLaserExposurePosition = LaserExposurePosition;
        const QByteArray background = Instrument.PlateCamera ? Instrument.PlateCamera->BackgroundFile() : QByteArray();
        // An empty flat field stages nothing, so an existing background file keeps its content.
        if (!background.isEmpty()) files.Stage(Instrument.BackgroundFileName(), background);
    }
    if (DistorsionFlag) {
        files.Stage(Instrument.VectorsFileName(), VectorsFile());
        if (Instrument.PlateCamera) files.Stage(Instrument.DistortionFileName(), Instrument.PlateCamera->MapFile());
    }
    Ini.Batch([&] {
        if (ExposureFlag) WriteExposureKeys(Instrument, Ini);
        if (DistorsionFlag) WriteDistortionKeys(Instrument, Ini);
    });
    files.Commit();
    LogIfStarted(QStringLiteral("Calibration results written to %1").arg(Ini.FileName()));
}

}  // namespace zentrel
