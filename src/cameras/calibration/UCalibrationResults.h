#pragma once
// The results of a successful full calibration (TCalibrationThread), written
// into the instrument settings file and the calibration files beside it, as
// the instrument window writes them when a calibration has ended without an
// error text. What each part writes:
//   exposure part    [Main] PlateExposure, LaserExposure,
//                    DefaultPlateExposurePosition, DefaultLaserExposurePosition
//                    (integers: the exposure tracks' positions, which the
//                    instrument's two Default...ExposurePosition fields take);
//                    [Laser] CenterOffsetInMMX, CenterOffsetInMMY; [Plate]
//                    PlatePositionX, PlatePositionY, WhiteShadingRed,
//                    WhiteShadingGreen, WhiteShadingBlue, DPM (DotPerMMCal);
//                    [Main] MaskCenterX, MaskCenterY (integers: the mask
//                    centre the calibration set, which the plate camera reads
//                    back at its start); the flat-field file (".bgr")
//   distortion part  [Laser] LaserPositionX, LaserPositionY; [Coeff] the
//                    ImToPicX_... and ImToPicY_... keys of the plate camera's
//                    map surfaces; the calibration-point file (".cpt", the
//                    calibration state's CalVectors) and the distortion-map
//                    file (".tab", the map built anew first)
// Keys of a camera the instrument lacks are not written.
//
// All or nothing: the files are first written beside their names, then the
// keys go into the settings file in one batch (one write of the whole file),
// and only then do the files take their names. A write that fails raises
// (EFCreateError or Exception, with the file and the system's reason) and
// leaves the settings file and every calibration file as they were; only a
// rename of a file written in full could still fail after the keys.
//
// Main thread, after the calibration thread has ended.

#include <QString>

namespace zentrel {

class TDevice;
class TIniFile;

void WriteCalibrationResults(TDevice& Instrument, TIniFile& Ini, bool ExposureFlag, bool DistorsionFlag,
                             int PlateExposurePosition, int LaserExposurePosition);

}  // namespace zentrel
