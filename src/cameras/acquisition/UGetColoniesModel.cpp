// Centring by a response model (mode 10): a shot at the start, two
// proportional steps (the found centre's offset from the target times the
// pixel pitch), then up to maxTrys - 1 model steps. The last two stage moves
// and the centre changes they caused are kept; a model step is the stage
// move the fitted response gives for the change that brings the centre onto
// the target, times 0.05, its larger component bounded to 0.1 mm, a non-zero
// component below one motor step raised to one step. Two samples leave the
// quadratic fit's equations singular; each axis then takes its secant gain
// (stage move over centre change of the last move). Every shot is recorded at
// the stage's position after it; a score of 1 pixel or less ends the search,
// and so does a kill request.

#include <algorithm>
#include <array>
#include <cmath>

#include "cameras/acquisition/CentringSteps.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "devices/stages/Gizmo.h"
#include "imaging/filters/ImageHelpers.h"

namespace zentrel {

namespace {

// Part of the modelled move taken per step, and the largest step (mm).
constexpr double ModelFactor = 0.05, ModelLargest = 0.1;

// The last two values, the newer second.
using TTwo = TDoubleVector;

void PushValue(TTwo& h, double v) {
    h[0] = h[1];
    h[1] = v;
}

// The last two stage moves and the centre changes they caused.
struct TResponse {
    TTwo MoveX{0, 0}, MoveY{0, 0}, ShiftX{0, 0}, ShiftY{0, 0};

    // The stage move (mm) that changes the centre by (x, y) pixels.
    TPointDouble Move(double x, double y) const {
        TQuadraticMapCoeffs c;
        if (FitQuadraticMap(ShiftX, ShiftY, MoveX, MoveY, c)) {
            const double t[6] = {x * x, y * y, x * y, x, y, 1};
            double u = 0, v = 0;
            for (int k = 0; k < 6; ++k) {
                u += c[k] * t[k];
                v += c[k + 6] * t[k];
            }
            return TPointDouble(u, v);
        }
        return TPointDouble(Secant(MoveX, ShiftX) * x, Secant(MoveY, ShiftY) * y);
    }

    static double Secant(const TTwo& move, const TTwo& shift) { return shift[1] != 0 ? move[1] / shift[1] : 0; }
};

}  // namespace

void TGetColoniesThread::CenterByModel() {
    BestResult = NoScore;
    const TPointDouble t = TargetPixel();
    const double pitch = LaserCamera() ? LaserCamera()->PixelPitch() : 0;
    TGizmo* gear = Gear;
    TPointDouble at = StagePosition();
    ShotAt(at.X, at.Y);
    if (Killed) return;
    RecordShot(TargetDistance(ImDat->Info), at.X, at.Y, ImDat->Info);
    TResponse response;
    TPointDouble centre(ImDat->Info.CenterX, ImDat->Info.CenterY);
    // One shot at the move; false once centred, or killed after the shot
    // when afterKill (that shot is then not recorded).
    auto step = [&](const TPointDouble& move, bool afterKill) {
        ShotAt(at.X + move.X, at.Y + move.Y);
        if (afterKill && Killed) return false;
        const TPointDouble reached = StagePosition();
        const TImageInfo& info = ImDat->Info;
        PushValue(response.MoveX, reached.X - at.X);
        PushValue(response.MoveY, reached.Y - at.Y);
        PushValue(response.ShiftX, info.CenterX - centre.X);
        PushValue(response.ShiftY, info.CenterY - centre.Y);
        centre = TPointDouble(info.CenterX, info.CenterY);
        const double score = TargetDistance(info);
        RecordShot(score, reached.X, reached.Y, info);
        at = reached;
        return score > CentredScore;
    };
    for (int k = 0; k < 2; ++k) {
        if (Killed) return;
        if (!step(TPointDouble((t.X - centre.X) * pitch, (t.Y - centre.Y) * pitch), false)) return;
    }
    for (int k = 1; k < maxTrys; ++k) {
        TPointDouble move = ModelFactor * response.Move(t.X - centre.X, t.Y - centre.Y);
        const double largest = std::max(std::fabs(move.X), std::fabs(move.Y));
        if (largest > ModelLargest) move = (ModelLargest / largest) * move;
        move = TPointDouble(AtLeastOneStep(move.X, gear->XStep()), AtLeastOneStep(move.Y, gear->YStep()));
        if (Killed) return;
        if (!step(move, true)) return;
    }
}

}  // namespace zentrel
