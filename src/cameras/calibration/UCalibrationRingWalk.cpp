#include "cameras/calibration/UCalibrationRingWalk.h"

#include <algorithm>
#include <cmath>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/calibration/UCalibrationRings.h"
#include "cameras/calibration/UCalibrationTools.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/numerics/NumericHelpers.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/Gizmo.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// While the walk holds this many dots or fewer, a centred dot may lie twice
// as far off its prediction.
constexpr int UnsettledFit = 4;

// Log lines of the walk go without a date: they are read as a table.
void LogUndated(const QString& Line) {
    if (SyslogStarted()) Syslog().Log(Line, true);
}

QString Rounded(double v) { return FloatToText(double(Round(v * 1000)) / 1000); }

// The last three dots of the walk, the centre and the radius of its circle.
void LogWalk(const TPointDoubleList& Walk, const TFitCircle& Circle) {
    QStringList fields;
    for (int i = std::max(0, Walk.Count() - 3); i < Walk.Count(); ++i) fields << Rounded(Walk[i].X) << Rounded(Walk[i].Y);
    fields << Rounded(Circle.Center().X) << Rounded(Circle.Center().Y) << Rounded(Circle.Radius());
    LogUndated(fields.join(u','));
}

// The walk is back at its first dot: within two dot radii in X and in Y on
// a dark target, one on a clear target.
bool BackAtStart(const TPointDouble& P, const TPointDouble& First) {
    const double tolerance = CalDarkTarget ? 2 * CalDotRadius : CalDotRadius;
    return std::abs(P.X - First.X) <= tolerance && std::abs(P.Y - First.Y) <= tolerance;
}

int OutermostRingDots() {
    const TDotCircleList& rings = Calibration().CalRings;
    return rings.Count() > 0 ? rings[rings.Count() - 1].N : 0;
}

}  // namespace

TPointDouble CentredPoint() { return Calibration().CalInstrument->GetColonies->BestPoint(); }

TPointDouble StagePosition() {
    TGizmo& gear = *Calibration().CalGear;
    return {gear.Xpos(), gear.Ypos()};
}

bool WalkRing(TPointDoubleList& Walk, TFitCircle& Circle) {
    TCalibrationState& c = Calibration();
    LogWalk(Walk, Circle);
    for (;;) {
        const TPointDouble next = Circle.NextPoint();
        const QString point = "Point " + QString::number(Walk.Count());
        if (!MoveAndCenterLaser(float(next.X), float(next.Y))) {
            LogUndated(point + " not centered");
            return false;
        }
        const TPointDouble P = CentredPoint();
        const double offPrediction = Walk.Count() <= UnsettledFit ? 2 * CalDotRadius : CalDotRadius;
        if (P.Dist(next) > offPrediction) {
            LogUndated(point + " not found");
            return false;
        }
        LogWalk(Walk, Circle);
        if (BackAtStart(P, Walk[0])) return true;
        Walk.Add(P);
        Circle.SetList(Walk);
        if (c.CalibrationAbort) return false;
        if (Circle.Done()) return true;
        if (Walk.Count() >= OutermostRingDots()) return false;
    }
}

int WalkedRingNumber(int Count) {
    TCalibrationState& c = Calibration();
    const int found = std::min(c.FoundRings->Count(), c.CalRings.Count());
    for (int k = 0; k < found; ++k)
        if (c.CalRings[k].N == Count) return k;
    return -1;
}

double RefinedRotation(const TPointDoubleList& Walk, double Rotation) {
    TGizmo& gear = *Calibration().CalGear;
    TDoubleVector angles;
    for (const TPointDouble& p : Walk) angles.push_back(WrapAngle(PointPhi(gear.StageToLaser(p)) - Rotation));
    std::sort(angles.begin(), angles.end());
    double a0 = 0, s = 0;
    LinearFitIndexed(angles, a0, s);
    if (a0 >= s / 2) a0 -= s;
    return Rotation + a0;
}

}  // namespace zentrel
