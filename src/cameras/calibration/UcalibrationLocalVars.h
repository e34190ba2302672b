#pragma once
// The calibration state: one process-wide object that the full calibration
// (TCalibrationThread), the rotary-stage calibration, the stop window and the
// instrument window share. It holds the instrument under calibration with
// its cameras and stage, the spots of the last calibration image, the ring
// lists and point pairs of a run (what a calibration module keeps while it
// runs), and the toolbox's inputs and results: the display hooks, the
// intensity drop, the short-calibration switch, the error text, the abort
// flag and the fit's errors.
//
// StartCalibrationState makes the object (CalSpotList made, the ring lists
// empty); StopCalibrationState first joins every calibration thread still
// registered (UCalibrationThread.h), then frees it. Calibration() is the
// object between the two calls.
//
// Threads: one calibration owns the state at a time, the one that holds
// CalibrationLock (the full calibration and the rotary-stage calibration
// both try-enter it and are refused when they cannot). The main thread
// writes the hooks, IntensityDrop, ShortCalibration and the calibration
// constants before a calibration starts and reads the results after
// WM_CALIBRATIONDONE; CalibrationAbort is atomic and written at any time.
// The hooks always run on the main thread.

#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "imaging/geometry/PointLists.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TDevice;
class TGizmo;
class TImageData;
class TLaserCamera;
class TPlateCamera;
class TSpotList;

// Display of a calibration image (with its spots when WithColonies).
using TOnShowImage = std::function<void(TImageData& ImageData, bool WithColonies)>;
// Display of a byte matrix (a flat-field background, for instance).
using TOnShowMatrix = std::function<void(const TByteMatrix& Matrix)>;

// The point pairs of the last distortion fit, in plate-camera pixels.
enum TCalVectorRow { cvTargetX, cvTargetY, cvImageX, cvImageY };

struct TCalibrationState {
    TCalibrationState();
    ~TCalibrationState();
    TCalibrationState(const TCalibrationState&) = delete;
    TCalibrationState& operator=(const TCalibrationState&) = delete;

    // CalInstrument is the two-sided instrument (model 5).
    bool TwoSided() const;

    // The calibration state proper.
    TDevice* CalInstrument = nullptr;
    TPlateCamera* CalPlateCamera = nullptr;
    TLaserCamera* CalLaserCamera = nullptr;
    TGizmo* CalGear = nullptr;
    std::unique_ptr<TSpotList> CalSpotList;  // spots of the last calibration image
    std::mutex CalibrationLock;              // held by the running calibration (try_lock)
    TDotCircleList CalRings;                 // the target's rings, innermost first
    std::unique_ptr<TPointDoubleListList> FoundRings;   // image pixels from the centre, Y up
    std::unique_ptr<TPointDoubleListList> TargetRings;  // ideal dots, mm
    std::unique_ptr<TPointDoubleListList> LaserRings;   // stage positions per ring
    int RingCount = 0;
    double CalRotation = 0.0;                // radians
    std::array<TDoubleVector, 4> CalVectors;  // rows by TCalVectorRow

    // The toolbox's inputs and results.
    TOnShowImage ShowImageHook;
    TOnShowMatrix ShowMatrixHook;
    double IntensityDrop = 0.0;
    bool ShortCalibration = false;
    QString CalibrationErrorText;
    std::atomic<bool> CalibrationAbort{false};
    double CalibrationError = 0.0;     // mean residual of the fit
    double MaxCalibrationError = 0.0;  // largest residual
    int CalibratedRadius = 0;          // pixels
    double CalibrationPlateAngle = 0.0;  // radians, rotary-stage calibration
};

void StartCalibrationState();
void StopCalibrationState();
TCalibrationState& Calibration();

}  // namespace zentrel
