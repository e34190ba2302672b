// The laser camera's per-frame work: the top-left square of the driver's
// frame in 8 bits, then one pass over the cells of the inscribed circle that
// only looks the geometry up in the tables and adds, and the measures derived
// from the sums.
#include <algorithm>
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
    double D2V = 0;                  // squared distance times v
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
void TLaserCamera::ReadSquare(TImageData& Frame) const {
    std::fill(Frame.bwimage.begin(), Frame.bwimage.end(), uint8_t{0});
    if (!fCam || !fCam->Buf) return;
    const int64_t w = std::max(fCam->Width(), 0), h = std::max(fCam->Height(), 0);
    const int64_t samples = std::max(fCam->BufSize, 0) / int64_t(sizeof(uint16_t));
    const int64_t side = Swidth;
    for (int64_t i = 0; i < std::min(side, h); ++i) {
        const int64_t start = i * w;
        const int64_t n = std::clamp<int64_t>(std::min(side, w), 0, std::max<int64_t>(samples - start, 0));
        if (n == 0) break;
        const uint16_t* src = fCam->Buf + start;
        uint8_t* dst = Frame.bwimage.data() + i * side;
        if (PixelSize == 1)
            for (int64_t j = 0; j < n; ++j) dst[j] = uint8_t(src[j] & 0xFF);
        else
            fCam->MapTo255(src, dst, size_t(n));
    }
}

void TLaserCamera::Measure(TImageData& Frame) const {
    const int32_t lo = LaserThresholdLow, hi = LaserThresholdHigh;
    TCircleSums s;
    s.Radial.assign(size_t(std::max(RadialProfileSize, 0)), 0);
    TByteHistogram& hist = Frame.Histogram;
    const int64_t side = Swidth;
    for (int64_t i = 0; i < side; ++i) {
        const TRowSpan span = FSpans[size_t(i)];
        const uint8_t* row = Frame.bwimage.data() + i * side;
        const float* d2 = RadiusTab[size_t(i)].data();
        const int32_t* ri = RadiusInd[size_t(i)].data();
        const uint8_t* zone = Mask[size_t(i)].data();
        int64_t rowW = 0, rowWx = 0, rowD = 0, rowDx = 0;
        double rowSq = 0, rowCub = 0;
        for (int64_t j = span.First; j <= span.Last; ++j) {
            const int32_t v = row[j];
            ++hist[size_t(v)];
            s.V += v;
            s.V2 += v * v;
            s.D2V += double(d2[j]) * v;
            if (ri[j] < RadialProfileSize) s.Radial[size_t(ri[j])] += v;
            if (zone[j] == 1) s.Ring += v;
            if (v < lo) {
                rowD += 255 - v;
                rowDx += (255 - v) * j;
            } else if (v <= hi) {
                ++s.InBand;
                rowW += v;
                rowWx += v * j;
                rowSq += v * Sqrtab[size_t(j)];
                rowCub += v * Cubtab[size_t(j)];
            }
        }
        s.W += rowW;
        s.Wx += rowWx;
        s.Wy += rowW * i;
        s.M2 += rowSq + rowW * Sqrtab[size_t(i)];
        s.M3 += rowCub + rowW * Cubtab[size_t(i)];
        s.D += rowD;
        s.Dx += rowDx;
        s.Dy += rowD * i;
    }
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
    info.midrad = s.V > 0 ? std::sqrt(s.D2V / s.V) : 0.0;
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
