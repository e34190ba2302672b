// Step 3 of the calibration: the kind of target, the plate position that
// centres the target's central dot, the plate camera's dots per mm and the
// default mask sizes. The target image and its rings are in
// UCalibrationPlateRings.cpp.
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "analysis/plates/SpotDetection.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr auto PlateLightWait = std::chrono::milliseconds(500);
constexpr double DarkTargetIntensity = 128;
constexpr double CentredMM = 0.1;          // the centring loop's end
// Going from 12 mm back to 10 mm and then to 0, the axis travels the same way into both measured
// points, so its backlash does not enter the distance.
constexpr float BacklashApproachMM = 12;  // the scale's first point is approached from here
constexpr float ScaleDistanceMM = 10;

// The kind of target by the plate image's mean intensity.
void SetTargetKind(const TImageData& Image) {
    TCalibrationState& c = Calibration();
    CalDarkTarget = Image.Info.Intensity < DarkTargetIntensity;
    // CalibratePlate sets PositiveImage for the first shot; a light target turns it off again for
    // the later ones.
    if (!CalDarkTarget) c.CalPlateCamera->PositiveImage = false;
    c.CalInstrument->GetColonies->CenterMode = CalDarkTarget ? 0 : 1;
}

}  // namespace

bool TCalibrationThread::FindCentralDot(TPointDouble& p) {
    TCalibrationState& c = Calibration();
    TImageData image;
    if (!TakeRoundPlate(image, CalMaskRadius)) return false;
    TByteMatrix m = image.AsByteMatrixHistogramCutBackground();
    TSpotList& spots = *c.CalSpotList;
    ThresholdSpots(spots, m, DefaultPlateParameters);
    const int biggest = spots.TheBiggestDot();
    if (biggest < 0) return false;
    const TPointList& dot = spots[biggest];
    // This scale from the dot's size is a side effect on the instrument: CentrePlate converts
    // pixels with it, and MeasureDotsPerMM replaces it after its two calls.
    c.CalInstrument->DotPerMMCal = std::sqrt(dot.Count() / std::numbers::pi) / (2 * CalDotRadius);
    p = dot.MassCenter() - spots.Origin;
    return true;
}

// The scale in each pass is estimated from that shot's dot, so one correction need not be enough.
// The corrected position is stored before the exit test; on success the stage reaches it only with
// the next move.
bool TCalibrationThread::CentrePlate() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TGizmo& gear = *c.CalGear;
    TPlateCamera& plate = *c.CalPlateCamera;
    for (;;) {
        gear.MoveWait(d.PlatePositionX, d.PlatePositionY);
        TPointDouble p;
        if (!FindCentralDot(p)) {
            ShowError("Can not find the central dot");
            return false;
        }
        double dx = p.X / d.DotPerMMCal, dy = p.Y / d.DotPerMMCal;
        // With the dot 50 pixels off in X at 20 dots per mm, dx is 2.5 and a position of 100
        // becomes 97.5.
        const float wantedX = float(d.PlatePositionX - dx), wantedY = float(d.PlatePositionY - dy);
        float x = wantedX, y = wantedY;
        if (gear.EnsureLimits(x, y) != 0) {
            ShowWarning("Plate Position is beyond the limits");
            const TPoint centre = plate.MaskCenter();
            // What the stage cannot travel is made up by shifting the mask: wanted -3 but held at
            // 0, at 20 dots per mm, moves the mask centre by +60 pixels.
            plate.SetNewMaskCenter(TPoint{centre.X - RoundToInt32((wantedX - x) * d.DotPerMMCal),
                                          centre.Y - RoundToInt32((wantedY - y) * d.DotPerMMCal)});
            // Zero offsets end the loop, since another pass would run into the same limit.
            dx = dy = 0;
        }
        d.PlatePositionX = x;
        d.PlatePositionY = y;
        // An offset below one motor step cannot be corrected further, so it ends the loop even
        // where a step is coarser than 0.1 mm.
        const bool withinSteps = std::abs(dx) < gear.XStep() && std::abs(dy) < gear.YStep();
        if (withinSteps || (std::abs(dx) < CentredMM && std::abs(dy) < CentredMM)) return true;
        if (c.CalibrationAbort) return false;
    }
}

bool TCalibrationThread::MeasureDotsPerMM() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TGizmo& gear = *c.CalGear;
    const float x = d.PlatePositionX, y = d.PlatePositionY;
    const bool alongY = Calibration().TwoSided();
    const auto back = [&](float mm) {
        return alongY ? gear.MoveWait(x, y - mm) : gear.MoveWait(x - mm, y);
    };
    TPointDouble p1, p2;
    const bool found = back(BacklashApproachMM) && back(ScaleDistanceMM) && FindCentralDot(p1) &&
                       gear.MoveWait(x, y) && FindCentralDot(p2);
    if (!found) {
        ShowError("Cannot Find DPM");
        return false;
    }
    // A shift of 200 pixels over 10 mm gives 20 dots per mm, whatever the size of the dot.
    d.DotPerMMCal = (alongY ? std::abs(p2.Y - p1.Y) : std::abs(p2.X - p1.X)) / ScaleDistanceMM;
    ShowInfo("DPM = " + FloatToText(d.DotPerMMCal));
    c.CalPlateCamera->FilterBackground(float(d.DotPerMMCal));
    return true;
}

void TCalibrationThread::SetDefaultMaskSizes() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    const int W = c.CalPlateCamera->Width(), H = c.CalPlateCamera->Height();
    const double dpm = d.DotPerMMCal;
    // The mm sizes become pixels capped by the image: at a height of 480 the radius is at most
    // 240.
    d.DefaultPlateRadius = std::min(H / 2, RoundToInt32(CalRadius1 * dpm));
    d.DefaultPlateWidth = std::min(W, RoundToInt32(CalRadius2 * dpm));
    d.DefaultPlateHeight = std::min(H, RoundToInt32(CalRadius3 * dpm));
    d.TestPlateTempRadius1 = std::min(std::min(W, H) / 2 - 1, RoundToInt32(CalRadius1 * dpm));
}

bool TCalibrationThread::CalibratePlate() {
    TCalibrationState& c = Calibration();
    // An abort returns true before the light or the stage is touched, so it does not count as a
    // failure of this step.
    if (c.CalibrationAbort) return true;
    TDevice& d = *c.CalInstrument;
    TGizmo& gear = *c.CalGear;
    if (!Calibration().TwoSided()) {
        d.PlateLight(1);
        // A stage already in place gives the light no travel time to settle in, so the wait is
        // explicit.
        if (gear.Xpos() == d.PlatePositionX && gear.Ypos() == d.PlatePositionY)
            std::this_thread::sleep_for(PlateLightWait);
    }
    gear.MoveWait(d.PlatePositionX, d.PlatePositionY);
    c.CalPlateCamera->PositiveImage = true;
    TImageData image;
    if (!TakeRoundPlate(image, CalMaskRadius)) return false;
    SetTargetKind(image);
    // Without ExposureFlag the stored plate position and scale are kept, and the mask sizes are
    // still derived from them.
    if (ExposureFlag && !(CentrePlate() && MeasureDotsPerMM())) return false;
    SetDefaultMaskSizes();
    if (!DistorsionFlag) return true;
    return TakeTargetImage() && FindRings();
}

}  // namespace zentrel
