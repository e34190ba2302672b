#pragma once
// TCalibrationThread: the full calibration of one instrument with the dot
// target on its stage, on a thread of its own. Run (Execute) keeps what a
// failure must put back, runs the four steps in order, each only after the
// one before succeeded, and restores the instrument on any failure:
//   1 CalibrateExposure      plate and laser exposures, flat field
//   2 CalibrateLaserOffset   the laser spot's offset in the laser image
//   3 CalibratePlate         plate position, dots per mm, mask sizes, kind
//                            of target, the found rings and their numbering
//   4 CalibrateLaserPosition laser position and distortion map
//                            (UCalibrationLaserPosition.cpp)
// At its end it always posts WM_CALIBRATIONDONE to the instrument's window,
// whose handler takes the calibration state over (TakeOver, ThreadHandoff.h)
// before it reads the results.
// Results stay in the instrument, its cameras and stage, and the calibration
// state (UcalibrationLocalVars.h).
//
// One calibration at a time: Run try-enters CalibrationLock; a second run
// is refused with a log line and WM_CALIBRATIONDONE.
//
// Life: Create makes the thread, hands it to the process-wide registry and
// starts it; the registry owns it. JoinCalibrationThreads (called by
// StopCalibrationState at shut-down) waits for every registered thread and
// frees them; each Create first frees the threads that have ended.
//
// Files: Run and the registry (UCalibrationThread.cpp); step 1
// (UCalibrationExposure.cpp); step 2 (UCalibrationLaserOffset.cpp); step 3
// (UCalibrationPlate.cpp, its rings in UCalibrationPlateRings.cpp); step 4
// (UCalibrationLaserPosition.cpp, with the dot searches in
// UCalibrationLaserSearch.cpp, the ring walk in UCalibrationRingWalk.cpp and
// the point pairs in UCalibrationPointPairs.cpp).
//
// Threads: the steps run on the calibration thread, the display hooks on the
// main thread (Synchronize); CalibrationAbort is polled between moves and
// shots.

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "imaging/geometry/Points.h"
#include "platform/PointTypes.h"

namespace zentrel {

class TDevice;

class TCalibrationThread {
public:
    // Sets the instrument, cameras and stage in the calibration state,
    // stores the flags, registers and starts the thread.
    static TCalibrationThread* Create(TDevice* aInstrument, bool aExposureFlag, bool aDistorsionFlag);
    // An unstarted calibration of aInstrument (Create's first half); the
    // steps may be called on the caller's thread.
    TCalibrationThread(TDevice* aInstrument, bool aExposureFlag, bool aDistorsionFlag);
    // Waits for a started thread.
    ~TCalibrationThread();
    TCalibrationThread(const TCalibrationThread&) = delete;
    TCalibrationThread& operator=(const TCalibrationThread&) = delete;

    // True once a started thread has left Run.
    bool Finished() const { return FFinished; }
    // Waits for a started thread to end.
    void WaitFor();

    bool ExposureFlag = false;    // steps 1 and 2, the centring and dots per mm of step 3
    bool DistorsionFlag = false;  // the rings of step 3 and step 4
    double BackgroundDPM = 0.0;   // dots per mm of the flat field

    // Run, steps 1 to 11 of the calibration, on the calling thread.
    void Run();

    // The four steps; False (CalibrationErrorText telling why, or reported
    // where they arise) or an exception ends the run.
    bool CalibrateExposure();
    bool CalibrateLaserOffset();
    bool CalibratePlate();
    bool CalibrateLaserPosition();
    // The central dot of a plate shot under the calibration mask: its offset
    // p from the image centre in pixels (Y down); sets DotPerMMCal from its
    // size. False without a shot or a dot.
    bool FindCentralDot(TPointDouble& p);

    // Run's parts: what is kept and the start values (steps 1 to 4), the
    // steps (5, 6) and the end (7 to 10); then WM_CALIBRATIONDONE.
    void Prepare();
    void RunSteps();
    void Finish();

    // The values a failure puts back (Run step 2).
    struct TKept {
        bool NewPlateIsRect = false;
        TPoint MaskCenter, NewMaskCenter;
        double DotPerMMCal = 0.0;
        std::vector<float> Background;  // the plate camera's flat field
        float PlatePositionX = 0, PlatePositionY = 0;
        float LaserPositionX = 0, LaserPositionY = 0;
    };
    const TKept& Kept() const { return FKept; }

private:
    // Step 1's parts.
    bool ParkAndReachPlateRow();
    bool PlateExposure();
    // Step 3's parts (UCalibrationPlate.cpp, UCalibrationPlateRings.cpp).
    bool CentrePlate();
    bool MeasureDotsPerMM();
    void SetDefaultMaskSizes();
    bool TakeTargetImage();
    bool FindRings();
    void Restore();
    void CheckAbort() const;  // raises "Aborted"

    // Step 4 (UCalibrationLaserPosition.cpp): the search of a dot along an
    // arc about P2 from P1, and the highest laser-image intensity seen so
    // far on a clear target (shared with the first-dot search).
    bool SearchAlongArc(const TPointDouble& P1, const TPointDouble& P2, double A);
    double HighestIntensity = 0.0;
    // Step 4's first search (UCalibrationLaserSearch.cpp): the square spiral
    // for the first dot; Found is the stage position that showed it.
    bool SearchFirstDot(TPointDouble& Found);

    TDevice* FInstrument = nullptr;
    TKept FKept;
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

// Waits for every calibration thread that Create registered and frees them.
void JoinCalibrationThreads();

}  // namespace zentrel
