// The rotary instruments' calibration run: the steps in order on the main
// thread, each only after the one before succeeded, and the clean-up on
// every exit.
#include "cameras/calibration/UCalibrationMini.h"

#include <mutex>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationMiniCommon.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "core/threads/WaitClock.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr double MiniDarkTargetIntensity = 128;

// What the run changes on the stage, the plate camera and the lights, put
// back on every exit.
class TMiniRunScope {
public:
    TMiniRunScope() : FKeptRadius(Calibration().CalPlateCamera->NewRadius()) {}
    ~TMiniRunScope() {
        TCalibrationState& c = Calibration();
        TPlateCamera& plate = *c.CalPlateCamera;
        c.CalGear->SetRawMode(false);
        plate.NoCorrection = false;
        plate.Raw = false;
        plate.SetNewRadius(FKeptRadius);
        plate.SetRadius(0);
        c.CalInstrument->PlateLight(0);
        c.CalInstrument->Laser(0);
        c.FoundRings.reset();
        c.TargetRings.reset();
        c.CalRings.Clear();
    }
    TMiniRunScope(const TMiniRunScope&) = delete;
    TMiniRunScope& operator=(const TMiniRunScope&) = delete;

private:
    int FKeptRadius;
};

void AssignMiniInstrument(TDevice& Device) {
    TCalibrationState& c = Calibration();
    c.CalInstrument = &Device;
    c.CalPlateCamera = Device.PlateCamera.get();
    c.CalLaserCamera = Device.LaserCamera();
    c.CalGear = Device.Gear();
    c.CalibrationErrorText.clear();
}

// Step 1 after the lock: raw mode, no deviation, the plate light on.
void StartMiniRun(TDevice& Device) {
    Device.Gear()->SetRawMode(true);
    Device.Deviation = 0;
    Device.PlateLight(1);
    Device.Laser(0);
}

// Step 2: the mask on the image centre, half the model's plate radius.
void ResetMiniMask() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TPlateCamera& plate = *c.CalPlateCamera;
    const TPoint centre{(plate.Width() - 1) / 2, (plate.Height() - 1) / 2};
    plate.SetNewMaskCenter(centre);
    WriteMiniSetting("Main", "MaskCenterX", centre.X);
    WriteMiniSetting("Main", "MaskCenterY", centre.Y);
    plate.SetNewRadius(d.DefaultRadius / 2);
    WriteMiniSetting("Main", "Radius", d.DefaultRadius / 2);
    plate.NoCorrection = true;
    d.AgarThiknessCorrection = 0;
}

// Step 3: both exposures with the stage empty.
bool CalibrateMiniExposures() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TPlateCamera& plate = *c.CalPlateCamera;
    ShowMessage("Remove any Plate form the stage");
    if (!c.CalGear->MoveWait(d.DefaultPlatePositionX, d.DefaultPlatePositionY)) return false;
    TImageData image;
    double x = 0;
    plate.Raw = true;
    const bool plateSet =
        BisectCalExposure(nullptr, x, plate, image, 0, 100, CalPlateSpotArea, CalExposureTolerance, true, false);
    plate.Raw = false;
    if (!plateSet) return false;
    d.Laser(1);
    d.PlateLight(0);
    const bool laserSet = BisectCalExposure(nullptr, x, *c.CalLaserCamera, image, 0, 100, CalLaserSpotArea,
                                            CalExposureTolerance, true, false);
    d.Laser(0);
    return laserSet;
}

// Step 4: the target's shot and its kind.
bool ShootMiniTarget() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    ShowMessage("Put The Calibration Plate");
    d.PlateLight(1);
    c.CalPlateCamera->PositiveImage = true;
    TImageData image;
    if (!TakeRoundPlate(image, CalMaskRadius)) return false;
    CalDarkTarget = image.Info.Intensity < MiniDarkTargetIntensity;
    if (!CalDarkTarget) c.CalPlateCamera->PositiveImage = false;
    d.GetColonies->CenterMode = CalDarkTarget ? 0 : 1;
    ShowImage(nullptr, image, false);
    return true;
}

// Step 6: the rotation centre onto the image's horizontal centre line; that
// radial position is the plate-image position.
bool FindMiniPlatePosition(TWaitClock& Clock) {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TPointDouble centre;
    std::array<TPointDouble, 4> points;
    if (!FindRotationCenter(Clock, centre, points)) return false;
    if (!c.CalGear->MoveWait(c.CalGear->Xpos(), float(c.CalGear->Ypos() + centre.Y / d.DotPerMMCal))) return false;
    d.BB_PlatePositionX = 0;
    d.BB_PlatePositionY = c.CalGear->Ypos();
    WriteMiniSetting("Mini", "BB_PlatePositionX", d.BB_PlatePositionX);
    WriteMiniSetting("Mini", "BB_PlatePositionY", d.BB_PlatePositionY);
    return true;
}

void SetMiniRotationCenter(const TPointDouble& Centre) {
    TDevice& d = *Calibration().CalInstrument;
    d.RotationCenterX = float(Centre.X / d.DotPerMMCal);
    d.RotationCenterY = float(Centre.Y / d.DotPerMMCal);
    WriteMiniSetting("Mini", "RotationCenterX", d.RotationCenterX);
    WriteMiniSetting("Mini", "RotationCenterY", d.RotationCenterY);
}

// Step 7: the rotation centre at the plate-image position; the stage then
// brings the first dot seen under the (not yet known) laser.
bool MeasureMiniRotationCenter(TWaitClock& Clock) {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TPointDouble centre;
    std::array<TPointDouble, 4> points;
    if (!FindRotationCenter(Clock, centre, points)) return false;
    SetMiniRotationCenter(centre);
    d.BB_LaserPositionX = 0;
    d.BB_LaserPositionY = 0;
    const TPointDouble stage = d.BB_PlateToStage(points[0] / d.DotPerMMCal);
    return c.CalGear->MoveWait(float(stage.X), float(stage.Y));
}

// Step 9: the scale again, now through the distortion map.
bool RemeasureMiniScale() {
    TCalibrationState& c = Calibration();
    c.CalPlateCamera->SetNewRadius(c.CalInstrument->DefaultRadius / 2);
    c.CalPlateCamera->NoCorrection = false;
    return MeasureMiniScale();
}

}  // namespace

// Step 10. The centre's Y points up, the mask centre's rows run down: the
// centre's Y is subtracted.
bool CentreMiniMask(TWaitClock& Clock) {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TPlateCamera& plate = *c.CalPlateCamera;
    if (!c.CalGear->MoveWait(c.CalGear->Xpos(), d.BB_PlatePositionY)) return false;
    TPointDouble centre;
    std::array<TPointDouble, 4> points;
    if (!FindRotationCenter(Clock, centre, points)) return false;
    SetMiniRotationCenter(centre);
    const TPoint mask{RoundToInt32((plate.Width() - 1) / 2.0 + centre.X),
                      RoundToInt32((plate.Height() - 1) / 2.0 - centre.Y)};
    plate.SetNewMaskCenter(mask);
    WriteMiniSetting("Main", "MaskCenterX", double(mask.X));
    WriteMiniSetting("Main", "MaskCenterY", double(mask.Y));
    return true;
}

namespace {

// Step 11: the laser spot, and the plate position for the plate image.
bool MeasureMiniLaserSpot(TWaitClock& Clock) {
    TDevice& d = *Calibration().CalInstrument;
    TPointDouble spot;
    if (!FindMiniLaserSpot(Clock, spot)) return false;
    d.BB_LaserPositionX = float(spot.X);
    d.BB_LaserPositionY = float(spot.Y);
    WriteMiniSetting("Mini", "BB_LaserPositionX", d.BB_LaserPositionX);
    WriteMiniSetting("Mini", "BB_LaserPositionY", d.BB_LaserPositionY);
    WriteMiniSetting("Laser", "LaserPositionX", 0);
    WriteMiniSetting("Laser", "LaserPositionY", 0);
    d.PlatePositionX = d.BB_PlatePositionX;
    d.PlatePositionY = d.BB_PlatePositionY;
    WriteMiniSetting("Plate", "PlatePositionX", d.PlatePositionX);
    WriteMiniSetting("Plate", "PlatePositionY", d.PlatePositionY);
    return true;
}

bool RunMiniSteps(TWaitClock& Clock) {
    ResetMiniMask();
    return CalibrateMiniExposures() && ShootMiniTarget() && MeasureMiniScale() && FindMiniPlatePosition(Clock) &&
           MeasureMiniRotationCenter(Clock) && MiniDistortionShot() && RemeasureMiniScale() && CentreMiniMask(Clock) &&
           MeasureMiniLaserSpot(Clock);
}

}  // namespace

bool CalibrateMini(TDevice& Device) {
    TSteadyWaitClock clock;
    return CalibrateMini(Device, clock);
}

bool CalibrateMini(TDevice& Device, TWaitClock& Clock) {
    std::unique_lock lock(Calibration().CalibrationLock, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    try {
        AssignMiniInstrument(Device);
        TMiniRunScope scope;
        StartMiniRun(Device);
        return RunMiniSteps(Clock);
    } catch (const std::exception& e) {
        Calibration().CalibrationErrorText = QString::fromUtf8(e.what());
        ShowError("Rotary calibration failed: " + Calibration().CalibrationErrorText);
        return false;
    }
}

}  // namespace zentrel
