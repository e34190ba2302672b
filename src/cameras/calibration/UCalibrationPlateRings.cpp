// Step 3 of the calibration, second part: the target image, its dots grouped
// into rings, the target's rotation and the numbering of the found dots.
#include <typeinfo>

#include "analysis/plates/Plate.h"
#include "analysis/plates/SpotDetection.h"
#include "cameras/application/ImageData.h"
#include "cameras/calibration/UCalibrationRings.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

namespace zentrel {

namespace {

constexpr int PolyBackgroundOrder = 2;

// The spots of the target image, shown with the image; the instrument's
// plate shows the calibration's spots for the call.
void DetectTargetSpots(TCalibrationThread* Thread, TImageData& Image) {
    TCalibrationState& c = Calibration();
    // A dark target's image is used without background treatment; a light one goes through the
    // order-2 polynomial background step first.
    TByteMatrix m = CalDarkTarget ? Image.AsByteMatrix() : Image.AsByteMatrixPolyBackground(PolyBackgroundOrder);
    DetectSpots(*c.CalSpotList, m, DefaultPlateParameters, c.CalInstrument->DotPerMMCal);
    std::unique_ptr<TSpotList>& shown = c.CalInstrument->Plate->SpotList;
    // Swapping moves ownership without copying; until the swap back, CalSpotList holds the plate's
    // former list.
    shown.swap(c.CalSpotList);
    try {
        ShowImage(Thread, Image, true);
    } catch (...) {
        // Both lists return to their owners before the exception goes on to TakeTargetImage, which
        // reports it.
        shown.swap(c.CalSpotList);
        throw;
    }
    shown.swap(c.CalSpotList);
}

void ReportRings() {
    TCalibrationState& c = Calibration();
    // RingCount must already be the count after thin rings were dropped. Rings are shown from 1,
    // with the target's own dot count in brackets.
    for (int k = 0; k < c.RingCount; ++k)
        ShowInfo(QStringLiteral("Ring=%1 Dots=%2(%3)")
                     .arg(k + 1)
                     .arg((*c.FoundRings)[k].Count())
                     .arg(c.CalRings[k].N));
    ShowInfo("Center Shift = (0,0)");
}

}  // namespace

bool TCalibrationThread::TakeTargetImage() {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    if (!c.CalGear->MoveWait(d.PlatePositionX, d.PlatePositionY)) return false;
    TImageData image;
    const bool taken = d.RectPlate ? TakeRectPlate(image, d.DefaultPlateWidth, d.DefaultPlateHeight)
                                   : TakeRoundPlate(image, d.TestPlateTempRadius1);
    // The light goes off before the result is checked, so a failed shot does not leave it on.
    d.PlateLight(0);
    if (!taken) return false;
    try {
        DetectTargetSpots(this, image);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Exception class name = %1. Exception message = %2")
                      .arg(QString::fromUtf8(typeid(e).name()), QString::fromUtf8(e.what())));
    }
    return true;
}

bool TCalibrationThread::FindRings() {
    TCalibrationState& c = Calibration();
    TSpotList& spots = *c.CalSpotList;
    const int biggest = spots.TheBiggestDot();
    const TPointDouble centre = biggest >= 0 ? spots[biggest].MassCenter() : spots.Origin;
    const int central = spots.FindClosest(centre, true);
    // The central dot belongs to no ring and must not be grouped with the others.
    if (central >= 0) spots.Delete(central);
    c.FoundRings = std::make_unique<TPointDoubleListList>();
    TPointDoubleListList& rings = *c.FoundRings;
    int ring = -1;
    // FindMiniRings passes the centre dot twice and adds it back when pairing; here spots.Origin
    // is the second point, as IdealPairs uses the found dots directly as offsets from the image
    // centre.
    if (!GroupRings(spots, centre, spots.Origin, CalDotSpacing * c.CalInstrument->DotPerMMCal, rings, ring)) {
        ShowError("Ring " + QString::number(ring) + " not found");
        return false;
    }
    c.RingCount = rings.Count();
    if (c.RingCount == 0) return false;
    DropThinRings(rings);
    // DropThinRings may empty the list, so the count is tested again before rings[0] is read. The
    // first ring must be complete: with 6 dots on the target, 5 found end the step.
    if (rings.Count() == 0 || rings[0].Count() != c.CalRings[0].N) {
        ShowError("Not enough dots in the first ring");
        return false;
    }
    // Each found ring is matched with the target's ring of its number.
    if (rings.Count() > c.CalRings.Count()) throw Exception("Too many rings");
    c.RingCount = rings.Count();
    ReportRings();
    c.TargetRings = c.CalRings.CreatePointList();
    // The rotation comes first because NumberDots needs it; VisitRing and MeasuredPairs later
    // match dots by these numbers.
    c.CalRotation = ChooseRotation(rings, *c.TargetRings);
    NumberDots(rings, *c.TargetRings, c.CalRotation);
    return true;
}

}  // namespace zentrel
