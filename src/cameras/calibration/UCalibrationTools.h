#pragma once
// The calibration toolbox on the calibration state (UcalibrationLocalVars.h):
// the display of calibration images through the hooks, the plate shots with
// a calibration mask, the flat-field background shot, the dot-centre finder,
// the laser-centring move, the exposure bisection and the calibration-point
// file.
//
// Threads: the tools run on the calibration's thread (the calibration thread
// or, for the rotary-stage calibration, the main thread). Thread names the
// caller: not null, a hook runs on the main thread through a blocking
// queued call (Synchronize); null, it runs directly (the caller is the main
// thread). After a hook has run on the main thread, its pending events are
// processed so that the windows stay responsive.
//
// Failures are reported by result; only FindBiggestDotCenter reports its own
// text. SaveVectors raises when its file cannot be written.

#include <QByteArray>

#include "imaging/geometry/Points.h"

namespace zentrel {

class TCalibrationThread;
class TCustomCamera;
class TImageData;

// The hook's call; nothing at all without a hook.
void ShowImage(TCalibrationThread* Thread, TImageData& ImageData, bool WithColonies);
void ShowMatrix(TCalibrationThread* Thread, const TByteMatrix& Matrix);
// Width x Height Singles scaled from their minimum to their maximum into a
// byte matrix and shown; nothing without a hook, a buffer, or when all
// values are equal.
void ShowSingleMatrix(TCalibrationThread* Thread, const float* Buffer, int Width, int Height);

// Plate shots of CalPlateCamera without distortion correction, under a round
// mask of Radius (its request restored afterwards; the plate light on first
// on model 5) or a Width x Height rectangle at the plate position.
bool TakeRoundPlate(TImageData& ImageData, int Radius);
bool TakeRectPlate(TImageData& ImageData, int Width, int Height);
// The full-frame raw shot of the flat field at (0, PlatePositionY), turned
// into the plate camera's background at DPM and shown; the plate light is
// off afterwards in every case.
bool TakeBackground(TCalibrationThread* Thread, double DPM);

// The mass centre of the biggest round dot of a plate shot, from the image
// centre with Y up (Index kept); False with "Cannot find the center!".
bool FindBiggestDotCenter(TCalibrationThread* Thread, TPointDouble& Point);
// Moves to (X, Y) and centres the laser on the dot there with the colony
// thread's feedback centring (the centred position is its BestPoint); False
// without moving when (X, Y) lies outside the stage's limits.
bool MoveAndCenterLaser(float X, float Y);
// The exposure of Camera (PercentLogExposure between Low and High) whose
// frame has Target saturated pixels, by bisection down to Tolerance. False
// at once on an abort or on a failed shot.
bool BisectCalExposure(TCalibrationThread* Thread, double& X, TCustomCamera& Camera, TImageData& ImageData,
                       double Low, double High, int Target, double Tolerance, bool Show, bool PlateLightOn);

// The ".cpt" file's bytes of CalVectors: int32 4, then each row as int32 n
// and n doubles, little-endian.
QByteArray VectorsFile();
// VectorsFile into the instrument's ".cpt" file, written whole. Raises with
// the cause.
void SaveVectors();

}  // namespace zentrel
