// The laser camera's per-frame work: the top-left square of the driver's
// frame in 8 bits, then one pass over the cells of the inscribed circle that
// only looks the geometry up in the tables and adds, and the measures derived
// from the sums.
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
    double M2 = 0, M3 = 0;          // in-band v times the moment terms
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

// One row's sums. The moment terms are added cell by cell in column order,
// with or without the band's tests, so the sums are the same whichever
// loop made them.
struct TLaserCamera::TRowSums {
    int64_t V = 0, V2 = 0, C = 0;  // v, v^2, v times the column's FTwiceOffsetSquared
    int64_t InBand = 0, W = 0, Wx = 0, D = 0, Dx = 0;
    double Sq = 0, Cub = 0;

    // Adds cell j of value v but v itself, which the caller sums per run.
    // Whole: every cell lies in the band.
    template <bool Whole>
    void Add(int32_t v, int64_t j, int32_t Lo, int32_t Hi, const int64_t* c, const double* sq, const double* cub) {
        V2 += v * v;
        C += v * c[j];
        if (!Whole && v < Lo) {
            D += 255 - v;
            Dx += (255 - v) * j;
        } else if (Whole || v <= Hi) {
            ++InBand;
            W += v;
            Wx += v * j;
            Sq += v * sq[j];
            Cub += v * cub[j];
        }
    }
};

// The row is walked run by run of equal radius index, so each run's light
// goes to the radial profile once. The sums stay in locals until the row
// ends: the histogram's counts could otherwise alias them and force every
// sum through memory at every cell.
template <bool Whole>
TLaserCamera::TRowSums TLaserCamera::SumRow(int64_t i, const uint8_t* row, int32_t Lo, int32_t Hi,
                                            int32_t* Counts, std::vector<int64_t>& Radial) const {
    const int64_t* c = FTwiceOffsetSquared.data();
    const double* sq = Sqrtab.data();
    const double* cub = Cubtab.data();
    TRowSums r;
    int64_t j = FSpans[size_t(i)].First;
    for (size_t k = FRunStart[size_t(i)]; k < FRunStart[size_t(i) + 1]; ++k) {
        const TRadiusRun run = FRuns[k];
        int64_t runV = 0;
        for (; j <= run.Last; ++j) {
            const int32_t v = row[j];
            ++Counts[(j & 1) << 8 | v];
            runV += v;
            r.Add<Whole>(v, j, Lo, Hi, c, sq, cub);
        }
        r.V += runV;
        if (run.Index < RadialProfileSize) Radial[size_t(run.Index)] += runV;
    }
    return r;
}

void TLaserCamera::Measure(TImageData& Frame) const {
    const int32_t lo = LaserThresholdLow, hi = LaserThresholdHigh;
    const bool whole = lo <= 0 && hi >= 255;
    TCircleSums s;
    s.Radial.assign(size_t(std::max(RadialProfileSize, 0)), 0);
    // Even and odd columns are counted apart, so that a run of equal values
    // does not wait on its own count at every cell.
    std::array<int32_t, 512> counts{};
    const int64_t side = Swidth;
    for (int64_t i = 0; i < side; ++i) {
        const uint8_t* row = Frame.bwimage.data() + i * side;
        const TRowSums r = whole ? SumRow<true>(i, row, lo, hi, counts.data(), s.Radial)
                                 : SumRow<false>(i, row, lo, hi, counts.data(), s.Radial);
        const TRowSpan spot = FSpotSpans[size_t(i)];
        int64_t inSpot = 0;
        for (int64_t j = spot.First; j <= spot.Last; ++j) inSpot += row[j];
        s.V += r.V;
        s.V2 += r.V2;
        s.D2V4 += r.V * FTwiceOffsetSquared[size_t(i)] + r.C;
        s.Ring += r.V - inSpot;
        s.InBand += r.InBand;
        s.W += r.W;
        s.Wx += r.Wx;
        s.Wy += r.W * i;
        s.M2 += r.Sq + r.W * Sqrtab[size_t(i)];
        s.M3 += r.Cub + r.W * Cubtab[size_t(i)];
        s.D += r.D;
        s.Dx += r.Dx;
        s.Dy += r.D * i;
    }
    TByteHistogram& hist = Frame.Histogram;
    for (size_t v = 0; v < hist.size(); ++v) hist[v] += counts[v] + counts[256 + v];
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
        info.mu2 = s.M2 / s.W;
        info.mu3 = s.M3 / s.W;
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
