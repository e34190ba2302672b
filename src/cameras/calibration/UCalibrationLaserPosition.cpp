// Step 4 of the calibration: the laser position and the distortion map. The
// laser finds a first dot of the target by a square spiral, its two
// neighbours on arcs, and walks the ring of the three; the ring's centre is
// the laser position and its dots refine the target's rotation. The point
// pairs of the found dots (from the target's geometry with the short
// calibration, else measured by the laser on every found ring) give the
// order-4 map from target to image positions.
#include <numbers>

#include "cameras/calibration/UCalibrationPointPairs.h"
#include "cameras/calibration/UCalibrationRingWalk.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Reports Text where it arises and ends the run with it.
[[noreturn]] void Fail(const QString& Text) {
    ShowError(Text);
    throw Exception(Text);
}

// The laser centred on the dot at p (stage position); the centred position.
// A dot the centring loses fails with Failure.
TPointDouble CentreOnDot(const TPointDouble& p, const QString& Failure) {
    if (!MoveAndCenterLaser(float(p.X), float(p.Y))) Fail(Failure);
    return CentredPoint();
}

}  // namespace

bool TCalibrationThread::CalibrateLaserPosition() {
    if (!DistorsionFlag) return true;
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    HighestIntensity = 0;

    TPointDouble first;
    if (!SearchFirstDot(first)) {
        if (c.CalibrationAbort) return false;
        Fail("Can not find any dot!");
    }
    TPointDoubleList walk;
    walk.Add(CentreOnDot(first, "Can not find any dot!"));
    const TPointDouble P1 = walk[0];
    if (!SearchAlongArc(P1 + TPointDouble(CalDotSpacing, 0), P1, std::numbers::pi)) Fail("Can not find second dot!");
    walk.Add(CentreOnDot(StagePosition(), "Can not find second dot!"));
    if (!SearchAlongArc(P1, walk[1], std::numbers::pi / 4)) Fail("Can not find 3rd dot!");
    walk.Add(CentreOnDot(StagePosition(), "Can not find 3rd dot!"));

    TFitCircle circle(walk);
    if (!WalkRing(walk, circle)) Fail("Can not find the circle!");
    d.LaserPositionX = float(circle.Center().X);
    d.LaserPositionY = float(circle.Center().Y);

    // The walked ring must be one of the rings the plate image showed: only
    // those have a slot for the laser's positions.
    c.LaserRings = std::make_unique<TPointDoubleListList>();
    for (int k = 0; k < c.FoundRings->Count(); ++k) c.LaserRings->Add();
    const int walked = WalkedRingNumber(walk.Count());
    if (walked < 0) Fail("Can not find the circle number!");
    (*c.LaserRings)[walked] = walk;
    c.CalRotation = RefinedRotation(walk, c.CalRotation);

    FitDistortionMap(c.ShortCalibration ? IdealPairs() : MeasuredPairs(walked));
    return !c.CalibrationAbort;
}

}  // namespace zentrel
