/*
 * Rewrites a square 8-bit image in place before features are taken from it. The size equalizer
 * picks a centre, grows a disc around it ring by ring until it holds the wanted share of the
 * thresholded intensity, and magnifies that disc to the full image. Its parameters are read at
 * each Filter call, while the side comes from Init. The round-to-square filter depends on Init for
 * its map as well.
 */
#include "analysis/extractors/Imagination.h"

#include "core/numerics/NumericTools.h"
#include "platform/Rounding.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace zentrel {

void ThresholdProfiles(const uint8_t* M, int n, int t, TIntVector& x, TIntVector& y) {
    x.assign(size_t(n), 0);
    y.assign(size_t(n), 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const uint8_t v = M[size_t(r) * size_t(n) + size_t(c)];
            if (v < t) continue;
            x[size_t(c)] += v;
            y[size_t(r)] += v;
        }
}

// With r = {0, 10, 10, 0} and f = 0.5 the total is 20 and c = 5. The left cut falls in bin 1 at 1
// - 5 / 10 = 0.5, the right one in bin 2 at 2 + 5 / 10 = 2.5, so the centre is 1.5.
double IntensityCentre(const TIntVector& r, double f) {
    const int n = static_cast<int>(r.size());
    double T = 0.0;
    for (int32_t v : r) T += v;
    const double c = T * (1.0 - f) / 2.0;
    double sum = 0.0;
    int j = 0;
    while (sum < c && j < n) sum += r[size_t(j++)];
    // The loop leaves j one past the bin that holds the cut, hence the j - 1. A cut in bin 0, or
    // no cut at all (f = 1), puts the edge at 0; the right side falls back to n - 1 in the same
    // way.
    const double left = (j >= 2 && j <= n - 1 && r[size_t(j) - 1] > 0) ? (j - 1) - (sum - c) / r[size_t(j) - 1] : 0.0;
    sum = 0.0;
    int i = n - 1;
    while (sum < c && i > 0) sum += r[size_t(i--)];
    const double right =
        (i >= 0 && i <= n - 2 && r[size_t(i) + 1] > 0) ? (i + 1) + (sum - c) / r[size_t(i) + 1] : n - 1.0;
    return (left + right) / 2.0;
}

void EqualizeSize(uint8_t* M, int n, int t, double f, bool k) {
    TIntVector xs, ys;
    ThresholdProfiles(M, n, t, xs, ys);
    const double cx = k ? n / 2.0 : IntensityCentre(xs, f);
    const double cy = k ? n / 2.0 : IntensityCentre(ys, f);
    std::vector<double> hist(size_t(Round(std::numbers::sqrt2 * n + 1)), 0.0);
    double T = 0.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint8_t v = M[size_t(y) * size_t(n) + size_t(x)];
            if (v < t) continue;
            const int64_t bin = Round(std::sqrt((y - cy) * (y - cy) + (x - cx) * (x - cx)));
            if (bin < int64_t(hist.size())) hist[size_t(bin)] += v;
            T += v;
        }
    const double H = double(Round(T * f));
    double sum = 0.0;
    // R ends as the number of whole-pixel rings, counted from the centre, that together reach the
    // intensity H.
    size_t R = 0;
    while (sum < H && R < hist.size()) sum += hist[R++];
    // No ring is needed when H is 0, as in an image with nothing at or above the threshold. A disc
    // of half the side or more already fills the image, so the filter only ever enlarges.
    if (R == 0 || R >= size_t(n / 2)) return;
    // s is the source step per target pixel, below 1 here: n = 100 and R = 25 give s = 0.5 and m =
    // 49.5, so column 0 samples cx - 24.75.
    const double s = 2.0 * double(R) / n, m = (n - 1) / 2.0;
    // Sampling needs a copy, since M is overwritten while later pixels still read their
    // neighbours.
    const std::vector<uint8_t> source(M, M + size_t(n) * size_t(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            M[size_t(y) * size_t(n) + size_t(x)] =
                RoundToByte(BilinearSample(source.data(), n, cx + (x - m) * s, cy + (y - m) * s, 0.0));
}

// ---- TStandardImage ----

QVariant TStandardImage::GetParValue(int n) const {
    switch (n) {
        // Rounded because the stored fraction is inexact: 29 percent comes back as 0.29 * 100 =
        // 28.999..., which a plain cast would cut to 28.
        case 0: return int(Round(fraction * 100.0));
        case 1: return thresh;
        default: return Centered;
    }
}

void TStandardImage::SetParValue(int n, const QVariant& Value) {
    switch (n) {
        case 0: fraction = VariantToInt(Value) / 100.0; break;
        case 1: thresh = VariantToInt(Value); break;
        default: Centered = VariantToBool(Value); break;
    }
}

QString TStandardImage::ParName(int n) const {
    static const char* names[] = {"Percent of total intensity", "Threshold", "Keep Center"};
    return QString::fromLatin1(names[n]);
}

TParType TStandardImage::ParType(int n) const { return n == 2 ? TParType::ptBoolean : TParType::ptInteger; }

QVariant TStandardImage::ParMin(int n) const { return n == 2 ? QVariant(false) : QVariant(1); }

QVariant TStandardImage::ParMax(int n) const {
    switch (n) {
        case 0: return 100;
        case 1: return 255;
        default: return true;
    }
}

QVariant TStandardImage::ParDefault(int n) const {
    switch (n) {
        case 0: return 95;
        case 1: return 1;
        default: return true;
    }
}

TFeatureID TStandardImage::FeatureID() const { return FeatureIdFromText(QStringLiteral("STANDARD")); }

QString TStandardImage::FeatureName() const { return QStringLiteral("Size Equalizer"); }

void TStandardImage::Filter(uint8_t* M) { EqualizeSize(M, fWidth, thresh, fraction, Centered); }

// ---- TRoundToSquare ----

bool TRoundToSquare::Init(int Side) {
    InitRoot(Side);
    sc = std::make_unique<TCircleToRect>(Side, Side, Side, Side, false);
    return true;
}

void TRoundToSquare::Filter(uint8_t* M) {
    if (sc) sc->CircleToRect(M);
}

TFeatureID TRoundToSquare::FeatureID() const { return FeatureIdFromText(QStringLiteral("ROUNDSQR")); }

QString TRoundToSquare::FeatureName() const { return QStringLiteral("Round To SQR"); }

}  // namespace zentrel
