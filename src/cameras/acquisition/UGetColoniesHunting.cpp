// Centring by hunting (mode 11): passes of a hunt along X (Y held), then
// along Y (X held), each ending with a record of the last image's score at
// the stage's position after the last shot; a score of 1 pixel or less, a
// kill request or the shot budget (maxTrys + 1 shots, counted across both
// axes and the bisections) ends the search.
//
// A hunt steps 0.1 mm in the direction that brings the found centre towards
// the target pixel; Direction turns over when a step took the centre
// farther away, and keeps its sign across the axes and the passes. A step
// that would leave the box start +- reasonabledoubt becomes a jump to a
// random point of the box; a step below one motor step becomes one step.
// Each hunting image is recorded with the score of its own axis at the
// hunt's position. Once the centre passes the target, the hunt bisects
// between the last two positions until the centre lies within a pixel, the
// halves come below one motor step, or the budget is spent; bisection
// images are not recorded. The random generator is reseeded at the start
// (from the clock, or from a test's fixed seed).

#include <cmath>

#include "cameras/acquisition/CentringSteps.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "devices/stages/Gizmo.h"
#include "platform/Random.h"

namespace zentrel {

namespace {

// The hunt's step (mm).
constexpr double HuntStep = 0.1;

double& Coord(TPointDouble& p, int axis) { return axis == 0 ? p.X : p.Y; }
double Coord(const TPointDouble& p, int axis) { return axis == 0 ? p.X : p.Y; }
double Centre(const TImageInfo& info, int axis) { return axis == 0 ? info.CenterX : info.CenterY; }

double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

bool StrictlyBetween(double v, double a, double b) { return (a < v && v < b) || (b < v && v < a); }

}  // namespace

// The shots taken so far, the box's centre and the target pixel.
struct TGetColoniesThread::THunt {
    int Shots = 0;
    TPointDouble Start, Target;
};

void TGetColoniesThread::CenterByHunting() {
    BestResult = NoScore;
    Randomize();
    Direction = 1;
    THunt h;
    h.Start = StagePosition();
    h.Target = TargetPixel();
    while (h.Shots <= maxTrys) {
        HuntX(h);
        if (Killed) return;
        HuntY(h);
        if (Killed) return;
        const TPointDouble at = StagePosition();
        const double score = TargetDistance(ImDat->Info);
        RecordShot(score, at.X, at.Y, ImDat->Info);
        if (score <= CentredScore) return;
    }
}

void TGetColoniesThread::HuntX(THunt& h) { Hunt(h, 0); }

void TGetColoniesThread::HuntY(THunt& h) { Hunt(h, 1); }

void TGetColoniesThread::Hunt(THunt& h, int axis) {
    TGizmo* gear = Gear;
    const double motorStep = axis == 0 ? gear->XStep() : gear->YStep();
    const double target = Coord(h.Target, axis);
    const double low = Coord(h.Start, axis) - reasonabledoubt;
    TPointDouble pos = StagePosition();
    double d = 0, centre = 0;
    while (h.Shots <= maxTrys) {
        TPointDouble at = pos;
        Coord(at, axis) += d;
        ShotAt(at.X, at.Y);
        if (Killed) return;
        ++h.Shots;
        const double before = Coord(pos, axis), centreBefore = centre;
        Coord(pos, axis) = Coord(StagePosition(), axis);
        centre = Centre(ImDat->Info, axis);
        if (d != 0 && StrictlyBetween(target, centreBefore, centre)) {
            Bisect(h, axis, pos, before, centreBefore, Coord(pos, axis), centre);
            return;
        }
        if (d != 0 && std::fabs(centre - target) > std::fabs(centreBefore - target)) Direction = -Direction;
        d = Sign(target - centre) * Direction * HuntStep;
        const double next = Coord(pos, axis) + d;
        if (next < low || next > low + 2 * reasonabledoubt)
            d = low + 2 * reasonabledoubt * RandomDouble() - Coord(pos, axis);
        d = AtLeastOneStep(d, motorStep);
        const double score = std::fabs(centre - target);
        RecordShot(score, pos.X, pos.Y, ImDat->Info);
        if (score <= CentredScore) return;
    }
}

void TGetColoniesThread::Bisect(THunt& h, int axis, TPointDouble held, double p, double cp, double q, double cq) {
    TGizmo* gear = Gear;
    const double motorStep = axis == 0 ? gear->XStep() : gear->YStep();
    const double target = Coord(h.Target, axis);
    while (h.Shots <= maxTrys && cp != cq) {
        const double mid = p + (q - p) / 2;
        if (std::fabs(mid - Coord(StagePosition(), axis)) < motorStep) return;
        Coord(held, axis) = mid;
        ShotAt(held.X, held.Y);
        if (Killed) return;
        ++h.Shots;
        const double centre = Centre(ImDat->Info, axis);
        if (std::fabs(target - centre) <= CentredScore) return;
        if ((centre - target) * (cp - target) > 0) {
            p = mid;
            cp = centre;
        } else {
            q = mid;
            cq = centre;
        }
    }
}

}  // namespace zentrel
