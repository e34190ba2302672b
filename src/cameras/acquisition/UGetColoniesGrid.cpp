// Centring by a grid (mode 9): 21 x 21 shots a twentieth of the beam's
// diameter apart about the start, column by column (X outer, Y inner), each
// recorded at the stage's position after it, so the best position is the
// grid point of the lowest score (the first in column order among equals).
// A kill request or an image error ends only the column under way; a failed
// shot is recorded with the image ImDat still holds. The colony thread keeps
// the whole record in the sample.

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"

namespace zentrel {

namespace {

// Grid points on each side of the start, and the grid's spacing as a part
// of the beam's diameter.
constexpr int GridHalf = 10;
constexpr double GridParts = 20;

}  // namespace

void TGetColoniesThread::CenterByGrid() {
    BestResult = NoScore;
    const TPointDouble start = StagePosition();
    const double pitch = LaserCamera() ? LaserCamera()->LaserDiameter() / GridParts : 0;
    for (int i = -GridHalf; i <= GridHalf; ++i)
        for (int j = -GridHalf; j <= GridHalf; ++j) {
            ShotAt(start.X + i * pitch, start.Y + j * pitch);
            const TPointDouble at = StagePosition();
            RecordShot(TargetDistance(ImDat->Info), at.X, at.Y, ImDat->Info);
            if (Killed || ImDat->Error != 0) break;
        }
}

}  // namespace zentrel
