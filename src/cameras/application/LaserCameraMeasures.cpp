// The laser camera's per-frame work: the top-left square of the driver's
// frame in 8 bits, then one pass over the cells of the inscribed circle that
// only looks the geometry up in the tables and adds, and the measures derived
// from the sums. Every sum is a whole number, added exactly.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/constants/DeviceInfo.h"

namespace zentrel {

namespace {

// The sums of one pass over the circle.
struct TCircleSums {
    int64_t InBand = 0;  // in-band cells
    int64_t W = 0, Wx = 0, Wy = 0;  // in-band weight v and its first moments
    // In-band v times the moment terms in half cells, a^2 and a^3 for both
    // offsets: exact, where a cube's sum outgrows 64 bits on large squares.
    __int128 M2 = 0, M3 = 0;
    int64_t D = 0, Dx = 0, Dy = 0;  // dark weight 255 - v and its first moments
    int64_t V = 0, V2 = 0, Ring = 0;
    // Four times the squared distance, times v: the middle is a whole or half
    // cell, so four times each squared distance is a whole number.
    int64_t D2V4 = 0;
    std::vector<int64_t> Radial;     // v per radius index
};

double CircleEntropy(const TByteHistogram& Histogram, int32_t Count) {
    if (Count <= 0) return 0.0;
    double e = 0.0;
    for (const int32_t n : Histogram) {
        if (n <= 0) continue;
        const double p = double(n) / Count;
        e -= p * std::log2(p);
    }
    return e;
}

}  // namespace

// Rows beyond the driver's frame, or beyond what its buffer holds, read 0.
// The rows that lie wholly in the buffer are mapped in one call, and only
// the cells no sample reaches are cleared, as the frame's buffer is reused.
void TLaserCamera::ReadSquare(TImageData& Frame) const {
    const int64_t side = Swidth;
    int64_t cols = 0, full = 0, cut = 0;  // row length, whole rows, samples of the row the buffer's end cuts
    if (fCam && fCam->Buf) {
        const int64_t w = std::max(fCam->Width(), 0), h = std::max(fCam->Height(), 0);
        const int64_t samples = std::max(fCam->BufSize, 0) / int64_t(sizeof(uint16_t));
        const int64_t rows = std::min(side, h);
        cols = std::min(side, w);
        full = cols > 0 && samples >= cols ? std::min(rows, (samples - cols) / w + 1) : 0;
        cut = cols > 0 && full < rows ? std::clamp<int64_t>(samples - full * w, 0, cols) : 0;
        const uint16_t* src = fCam->Buf;
        uint8_t* dst = Frame.bwimage.data();
        if (PixelSize == 1) {
            for (int64_t i = 0; i <= full && i < rows; ++i) {
                const int64_t n = i < full ? cols : cut;
                for (int64_t j = 0; j < n; ++j) dst[i * side + j] = uint8_t(src[i * w + j] & 0xFF);
            }
        } else {
            fCam->MapTo255(src, size_t(w), dst, size_t(side), size_t(cols), size_t(full));
            if (cut > 0) fCam->MapTo255(src + full * w, dst + full * side, size_t(cut));
        }
    }
    for (int64_t i = 0; i < side; ++i) {
        const int64_t n = i < full ? cols : i == full ? cut : 0;
        std::fill(Frame.bwimage.begin() + i * side + n, Frame.bwimage.begin() + (i + 1) * side, uint8_t{0});
    }
}

// Every sum of the pass is separable in rows and columns: a cell's terms
// are a row's term plus a column's. So the cells of each row are summed
// into per-row totals and into per-column totals (plain additions over the
// row, vector code), and the rows' and columns' weights (position, squared
// and cubed offsets) are applied once per row and once per column. All sums
// are whole numbers: the moment terms are the offsets from the middle in
// half cells, a = 2 i - (side - 1), scaled by the side - 1 only at the end,
// so the sums are exact and the order of addition cannot change them.
namespace {

// Cells added per block: loops of a fixed length are what GCC's vectoriser
// turns into vector code at -O2.
constexpr int64_t ColumnBlock = 16;

// Per column of the square, the sums over the rows so far: every circle
// cell's v, the in-band cells' v and the dark cells' 255 - v.
struct TColumnSums {
    explicit TColumnSums(int64_t Side) : All(size_t(Side), 0), Band(size_t(Side), 0), Dark(size_t(Side), 0) {}
    std::vector<uint32_t> All, Band, Dark;
};

// A row's in-band cells, their light and the dark cells' 255 - v.
struct TBandRow {
    int64_t InBand = 0, W = 0, D = 0;
};

// Cells 0 .. Count - 1 of a row into the columns' sums, every cell in the band.
inline void AddWhole(const uint8_t* __restrict Row, uint32_t* __restrict All, int64_t Count) {
    for (int64_t k = 0; k < Count; ++k) All[k] += Row[k];
}

// Cells 0 .. Count - 1 of a row into the columns' sums with the band's tests:
// below Lo dark, else up to Hi in the band.
inline void AddBanded(const uint8_t* __restrict Row, uint32_t* __restrict All, uint32_t* __restrict Band,
                      uint32_t* __restrict Dark, int64_t Count, int32_t Lo, int32_t Hi, TBandRow& R) {
    uint32_t inBand = 0, w = 0, d = 0;
    for (int64_t k = 0; k < Count; ++k) {
        const int32_t v = Row[k];
        const uint32_t in = v >= Lo && v <= Hi;
        const uint32_t b = in ? uint32_t(v) : 0u, dark = v < Lo ? uint32_t(255 - v) : 0u;
        All[k] += uint32_t(v);
        Band[k] += b;
        Dark[k] += dark;
        inBand += in;
        w += b;
        d += dark;
    }
    R.InBand += inBand;
    R.W += w;
    R.D += d;
}

// The row's cells First .. Last into the columns' sums, in fixed blocks and
// the rest cell by cell.
template <bool Whole>
TBandRow AddRow(const uint8_t* Row, int64_t First, int64_t Last, int32_t Lo, int32_t Hi, TColumnSums& Columns) {
    TBandRow r;
    uint32_t *all = Columns.All.data(), *band = Columns.Band.data(), *dark = Columns.Dark.data();
    int64_t j = First;
    const auto add = [&](int64_t Count) {
        if constexpr (Whole)
            AddWhole(Row + j, all + j, Count);
        else
            AddBanded(Row + j, all + j, band + j, dark + j, Count, Lo, Hi, r);
    };
    for (; j + ColumnBlock <= Last + 1; j += ColumnBlock) add(ColumnBlock);
    if (j <= Last) add(Last + 1 - j);
    return r;
}

// The columns' share of the sums: in-band light Band (the whole circle's
// when every cell is in the band), dark weight and every cell's light, each
// times its column's weights.
void AddColumnSums(const std::vector<uint32_t>& Band, const TColumnSums& Columns, TCircleSums& S) {
    const int64_t side = int64_t(Band.size());
    for (int64_t j = 0; j < side; ++j) {
        const int64_t a = 2 * j - (side - 1), b = Band[size_t(j)];
        S.Wx += b * j;
        S.M2 += __int128(b) * (a * a);
        S.M3 += __int128(b) * (a * a * a);
        S.Dx += int64_t(Columns.Dark[size_t(j)]) * j;
        S.D2V4 += int64_t(Columns.All[size_t(j)]) * (a * a);
    }
}

// The light's second moment from the histogram of the circle's cells.
int64_t SquaredLight(const std::array<int32_t, 1024>& Counts) {
    int64_t sum = 0;
    for (int64_t k = 0; k < int64_t(Counts.size()); ++k) sum += int64_t(Counts[size_t(k)]) * (k & 255) * (k & 255);
    return sum;
}

// A moment's sum in half cells over the in-band weight W, in units of the
// square's half side (Radius half cells): one quotient of the exact sums,
// rounded to long double and then to double.
double Moment(__int128 Sum, int64_t W, int Power, int64_t Radius) {
    if (Radius <= 0) return 0.0;
    __int128 scale = W;
    for (int p = 0; p < Power; ++p) scale *= Radius;
    return double((long double)Sum / (long double)scale);
}

}  // namespace

// The histogram and the radial profile of row i: the row is walked run by
// run of equal radius index, so each run's light goes to the profile once.
// Four histograms for the columns modulo 4, so that a run of equal values
// does not wait on its own count at every cell. Returns the row's light.
int64_t TLaserCamera::CountRow(int64_t i, const uint8_t* row, int32_t* Counts, std::vector<int64_t>& Radial) const {
    int64_t j = FSpans[size_t(i)].First, rowV = 0;
    for (size_t k = FRunStart[size_t(i)]; k < FRunStart[size_t(i) + 1]; ++k) {
        const TRadiusRun run = FRuns[k];
        int64_t runV = 0;
        for (; j <= run.Last; ++j) {
            const int32_t v = row[j];
            ++Counts[(j & 3) << 8 | v];
            runV += v;
        }
        rowV += runV;
        if (run.Index < RadialProfileSize) Radial[size_t(run.Index)] += runV;
    }
    return rowV;
}

void TLaserCamera::Measure(TImageData& Frame) const {
    const int32_t lo = LaserThresholdLow, hi = LaserThresholdHigh;
    const bool whole = lo <= 0 && hi >= 255;
    TCircleSums s;
    s.Radial.assign(size_t(std::max(RadialProfileSize, 0)), 0);
    std::array<int32_t, 1024> counts{};
    const int64_t side = Swidth;
    TColumnSums columns(side);
    for (int64_t i = 0; i < side; ++i) {
        const uint8_t* row = Frame.bwimage.data() + i * side;
        const TRowSpan span = FSpans[size_t(i)], spot = FSpotSpans[size_t(i)];
        const int64_t rowV = CountRow(i, row, counts.data(), s.Radial);
        TBandRow r = whole ? AddRow<true>(row, span.First, span.Last, lo, hi, columns)
                           : AddRow<false>(row, span.First, span.Last, lo, hi, columns);
        if (whole) r = {std::max<int64_t>(span.Last - span.First + 1, 0), rowV, 0};
        int64_t inSpot = 0;
        for (int64_t j = spot.First; j <= spot.Last; ++j) inSpot += row[j];
        const int64_t a = 2 * i - (side - 1);
        s.V += rowV;
        s.D2V4 += rowV * a * a;
        s.Ring += rowV - inSpot;
        s.InBand += r.InBand;
        s.W += r.W;
        s.Wy += r.W * i;
        s.M2 += __int128(r.W) * (a * a);
        s.M3 += __int128(r.W) * (a * a * a);
        s.D += r.D;
        s.Dy += r.D * i;
    }
    AddColumnSums(whole ? columns.All : columns.Band, columns, s);
    s.V2 = SquaredLight(counts);
    TByteHistogram& hist = Frame.Histogram;
    for (size_t v = 0; v < hist.size(); ++v) hist[v] += counts[v] + counts[256 + v] + counts[512 + v] + counts[768 + v];
    TImageInfo& info = Frame.Info;
    info.PixelCount = FCircleCells;
    info.InLimitsCount = int32_t(s.InBand);
    info.CenteringThresholdLow = lo;
    info.CenteringThresholdHigh = hi;
    info.BlackCenterX = s.D > 0 ? double(s.Dx) / s.D : 0.0;
    info.BlackCenterY = s.D > 0 ? double(s.Dy) / s.D : 0.0;
    info.CenterX = info.CenterY = info.mu2 = info.mu3 = info.sigma = info.asymmetry = 0.0;
    if (s.W == 0) {
        info.CenterX = info.BlackCenterX = Xmid;
        info.CenterY = info.BlackCenterY = Ymid;
    } else {
        info.CenterX = double(s.Wx) / s.W;
        info.CenterY = double(s.Wy) / s.W;
        info.mu2 = Moment(s.M2, s.W, 2, side - 1);
        info.mu3 = Moment(s.M3, s.W, 3, side - 1);
        info.sigma = std::sqrt(std::max(info.mu2, 0.0));
        const double spread = info.mu2 * info.sigma;
        info.asymmetry = spread != 0 ? info.mu3 / spread : 0.0;
    }
    info.Intensity = FCircleCells > 0 ? double(s.V) / FCircleCells : 0.0;
    info.Intensity2 = s.V > 0 ? double(s.V2) / s.V : 0.0;
    info.midrad = s.V > 0 ? std::sqrt(double(s.D2V4) / 4 / double(s.V)) : 0.0;
    info.NoLaserIntensity = FRingCells > 0 ? double(s.Ring) / FRingCells : 0.0;
    info.Entropy = CircleEntropy(hist, FCircleCells);
    Frame.RadialProfile.assign(s.Radial.size(), 0.0);
    for (size_t r = 0; r < s.Radial.size() && r < RadiusDividers.size(); ++r)
        if (RadiusDividers[r] > 0) Frame.RadialProfile[r] = double(s.Radial[r]) / RadiusDividers[r];
    Frame.RadialCount = RadiusDividers;
    info.CenteringRadius = Frame.ScatterRadius(AutoExposureFraction);
    info.StageX = Owner ? Owner->XPos() : 0.0;
    info.StageY = Owner ? Owner->YPos() : 0.0;
}

}  // namespace zentrel
