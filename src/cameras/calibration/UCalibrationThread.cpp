// Run of the full calibration (what it keeps, the steps in order and what a
// failure restores) and the registry that owns the calibration threads.
#include "cameras/calibration/UCalibrationThread.h"

#include <cmath>
#include <mutex>

#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

std::mutex GRegistryLock;
std::vector<std::unique_ptr<TCalibrationThread>> GRegistry;  // under GRegistryLock

// Frees the registered threads that have ended; GRegistryLock held.
void FreeFinishedThreads() {
    // Erasing an entry runs the destructor, which joins; since the thread has already left Run,
    // the join under the lock is short.
    std::erase_if(GRegistry, [](const std::unique_ptr<TCalibrationThread>& t) { return t->Finished(); });
}

// Three decimals are kept: 12.34567 becomes 12346 / 1000 = 12.346.
QString PositionText(double X, double Y) {
    const auto rounded = [](double v) { return FloatToText(double(Round(v * 1000)) / 1000); };
    return rounded(X) + "," + rounded(Y);
}

}  // namespace

TCalibrationThread::TCalibrationThread(TDevice* aInstrument, bool aExposureFlag, bool aDistorsionFlag)
    : ExposureFlag(aExposureFlag), DistorsionFlag(aDistorsionFlag), FInstrument(aInstrument) {}

TCalibrationThread::~TCalibrationThread() {
    WaitFor();
}

// The returned pointer is borrowed: once the thread has ended, a later Create may free the object,
// and JoinCalibrationThreads frees it in any case.
TCalibrationThread* TCalibrationThread::Create(TDevice* aInstrument, bool aExposureFlag, bool aDistorsionFlag) {
    auto thread = std::make_unique<TCalibrationThread>(aInstrument, aExposureFlag, aDistorsionFlag);
    // Taken before the move into the registry, which leaves the local pointer empty.
    TCalibrationThread* started = thread.get();
    {
        std::lock_guard guard(GRegistryLock);
        FreeFinishedThreads();
        GRegistry.push_back(std::move(thread));
    }
    started->FThread = std::thread([started] {
        started->Run();
        // Set as the last act, because from here on FreeFinishedThreads may destroy the object.
        started->FFinished = true;
    });
    return started;
}

void TCalibrationThread::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void JoinCalibrationThreads() {
    std::vector<std::unique_ptr<TCalibrationThread>> threads;
    {
        std::lock_guard guard(GRegistryLock);
        // The list is swapped out so that the joins, which can last as long as a calibration,
        // happen without holding the registry lock.
        threads.swap(GRegistry);
    }
    threads.clear();
}

void TCalibrationThread::Run() {
    TCalibrationState& c = Calibration();
    // A failed try returns at once instead of queueing behind the running calibration. When taken,
    // the lock is held to the end of Run, past the hand-over and the message.
    std::unique_lock lock(c.CalibrationLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        LogIfStarted("Calibration refused: another calibration is running");
    } else {
        // Exceptions of the steps already end in RunSteps; this catch takes those of Prepare and
        // Finish, so that the window still gets its message.
        try {
            Prepare();
            RunSteps();
            Finish();
        } catch (const std::exception& e) {
            ShowError("Calibration: " + QString::fromUtf8(e.what()));
        }
    }
    // The window reads the results when the message arrives.
    HandOver(&c);
    PostMessage(HWND(FInstrument->ParentHandle), WM_CALIBRATIONDONE, 0, 0);
}

void TCalibrationThread::Prepare() {
    TCalibrationState& c = Calibration();
    TDevice& d = *FInstrument;
    c.CalInstrument = &d;
    c.CalPlateCamera = d.PlateCamera.get();
    c.CalLaserCamera = d.LaserCamera();
    c.CalGear = d.Gear();
    c.CalRings = CalibrationRings(d.GetGizmoType(), 0);
    // Clears an abort left from an earlier run, which would otherwise stop this one at its first
    // check.
    c.CalibrationAbort = false;
    TPlateCamera& plate = *c.CalPlateCamera;
    d.Laser(1);
    plate.Pause();
    c.CalLaserCamera->Pause();
    // Everything is kept before the early return below, since Finish and Restore use these values
    // whichever flags are set.
    FKept.NewPlateIsRect = plate.NewPlateIsRect();
    FKept.MaskCenter = plate.MaskCenter();
    FKept.NewMaskCenter = plate.NewMaskCenter();
    FKept.DotPerMMCal = d.DotPerMMCal;
    FKept.Background = plate.Background;
    FKept.PlatePositionX = d.PlatePositionX;
    FKept.PlatePositionY = d.PlatePositionY;
    FKept.LaserPositionX = d.LaserPositionX;
    FKept.LaserPositionY = d.LaserPositionY;
    // Must come before DotPerMMCal is reset below: the flat field uses the calibrated scale if
    // there is one, else the default.
    BackgroundDPM = d.DotPerMMCal > 0 ? d.DotPerMMCal : d.DefaultDotPerMM;
    // ShowSingleMatrix reads width times height floats, so a flat field of another size, or an
    // empty one, must not reach it.
    if (FKept.Background.size() == size_t(plate.Width()) * size_t(plate.Height()))
        ShowSingleMatrix(this, FKept.Background.data(), plate.Width(), plate.Height());
    if (!ExposureFlag) return;
    // The middle pixel counted from 0: a 640 by 480 image gives (319, 239).
    plate.SetNewMaskCenter(TPoint{(plate.Width() - 1) / 2, (plate.Height() - 1) / 2});
    d.DotPerMMCal = d.DefaultDotPerMM;
    // A zero in either coordinate counts as unset and replaces both.
    if (d.PlatePositionX == 0 || d.PlatePositionY == 0) {
        d.PlatePositionX = d.DefaultPlatePositionX;
        d.PlatePositionY = d.DefaultPlatePositionY;
    }
    if (DistorsionFlag && (d.LaserPositionX == 0 || d.LaserPositionY == 0)) {
        d.LaserPositionX = d.DefaultLaserPositionX;
        d.LaserPositionY = d.DefaultLaserPositionY;
    }
    plate.DetachBackground();
}

void TCalibrationThread::RunSteps() {
    TCalibrationState& c = Calibration();
    // Failure is assumed first, so a step that returns false without giving a text still leads to
    // Restore; only four successes clear it.
    c.CalibrationErrorText = "Unknown Error";
    try {
        if (CalibrateExposure() && CalibrateLaserOffset() && CalibratePlate() && CalibrateLaserPosition())
            c.CalibrationErrorText.clear();
    } catch (const std::exception& e) {
        c.CalibrationErrorText = QString::fromUtf8(e.what());
    }
    // An abort outranks any text of the steps, and also a success reached before the abort was
    // noticed.
    if (c.CalibrationAbort) c.CalibrationErrorText = "Calibration Aborted";
}

void TCalibrationThread::Finish() {
    TCalibrationState& c = Calibration();
    TDevice& d = *FInstrument;
    TPlateCamera& plate = *c.CalPlateCamera;
    d.Laser(0);
    d.PlateLight(0);
    // Put back after success too, because the plate shots switch between round and rectangular.
    plate.SetNewPlateIsRect(FKept.NewPlateIsRect);
    plate.Play();
    c.CalLaserCamera->Play();
    if (!c.CalibrationErrorText.isEmpty()) {
        ShowError(c.CalibrationErrorText);
        Restore();
    } else if (ExposureFlag && !plate.Hasbackground()) {
        // A successful exposure run that left the camera without a flat field gets the earlier one
        // back.
        plate.SetBackground(FKept.Background);
    }
    FKept.Background.clear();
    // The rings serve only the run. CalVectors is not cleared here, because VectorsFile reads it
    // when the results are written.
    c.FoundRings.reset();
    c.LaserRings.reset();
    c.TargetRings.reset();
    c.CalRings.Clear();
    plate.FreeBackgroundFrame();
    // After a failure these lines show the positions that Restore put back.
    LogIfStarted("Calibrated Plate Position: " + PositionText(d.PlatePositionX, d.PlatePositionY));
    LogIfStarted("Calibrated Laser Position: " + PositionText(d.LaserPositionX, d.LaserPositionY));
}

// Puts back the values of both parts whatever the flags were; those that the run did not touch are
// simply set to themselves.
void TCalibrationThread::Restore() {
    TDevice& d = *FInstrument;
    TPlateCamera& plate = *Calibration().CalPlateCamera;
    d.DotPerMMCal = FKept.DotPerMMCal;
    plate.SetBackground(FKept.Background);
    d.PlatePositionX = FKept.PlatePositionX;
    d.PlatePositionY = FKept.PlatePositionY;
    d.LaserPositionX = FKept.LaserPositionX;
    d.LaserPositionY = FKept.LaserPositionY;
    // The mask in use follows the request at the next frame.
    plate.SetNewMaskCenter(FKept.NewMaskCenter);
}

void TCalibrationThread::CheckAbort() const {
    if (Calibration().CalibrationAbort) throw Exception("Aborted");
}

}  // namespace zentrel
