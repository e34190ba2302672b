// Step 1 of the calibration: the plate camera's and the laser camera's
// exposures and the plate camera's flat field.
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"

namespace zentrel {

namespace {

// The plate camera raw under the calibration mask for the exposure search;
// its switches and mask request back afterwards, also on an abort.
class TRawPlateScope {
public:
    // FRadius takes the requested radius in the initialiser, before the body replaces it with
    // CalMaskRadius, so the destructor can put the old one back.
    explicit TRawPlateScope(TPlateCamera& Camera) : FCamera(Camera), FRadius(Camera.NewRadius()) {
        Camera.NoCorrection = true;
        Camera.SetNewPlateIsRect(false);
        Camera.SetNewRadius(CalMaskRadius);
        Camera.Raw = true;
    }
    ~TRawPlateScope() {
        FCamera.Raw = false;
        FCamera.SetNewRadius(FRadius);
    }
    // A copy would bring a second destructor, which could end raw mode while the first scope still
    // needs it.
    TRawPlateScope(const TRawPlateScope&) = delete;
    TRawPlateScope& operator=(const TRawPlateScope&) = delete;

private:
    TPlateCamera& FCamera;
    int FRadius;
};

}  // namespace

// Two-sided instruments stay parked with the light untouched; the others light the plate first and
// go on to PlatePositionY.
bool TCalibrationThread::ParkAndReachPlateRow() {
    TCalibrationState& c = Calibration();
    TGizmo& gear = *c.CalGear;
    if (!Calibration().TwoSided()) c.CalInstrument->PlateLight(1);
    gear.MoveWait(0, 0);
    gear.Park();
    // With two sides no move follows, so this wait alone keeps the exposure shots from starting
    // while the stage still parks.
    gear.WaitEndMove();
    CheckAbort();
    if (!Calibration().TwoSided()) gear.MoveWait(0, c.CalInstrument->PlatePositionY);
    CheckAbort();
    return true;
}

// The raw scope lasts until the return, so the closing Take also runs raw under the calibration
// mask.
bool TCalibrationThread::PlateExposure() {
    TCalibrationState& c = Calibration();
    TPlateCamera& plate = *c.CalPlateCamera;
    TRawPlateScope raw(plate);
    TImageData image;
    double x = 0;
    bool ok = BisectCalExposure(this, x, plate, image, 0, 100, CalPlateSpotArea, CalExposureTolerance, false,
                                Calibration().TwoSided());
    if (ok) {
        // One-sided instruments have had the light on since ParkAndReachPlateRow.
        if (Calibration().TwoSided()) c.CalInstrument->PlateLight(1);
        ok = plate.Take(&image);
    }
    CheckAbort();
    return ok;
}

// A step that is switched off counts as done. Otherwise the plate camera comes first, and a
// failure there skips the laser search.
bool TCalibrationThread::CalibrateExposure() {
    if (!ExposureFlag) return true;
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    bool ok = false;
    try {
        ok = ParkAndReachPlateRow() && PlateExposure();
        if (ok && Calibration().TwoSided()) {
            const TRectF& r = c.CalGear->PlateRect;
            // X is the middle of the plate rectangle: Left -40 and Right 60 give 10.
            ok = TakeBackground(this, BackgroundDPM) && c.CalGear->MoveWait((r.Left + r.Right) / 2, 0);
        }
        // Runs after a failure too, and before the laser search, which must not see the plate
        // light.
        d.PlateLight(0);
        if (ok) {
            TImageData image;
            double x = 0;
            ok = BisectCalExposure(this, x, *c.CalLaserCamera, image, 0, 100, CalLaserSpotArea,
                                   CalExposureTolerance, false, false);
        }
    } catch (const std::exception&) {
        // An exception may have skipped the switch-off above.
        d.PlateLight(0);
        return false;
    }
    // Waits for both exposures; two-sided instruments took theirs before the laser search.
    if (ok && !Calibration().TwoSided()) ok = TakeBackground(this, BackgroundDPM);
    return ok;
}

}  // namespace zentrel
