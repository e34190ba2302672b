// The laser camera's tables of the square: the side that follows the
// driver's width, the row and column moment terms, and per cell the squared
// distance from the centre, its radius index and its zone (0 outside the
// inscribed circle, 2 inside the laser spot, 1 the ring between). Per row,
// the circle's and the spot's cells are one run of columns each, and the
// radius indices come in runs of equal values, which the per-frame pass sums
// run by run.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cameras/application/LaserCamera.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The smallest square measured.
constexpr int LaserMinSide = 11;

}  // namespace

int TLaserCamera::SquareSide(int W) const {
    const int limit = std::min(Width(), Height());
    if (W >= LaserMinSide && W <= limit) return W;
    if (Swidth >= LaserMinSide && Swidth <= limit) return Swidth;
    return std::max(limit, 0);
}

// The zones also depend on the spot's size in pixels (the laser diameter and
// the binning), so they are made again when it changes as well.
void TLaserCamera::UpdateTables() {
    const int w = fCam ? fCam->Width() : Swidth;
    const int side = w == Swidth ? Swidth : SquareSide(w);
    const int spot = LaserDiameterPixel() / 2;
    if (side == Swidth && spot == FSpotRadius) return;
    BuildTables(side, spot);
}

void TLaserCamera::BuildTables(int Side, int SpotRadius) {
    Swidth = Side;
    Xmid = Ymid = (Side - 1) / 2.0;
    RadialProfileSize = (Side + 1) / 2;
    MaxRadiusInd = std::max(RoundToInt32(Xmid * std::numbers::sqrt2), 0);
    RadiusDividers.assign(size_t(MaxRadiusInd) + 1, 0);
    FSpotRadius = SpotRadius;
    BuildAxisTables(Side);
    BuildCellTables(Side, SpotRadius);
}

void TLaserCamera::BuildAxisTables(int Side) {
    Sqrtab.assign(size_t(Side), 0.0);
    Cubtab.assign(size_t(Side), 0.0);
    SqrtabInt.assign(size_t(Side), 0);
    CubtabInt.assign(size_t(Side), 0);
    FTwiceOffsetSquared.assign(size_t(Side), 0);
    for (int i = 0; i < Side; ++i) {
        // A square of one cell has no extent to scale by: its terms are 0.
        const double t = Xmid > 0 ? (i - Ymid) / Xmid : 0.0;
        Sqrtab[size_t(i)] = t * t;
        Cubtab[size_t(i)] = t * t * t;
        SqrtabInt[size_t(i)] = int64_t(i) * i;
        CubtabInt[size_t(i)] = int64_t(i) * i * i;
        const int64_t twice = 2 * int64_t(i) - (Side - 1);
        FTwiceOffsetSquared[size_t(i)] = twice * twice;
    }
}

void TLaserCamera::BuildCellTables(int Side, int SpotRadius) {
    const size_t n = size_t(Side);
    RadiusTab.assign(n, TSingleVector(n));
    RadiusInd.assign(n, TIntVector(n));
    Mask.assign(n, TByteVector(n, 0));
    FSpans.assign(n, TRowSpan{});
    FSpotSpans.assign(n, TRowSpan{});
    FRuns.clear();
    FRunStart.assign(n + 1, 0);
    FCircleCells = FRingCells = 0;
    for (int i = 0; i < Side; ++i) {
        TRowSpan& span = FSpans[size_t(i)];
        TRowSpan& spotSpan = FSpotSpans[size_t(i)];
        span.First = spotSpan.First = Side;
        FRunStart[size_t(i)] = FRuns.size();
        for (int j = 0; j < Side; ++j) {
            const double d2 = (i - Ymid) * (i - Ymid) + (j - Xmid) * (j - Xmid);
            const double d = std::sqrt(d2);
            RadiusTab[size_t(i)][size_t(j)] = float(d2);
            RadiusInd[size_t(i)][size_t(j)] = RoundToInt32(d);
            if (d > Xmid) continue;
            const bool spot = d <= SpotRadius;
            Mask[size_t(i)][size_t(j)] = spot ? 2 : 1;
            ++RadiusDividers[size_t(RoundToInt32(d))];
            ++FCircleCells;
            if (!spot) ++FRingCells;
            span.First = std::min(span.First, j);
            span.Last = j;
            if (spot) {
                spotSpan.First = std::min(spotSpan.First, j);
                spotSpan.Last = j;
            }
            const int32_t index = RadiusInd[size_t(i)][size_t(j)];
            if (FRuns.size() > FRunStart[size_t(i)] && FRuns.back().Index == index)
                FRuns.back().Last = j;
            else
                FRuns.push_back({j, index});
        }
    }
    FRunStart[n] = FRuns.size();
}

}  // namespace zentrel
