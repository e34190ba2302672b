/*
 * Describes how intensity and frequency content are spread around the image centre. One path
 * averages greys by radius, one takes a 2-D Fourier transform and averages its magnitudes by
 * distance from the zero frequency, and one transforms the polar image along the angle and along
 * the radius. The polar map built at Init serves only the last of these; the others work on the
 * pixels and need just the side.
 */
#include "analysis/extractors/Tembrook.h"

#include "analysis/FeatureData.h"
#include "core/graphics/mycommon.h"
#include "core/numerics/NumericTools.h"
#include "imaging/fourier/PowersOfTwo.h"
#include "imaging/fourier/myfft.h"
#include "imaging/images/RadialProfiles.h"
#include "platform/Rounding.h"

#include <cmath>
#include <algorithm>
#include <numbers>

namespace zentrel {

TDoubleMatrix PolarProfileMatrix(const uint8_t* image, int n, int b) {
    // e is both the centre coordinate and the largest radius that is weighted 1: n = 4 gives e =
    // 1.5 and the radii 0.5 and 1.5 with weights 1/3 and 1. For n = 1 e is 0, but there are no
    // rings and nothing is divided by it.
    const double e = (n - 1) / 2.0;
    TDoubleMatrix result(size_t(std::max(n / 2, 0)), TDoubleVector(size_t(std::max(b, 0)), 0.0));
    for (int i = 1; i <= n / 2; ++i) {
        const double r = i - 0.5;
        for (int j = 0; j < b; ++j) {
            const double theta = 2.0 * std::numbers::pi * (j + 0.5) / b;
            // The sine is subtracted because rows run downwards, so the angle grows
            // counter-clockwise as seen in the image.
            result[size_t(i) - 1][size_t(j)] =
                r * BilinearSample(image, n, e + r * std::cos(theta), e - r * std::sin(theta), 0.0) / e;
        }
    }
    return result;
}

// ---- TRadialHisto ----

TFeatureID TRadialHisto::FeatureID() const { return FeatureIdFromText(QStringLiteral("Radialds")); }

QString TRadialHisto::FeatureName() const { return QStringLiteral("Radial Distribution"); }

int TRadialHisto::GetExpectedSize() const { return RadiusBinCount(fWidth, fWidth); }

int TRadialHisto::Extraction(const uint8_t* M, TFeatureData& fp) {
    const TIntVector profile = RadialMeanProfile(M, fWidth, fWidth);
    fp.Data.assign(profile.begin(), profile.end());
    return static_cast<int>(fp.Data.size());
}

// ---- TTembrook ----

bool TTembrook::Init(int Side) {
    // The map depends on the side alone, so an unchanged side can keep it.
    if (Side == fWidth) return true;
    if (!InitRoot(Side)) return false;
    CToR = std::make_unique<TCircleToRect>(Side, Side, Side, Side, true);
    return true;
}

TFeatureID TTembrook::FeatureID() const { return FeatureIdFromText(TembrookIdText); }

QString TTembrook::FeatureName() const { return QStringLiteral("Experimental"); }

QString TTembrook::ParName(int) const { return QStringLiteral("Number of F"); }

QVariant TTembrook::ParMin(int) const { return 1; }

// An empty QVariant stands for no upper limit while the side is not yet known or is too small.
QVariant TTembrook::ParMax(int) const { return Width() > 1 ? QVariant(Width() / 2) : QVariant(); }

int TTembrook::Extraction(const uint8_t* M, TFeatureData& fp) {
    Calculate(M, FNumber, fp.Data);
    return static_cast<int>(fp.Data.size());
}

// The 2-D transform is done as 1-D transforms of the rows, then of the columns. The second
// argument is ignored: the length of values follows from the side alone.
void TTembrook::Calculate(const uint8_t* image, int, TDoubleVector& values) const {
    const int w = fWidth;
    values.assign(size_t(std::max(w / 2 + 1, 0)), 0.0);
    if (w <= 0) return;
    const int32_t log2n = FloorLog2(w);
    const int n = 1 << log2n;
    // im is copied while re is still all zero, which gives the real image its zero imaginary part.
    TDoubleMatrix re(size_t(w), TDoubleVector(size_t(w), 0.0)), im = re;
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) re[size_t(y)][size_t(x)] = image[size_t(y) * size_t(w) + size_t(x)];
    for (int y = 0; y < n; ++y) FFTInPlace(log2n, re[size_t(y)].data(), im[size_t(y)].data(), true);
    // The static_cast matters: with size_t(n) in its place these lines would declare functions,
    // not vectors.
    TDoubleVector cre(static_cast<size_t>(n)), cim(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        // Columns are not contiguous in the row-wise matrices, so each one is copied out for the
        // transform and written back.
        for (int y = 0; y < n; ++y) {
            cre[size_t(y)] = re[size_t(y)][size_t(x)];
            cim[size_t(y)] = im[size_t(y)][size_t(x)];
        }
        FFTInPlace(log2n, cre.data(), cim.data(), true);
        for (int y = 0; y < n; ++y) {
            re[size_t(y)][size_t(x)] = cre[size_t(y)];
            im[size_t(y)][size_t(x)] = cim[size_t(y)];
        }
    }
    TIntVector count(values.size(), 0);
    for (int i = 0; i <= w / 2; ++i)
        for (int j = 0; j <= w / 2; ++j) {
            const int64_t r = Round(std::sqrt(double(i) * i + double(j) * j));
            // Corner frequencies beyond the profile are dropped: for w = 8 it has 5 entries, so
            // (3, 3) goes to radius 4, while (4, 4) rounds to 6 and is skipped.
            if (r >= int64_t(values.size())) continue;
            values[size_t(r)] += std::hypot(re[size_t(i)][size_t(j)], im[size_t(i)][size_t(j)]);
            ++count[size_t(r)];
        }
    // The mean magnitude is weighted by its radius, so entry 0, the zero frequency, always ends as
    // 0.
    for (size_t r = 0; r < values.size(); ++r)
        if (count[r] > 0) values[r] = double(r) * (values[r] / count[r]);
}

QImage TTembrook::FFTBitamp(const uint8_t* image) const {
    return DoubleMatrixAsBitmap(PolarProfileMatrix(image, fWidth, 256));
}

// ---- TMaxFreq ----

TFeatureID TMaxFreq::FeatureID() const { return FeatureIdFromText(QStringLiteral("MaxFrequ")); }

QString TMaxFreq::FeatureName() const { return QStringLiteral("MaxFrequency"); }

QString TMaxFreq::ParName(int) const { return QStringLiteral("Features Count"); }

int TMaxFreq::Extraction(const uint8_t* M, TFeatureData& fp) {
    if (!CToR || CToR->RadiusCount() < 1) return 0;
    TDoubleMatrix pol = CToR->CircleToRectM(M);
    const int32_t log2n = FloorLog2(CToR->RadiusCount());
    // The map is built Side x Side, so R and A agree and the same buffers and log2n serve both
    // directions.
    const int R = 1 << log2n, A = 1 << FloorLog2(CToR->SWidth);
    const int qa = A / 4, qr = R / 4;
    fp.Data.assign(size_t(qa + qr), 0.0);
    TDoubleVector re(static_cast<size_t>(R)), im(static_cast<size_t>(R));
    // Both passes transform copies, so the second still reads the untouched polar image; im is
    // cleared each time because the transform leaves its result there.
    for (int l = 0; l < R; ++l) {
        std::copy_n(pol[size_t(l)].begin(), R, re.begin());
        std::fill(im.begin(), im.end(), 0.0);
        FFTInPlace(log2n, re.data(), im.data(), true);
        // Angular frequencies are stored backwards and radial ones forwards, so the lowest meet in
        // the middle: for side 512, qa = 128, and k = 1 lands at 127 and 128. Frequency 0 is left
        // out.
        for (int k = 1; k <= qa; ++k) fp.Data[size_t(qa - k)] += std::hypot(re[size_t(k)], im[size_t(k)]);
    }
    for (int a = 0; a < A; ++a) {
        for (int l = 0; l < R; ++l) re[size_t(l)] = pol[size_t(l)][size_t(a)];
        std::fill(im.begin(), im.end(), 0.0);
        FFTInPlace(log2n, re.data(), im.data(), true);
        for (int k = 1; k <= qr; ++k) fp.Data[size_t(qa + k - 1)] += std::hypot(re[size_t(k)], im[size_t(k)]);
    }
    return static_cast<int>(fp.Data.size());
}

}  // namespace zentrel
