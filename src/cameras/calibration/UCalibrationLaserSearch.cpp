// Step 4 of the calibration, its searches: the laser looks for a dot of the
// target by the images of the laser camera. On a dark target a dot lets the
// beam through, so a dot is under the laser when enough pixels lie within
// the camera's thresholds; on a clear target a dot dims the beam, so a dot
// is under the laser when the intensity falls by IntensityDrop below the
// highest intensity seen so far in the step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/calibration/UCalibrationRingWalk.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/Gizmo.h"

namespace zentrel {

namespace {

// The search step: a third of a dot's diameter.
double SearchStep() { return CalDotRadius / 1.5; }

// The measure of one laser image; False when the shot failed.
bool LaserShot(TImageInfo& Info) {
    TImageData image;
    if (!Calibration().CalLaserCamera->Take(&image)) return false;
    Info = image.Info;
    return true;
}

bool DarkDotShows(const TImageInfo& Info) {
    return Info.InLimitsCount > Calibration().CalLaserCamera->LaserAreaInPixels() / 10;
}

// The moves of the square spiral: leg m (from 2) holds m div 2 moves in the
// direction (m - 2) mod 4 of +X, +Y, -X, -Y.
class TSquareSpiral {
public:
    TPointDouble Step(double h) {
        static constexpr int dx[] = {1, 0, -1, 0};
        static constexpr int dy[] = {0, 1, 0, -1};
        if (FDone == FLeg / 2) {
            ++FLeg;
            FDone = 0;
        }
        ++FDone;
        const int d = (FLeg - 2) % 4;
        return {dx[d] * h, dy[d] * h};
    }

private:
    int FLeg = 2;
    int FDone = 0;
};

}  // namespace

bool TCalibrationThread::SearchFirstDot(TPointDouble& Found) {
    TCalibrationState& c = Calibration();
    TDevice& d = *c.CalInstrument;
    TGizmo& gear = *c.CalGear;
    TPointDouble target(d.LaserPositionX, d.LaserPositionY - CalPlateRadius / 2 + 10);
    if (!gear.MoveWait(float(target.X), float(target.Y))) return false;
    const double yEnd = d.LaserPositionY + 2 * CalDotRadius;
    double lowest = std::numeric_limits<double>::max();
    TSquareSpiral spiral;
    for (;;) {
        TImageInfo info;
        if (c.CalibrationAbort) return false;
        if (LaserShot(info)) {
            if (CalDarkTarget) {
                if (DarkDotShows(info)) {
                    Found = StagePosition();
                    return true;
                }
            } else {
                HighestIntensity = std::max(HighestIntensity, info.Intensity);
                if (info.Intensity < lowest) {
                    lowest = info.Intensity;
                    Found = StagePosition();
                }
                if (HighestIntensity * c.IntensityDrop > lowest) return true;
            }
        }
        target = target + spiral.Step(SearchStep());
        if (!gear.MoveWait(float(target.X), float(target.Y))) return false;
        if (gear.Ypos() >= yEnd) return false;
    }
}

bool TCalibrationThread::SearchAlongArc(const TPointDouble& P1, const TPointDouble& P2, double A) {
    TCalibrationState& c = Calibration();
    const double a = std::atan2(CalDotRadius, CalDotSpacing);
    const TPointDouble ahead = P2 - P1;
    // A dark target is searched from +A down, a clear one from -A up.
    const double sense = CalDarkTarget ? -1.0 : 1.0;
    for (double e = -sense * A; sense * e < A; e += sense * a) {
        const TPointDouble p = P2 + ahead.TurnBack(e);
        if (!c.CalGear->MoveWait(float(p.X), float(p.Y))) continue;
        TImageInfo info;
        if (!LaserShot(info)) continue;
        if (CalDarkTarget) {
            if (DarkDotShows(info)) return true;
        } else {
            HighestIntensity = std::max(HighestIntensity, info.Intensity);
            if (HighestIntensity * c.IntensityDrop > info.Intensity) return true;
        }
    }
    return false;
}

}  // namespace zentrel
