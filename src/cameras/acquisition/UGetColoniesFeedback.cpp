// Feedback centring (modes 0 and 1, and the calibration's centring): from
// the stage's present position, shoot, move by the found centre's offset from
// the target pixel, and shoot again until the stage settles or the pass
// limit is reached.
//
// A correction is proportional (the pixel offset times the gain times the
// pixel pitch, with the sign of the mode) until two successive shots put
// their centres on both sides of the target along an axis; that axis then
// interpolates between the two shots and its gain falls to the measured
// stage travel per pixel when that is smaller. On the rotary stages the
// instrument turns the correction into the stage's axes. Every correction
// stays within reasonabledoubt of the start along each axis. The caller
// moves to BestPoint afterwards: the position of the lowest score, which
// need not be the last one.

#include <algorithm>
#include <cmath>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"

namespace zentrel {

namespace {

// Two stage positions count as one within this many mm.
constexpr double Settled = 0.001;

// The interpolated move along one axis between the last two shots of
// History; False when target is not strictly between their centres.
bool Interpolate(const THistory& History, double target, double TImageInfo::*centre, double TImageInfo::*stage,
                 double pitch, double& d, double& feedback) {
    if (History.size() < 2) return false;
    const TImageInfo& p = History[History.size() - 2];
    const TImageInfo& q = History.back();
    const double cp = p.*centre, cq = q.*centre;
    if (!((cp < target && target < cq) || (cq < target && target < cp))) return false;
    const double travel = q.*stage - p.*stage;
    d = p.*stage + travel * (target - cp) / (cq - cp) - q.*stage;
    feedback = std::min(feedback, std::fabs(travel / (pitch * (cq - cp))));
    return true;
}

// value brought into [low, high]; high wins when the range is empty.
double EnsureRange(double value, double low, double high) { return std::min(std::max(value, low), high); }

}  // namespace

// The state of one centring: the stage position of the last shot, the
// start, the pending move and the sign of proportional steps.
struct TGetColoniesThread::TCentring {
    double X = 0, Y = 0, X0 = 0, Y0 = 0, dX = 0, dY = 0;
    double Sign = 1;
};

bool TGetColoniesThread::FindCenterNew(TImageData& Imdat, const std::atomic<bool>& Killed,
                                       bool /*CalibrationMode*/) {
    History.clear();
    BestResult = NoScore;
    XFeedback = 1;
    YFeedback = 1;
    TGizmo* gear = Gear;
    TLaserCamera* camera = LaserCamera();
    if (!gear || !camera) return false;
    TCentring c;
    c.X = c.X0 = gear->Xpos();
    c.Y = c.Y0 = gear->Ypos();
    c.Sign = CenterMode == 0 ? 1 : -1;
    if (!CentringShot(c, *camera, Imdat, Killed)) return false;
    CentringCorrection(c, Imdat.Info);
    const int passes = std::max<int>(maxTrys, 1) + 1;
    for (int pass = 0; pass < passes; ++pass) {
        const double lastX = c.X, lastY = c.Y;
        // A kill request or a bad image does not end the loop; a failed shot
        // leaves the position and so settles it.
        CentringShot(c, *camera, Imdat, Killed);
        if (std::fabs(c.X - lastX) <= Settled && std::fabs(c.Y - lastY) <= Settled) break;
        CentringCorrection(c, Imdat.Info);
    }
    return true;
}

bool TGetColoniesThread::CentringShot(TCentring& c, TLaserCamera& camera, TImageData& Imdat,
                                      const std::atomic<bool>& Killed) {
    if (!camera.TakeAt(c.X + c.dX, c.Y + c.dY, &Imdat)) return false;
    TGizmo* gear = Gear;
    c.X = gear->Xpos();
    c.Y = gear->Ypos();
    const bool usable = !Killed && Imdat.Error == 0;
    RecordShot(TargetDistance(Imdat.Info), c.X, c.Y, Imdat.Info);
    return usable;
}

void TGetColoniesThread::CentringCorrection(TCentring& c, const TImageInfo& last) {
    const TPointDouble t = TargetPixel();
    const double pitch = LaserCamera()->PixelPitch();
    if (!InterpolateX(t.X, c.dX)) c.dX = c.Sign * (t.X - last.CenterX) * XFeedback * pitch;
    if (!InterpolateY(t.Y, c.dY)) c.dY = c.Sign * (t.Y - last.CenterY) * YFeedback * pitch;
    const uint8_t model = Owner ? Owner->GetGizmoType() : 0;
    if (model == 3 || model == 4) {
        const TPointDouble turned = Owner->GetDelta(-c.dX, c.dY);
        c.dX = turned.X;
        c.dY = turned.Y;
    }
    c.dX = EnsureRange(c.X + c.dX, c.X0 - reasonabledoubt, c.X0 + reasonabledoubt) - c.X;
    c.dY = EnsureRange(c.Y + c.dY, c.Y0 - reasonabledoubt, c.Y0 + reasonabledoubt) - c.Y;
}

bool TGetColoniesThread::InterpolateX(double tX, double& dX) {
    return Interpolate(History, tX, &TImageInfo::CenterX, &TImageInfo::StageX, LaserCamera()->PixelPitch(), dX,
                       XFeedback);
}

bool TGetColoniesThread::InterpolateY(double tY, double& dY) {
    return Interpolate(History, tY, &TImageInfo::CenterY, &TImageInfo::StageY, LaserCamera()->PixelPitch(), dY,
                       YFeedback);
}

}  // namespace zentrel
