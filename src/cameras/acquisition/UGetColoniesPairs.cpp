// Centring by pairs of images (mode 8): three shots along the diagonal
// (the start, and half a beam diameter down and up in both axes), then per
// pass the midpoint of the two recorded shots whose found centres' line
// passes nearest to the target pixel. The colony's centre moves along that
// line as the stage moves between the two shots, so the midpoint lies near
// the position that brings it onto the target. A midpoint farther than
// reasonabledoubt from the start falls back to the start. The strategy ends
// at the first unusable shot, on a midpoint equal to where the stage stood,
// or after max(maxTrys, 1) passes.

#include <algorithm>
#include <cmath>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "core/numerics/NumericHelpers.h"

namespace zentrel {

namespace {

// The midpoint of the stage positions of the pair of records whose centres'
// line passes nearest to t; the first pair wins among equal distances.
TPointDouble NearestPairMidpoint(const THistory& History, const TPointDouble& t) {
    double nearest = TGetColoniesThread::NoScore;
    TPointDouble mid;
    for (size_t i = 0; i < History.size(); ++i)
        for (size_t j = i + 1; j < History.size(); ++j) {
            const TImageInfo& p = History[i];
            const TImageInfo& q = History[j];
            const double d = PointLineDistance(t.X, t.Y, p.CenterX, p.CenterY, q.CenterX, q.CenterY);
            if (!(d < nearest)) continue;
            nearest = d;
            mid = TPointDouble((p.StageX + q.StageX) / 2, (p.StageY + q.StageY) / 2);
        }
    return mid;
}

}  // namespace

void TGetColoniesThread::CenterByPairs() {
    BestResult = NoScore;
    const TPointDouble t = TargetPixel();
    History.clear();
    const TPointDouble start = StagePosition();
    const double half = LaserCamera() ? LaserCamera()->LaserDiameter() / 2 : 0;
    // A shot is recorded at the stage's position after it; it is usable
    // when it was taken without a kill request or an image error.
    auto shot = [this](const TPointDouble& at) {
        if (!ShotAt(at.X, at.Y)) return false;
        const TPointDouble reached = StagePosition();
        RecordShot(TargetDistance(ImDat->Info), reached.X, reached.Y, ImDat->Info);
        return !Killed && ImDat->Error == 0;
    };
    for (const TPointDouble& at : {start, start - TPointDouble(half, half), start + TPointDouble(half, half)})
        if (!shot(at)) return;
    const int passes = std::max<int>(maxTrys, 1);
    for (int pass = 0; pass < passes; ++pass) {
        const TPointDouble stood = StagePosition();
        TPointDouble next = NearestPairMidpoint(History, t);
        if (std::hypot(next.X - start.X, next.Y - start.Y) > reasonabledoubt) next = start;
        if (!shot(next) || next == stood) return;
    }
}

}  // namespace zentrel
