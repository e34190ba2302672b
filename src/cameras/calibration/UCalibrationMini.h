#pragma once
// The calibration of the rotary instruments (models 3 and 4): with the dot
// target on the turntable it finds the plate camera's mask centre, both
// camera exposures, the plate camera's dots per mm and the angle of the
// radial axis in the image (Deviation, in the counter-clockwise sense of
// TPointDouble::Turn that BB_PlateToStage uses), the turntable's centre, the
// plate-image position, the distortion map from one image and the laser
// spot as the plate camera sees it, and writes every result into the
// instrument's settings file as it is found.
//
// Image points are plate-camera pixels from the camera's image centre
// ((Width - 1) / 2, (Height - 1) / 2) with Y pointing up, whatever mask the
// shot was taken under; mm values are those pixels / DotPerMMCal. The stage
// runs in raw mode (table angle in degrees, radial travel in mm).
//
// Threads: the main thread only. The run blocks it; the images reach the
// window through the calibration state's display hooks, which let the
// pending events through, and the operator is asked through the dialog
// hook. CalibrationLock keeps a second run out. The short pauses (light and
// laser settling) wait on a TWaitClock, the steady clock unless given.

#include <array>

#include "imaging/geometry/Points.h"

namespace zentrel {

class TDevice;
class TImageData;
class TWaitClock;

// True when every step succeeded; False at once when another calibration
// holds CalibrationLock, and False when a step failed (the settings written
// before it stay). The stage leaves raw mode, the plate camera's switches
// and mask radius are put back, the lights go off and the lock is left on
// every exit; an exception is reported with its cause and gives False.
bool CalibrateMini(TDevice& Device);
bool CalibrateMini(TDevice& Device, TWaitClock& Clock);

// The steps, on the calibration state (CalInstrument set).
// Deviation and DotPerMMCal from the centre dot seen at two radial positions.
bool MeasureMiniScale();
// The centre dot seen at the table angles 0, 90, 180 and 270 degrees
// (Points) and their mean (Centre); False on other models than 3 and 4.
bool FindRotationCenter(TWaitClock& Clock, TPointDouble& Centre, std::array<TPointDouble, 4>& Points);
// At the plate-image position: the rotation centre measured again
// (RotationCenterX/Y) and the plate camera's mask centred on its image.
bool CentreMiniMask(TWaitClock& Clock);
// One shot of the whole target without correction, its distortion map fitted
// and saved.
bool MiniDistortionShot();
// The dots of a target image grouped into rings about the centre dot into
// FoundRings (dots relative to the centre dot, Y up); CentreDot is the
// centre dot in image coordinates of the shot. False with
// CalibrationErrorText when no usable ring was found.
bool FindMiniRings(TImageData& Image, TPointDouble& CentreDot);
// The distortion map of the plate camera from one target image; sets
// CalRotation, CalibrationPlateAngle, CalibrationError, MaxCalibrationError,
// CalibratedRadius and CalVectors.
bool MiniDistortion(TImageData& Image);
// The laser spot seen by the plate camera at the plate-image position, mm.
bool FindMiniLaserSpot(TWaitClock& Clock, TPointDouble& Spot);

}  // namespace zentrel
