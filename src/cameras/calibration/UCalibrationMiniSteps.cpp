// The rotary calibration's stage steps: the scale and the radial axis's
// angle, the turntable's centre and the laser spot.
#include <chrono>
#include <cmath>
#include <mutex>

#include "analysis/plates/SpotDetection.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationMini.h"
#include "cameras/calibration/UCalibrationMiniCommon.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "core/threads/WaitClock.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/spots/CommonClasses.h"

namespace zentrel {

namespace {

constexpr auto MiniLightWait = std::chrono::milliseconds(100);
constexpr auto MiniLaserWait = std::chrono::milliseconds(500);
constexpr int MiniLaserSpotTries = 4;
constexpr double MiniLeastDotShift = 1;  // pixels

void MiniPause(TWaitClock& Clock, std::chrono::milliseconds Time) {
    std::unique_lock lock(Clock.Lock());
    Clock.WaitFor(lock, Time, [] { return false; });
}

// The centre of the biggest dot from the camera's image centre.
bool FindMiniDot(TPointDouble& Point) {
    if (!FindBiggestDotCenter(nullptr, Point)) return false;
    Point = Point + ShotOffset();
    return true;
}

// Scale step 1: model 3 starts three dot spacings inside its default plate
// position, the other models from home. The plate-image position found
// before is kept: the second measurement must not put the default back.
bool ReachMiniScaleStart() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    if (d.GetGizmoType() != 3) {
        c.CalGear->GoHome();
        return c.CalGear->WaitEndMove();
    }
    return c.CalGear->MoveWait(d.DefaultPlatePositionX, float(d.DefaultPlatePositionY - 3 * CalDotSpacing));
}

}  // namespace

bool MeasureMiniScale() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TGizmo& gear = *c.CalGear;
    TPointDouble p1, p2;
    if (!ReachMiniScaleStart() || !FindMiniDot(p1)) return false;
    const int y0 = gear.YRaw();
    const double spacings = d.GetGizmoType() == 3 ? 1 : 4;
    if (!gear.MoveWait(gear.Xpos(), float(gear.Ypos() + spacings * CalDotSpacing)) || !FindMiniDot(p2)) return false;
    // More radial travel moves the table's centre along (-sin, -cos) of the
    // angle in the image, which is the angle that turns the radial axis onto
    // the image's Y axis counter-clockwise.
    // A dot that stays where it was is no dot of the table (a bright field
    // without the target): no scale, nothing written.
    if (PointLength(p1 - p2) < MiniLeastDotShift) {
        ShowError("The centre dot did not move with the radial axis");
        return false;
    }
    d.Deviation = float(std::atan2(p1.X - p2.X, p1.Y - p2.Y));
    d.DotPerMMCal = PointLength(p1 - p2) / (std::abs(gear.YRaw() - y0) * double(gear.YStep()));
    d.DoChangeDPM();
    WriteMiniSetting("Mini", "BB_Deviation", d.Deviation);
    WriteMiniSetting("Plate", "DPM", d.DotPerMMCal);
    return true;
}

bool FindRotationCenter(TWaitClock& Clock, TPointDouble& Centre, std::array<TPointDouble, 4>& Points) {
    TCalibrationState& c = Calibration();
    if (!IsRotaryModel(c.CalInstrument->GetGizmoType())) return false;
    c.CalInstrument->PlateLight(1);
    MiniPause(Clock, MiniLightWait);
    TPointDouble sum;
    for (int i = 0; i < 4; ++i) {
        if (!c.CalGear->MoveWait(float(i * 90), c.CalGear->Ypos())) return false;
        if (!FindMiniDot(Points[size_t(i)])) return false;
        sum = sum + Points[size_t(i)];
    }
    Centre = 0.25 * sum;
    return true;
}

namespace {

// One shot of the laser spot: its mass centre from the image centre, mm.
bool ShootMiniLaserSpot(TImageData& Image, TPointDouble& Spot) {
    TCalibrationState& c = Calibration();
    if (!c.CalPlateCamera->Take(&Image)) return false;
    Image.InvertSpecial();
    TByteMatrix m = Image.AsByteMatrixHistogramCutBackground();
    TSpotList& spots = *c.CalSpotList;
    ThresholdSpots(spots, m, DefaultPlateParameters);
    const int biggest = spots.TheBiggestDot();
    if (biggest < 0) return false;
    TPointList& spot = spots[biggest];
    spot.Ok = true;
    const TPointDouble centre = spot.MassCenter();
    const TPointDouble fromCentre(centre.X - spots.Origin.X, spots.Origin.Y - centre.Y);
    Spot = (fromCentre + ShotOffset()) / c.CalInstrument->DotPerMMCal;
    return true;
}

bool SearchMiniLaserSpot(TPointDouble& Spot) {
    TCalibrationState& c = Calibration();
    TGizmo& gear = *c.CalGear;
    for (int i = 0; i < MiniLaserSpotTries; ++i) {
        TImageData image;
        if (ShootMiniLaserSpot(image, Spot)) return true;
        ShowError("Cannot find laser spot");
        ShowImage(nullptr, image, false);
        gear.MoveWait(gear.Xpos(), float(gear.Ypos() + c.CalInstrument->DotPerMMCal));
    }
    return false;
}

}  // namespace

bool FindMiniLaserSpot(TWaitClock& Clock, TPointDouble& Spot) {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TPlateCamera& plate = *c.CalPlateCamera;
    c.CalGear->Move(d.BB_PlatePositionX, d.BB_PlatePositionY, 0);
    d.Laser(1);
    d.PlateLight(0);
    MiniPause(Clock, MiniLaserWait);
    c.CalGear->WaitEndMove();
    const float exposure = plate.Exposure();
    const bool positive = plate.PositiveImage;
    plate.SetExposure(plate.MinExposure());
    plate.PositiveImage = false;
    const bool found = SearchMiniLaserSpot(Spot);
    plate.SetExposure(exposure);
    plate.PositiveImage = positive;
    TImageData image;
    if (plate.Take(&image)) ShowImage(nullptr, image, false);
    d.Laser(0);
    return found;
}

}  // namespace zentrel
