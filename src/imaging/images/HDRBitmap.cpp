/*
 * Merges 8-bit frames of different exposure into one matrix on the scale of the first frame, then
 * renders it linearly, logarithmically or with compressed horizontal steps. Pixels without a
 * usable value hold -1 until Finale replaces them. The order is Add for each frame, Finale, then
 * the pictures: the bitmap getters throw before Finale, while GetMatrixLog runs it when needed.
 * GetBitmapDerivSinh overwrites the shared map, so anything read after it sees the changed values.
 */
#include "imaging/images/HDRBitmap.h"

#include "core/numerics/NumericTools.h"
#include "core/graphics/mycommon.h"
#include "platform/Exceptions.h"

#include <cmath>
#include <limits>

namespace zentrel {

TDoubleBitmap TDoubleBitmap::Create(double adecades) {
    TDoubleBitmap b;
    b.decades = adecades;
    b.Erase();
    return b;
}

void TDoubleBitmap::Erase() {
    map.clear();
    // An exposure of 0 marks that no frame has set the scale yet; decades is left as it was.
    fExposure = 0.0;
    Finalized = false;
}

void TDoubleBitmap::Add(double Exposure, std::span<const uint8_t> Bitmap, int aWidth,
                        int aHeight) {
    // Written as a negated comparison so that a NaN exposure is refused too.
    if (!(Exposure > 0.0) || aWidth < 0 || aHeight < 0) return;
    const size_t pixels = static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight);
    if (Bitmap.size() < pixels) return;
    // A frame of another size starts a new series: the earlier frames and their reference exposure
    // are dropped.
    if (aWidth != Width() || aHeight != Height()) {
        Erase();
        map.assign(aHeight, TDoubleVector(aWidth, -1.0));
    }
    LastExposure = Exposure;
    double f = 1.0;
    if (fExposure == 0.0)
        fExposure = Exposure;
    else
        f = fExposure / Exposure;
    for (int i = 0; i < aHeight; ++i) {
        const uint8_t* row = Bitmap.data() + static_cast<size_t>(i) * aWidth;
        for (int j = 0; j < aWidth; ++j) {
            if (row[j] == 255) continue;  // saturated
            // A longer exposure than the first (f < 1) resolves dark values more finely and
            // replaces what is there, the last one added winning; other frames only fill pixels
            // still at -1.
            if (map[i][j] < 0.0 || f < 1.0) map[i][j] = f * row[j];
        }
    }
}

void TDoubleBitmap::Finale() {
    if (Width() > 0) {
        // If every pixel is saturated, Rawmin keeps this huge start value and Rawmax stays 0, so
        // the Rawmax > Rawmin tests fail and the linear and logarithmic outputs are all zeros.
        Rawmin = std::numeric_limits<double>::max();
        Rawmax = 0.0;
        for (const auto& row : map)
            for (double v : row)
                if (v >= 0.0) {
                    Rawmin = std::min(Rawmin, v);
                    Rawmax = std::max(Rawmax, v);
                }
    }
    Saturated = 0;
    Intensity = 0.0;
    for (auto& row : map)
        for (double& v : row) {
            if (v < 0.0) {
                // The true value is unknown but too bright to measure, so the largest measured one
                // is used; it also enters the mean Intensity.
                v = Rawmax;
                ++Saturated;
            }
            Intensity += v;
        }
    if (Width() > 0 && Height() > 0) Intensity /= double(Width()) * Height();
    Finalized = true;
}

void TDoubleBitmap::CheckFinalized() const {
    if (!Finalized) throw Exception(QStringLiteral("HDR Bitmap was not finalized"));
}

QImage TDoubleBitmap::GetBitmapLin() const {
    CheckFinalized();
    if (Height() == 0) return {};
    TDoubleMatrix values(map.size(), TDoubleVector(Width(), 0.0));
    if (Rawmax > Rawmin) {
        for (size_t i = 0; i < map.size(); ++i)
            for (size_t j = 0; j < map[i].size(); ++j)
                values[i][j] = (map[i][j] - Rawmin) * 16777215.0 / (Rawmax - Rawmin);
    }
    QImage bitmap;
    DoubleMatrixToRawBitmap(values, bitmap);
    return bitmap;
}

// The offset g makes Rawmax + g exactly 10^decades times Rawmin + g, so that
// Rawmin maps to 0 and Rawmax to 255 across the given decades. Without a
// spread of values, or without a positive number of decades (no finite
// offset), every value is 0.
TDoubleMatrix TDoubleBitmap::LogValues() const {
    TDoubleMatrix values(map.size(), TDoubleVector(Width(), 0.0));
    if (!(Rawmax > Rawmin) || !(decades > 0.0)) return values;
    // With decades = 2, Rawmin = 0 and Rawmax = 99, g is 1: the logarithm runs from 1 to 100, and
    // a value of 9 lands at 127.5.
    const double g = (Rawmax - Rawmin) / (1.0 - std::pow(10.0, -decades)) - Rawmax;
    const double t = std::log(g + Rawmin);
    const double u = std::log(g + Rawmax);
    // For very many decades the power vanishes and g becomes about -Rawmin, so the logarithm of 0
    // is not finite.
    if (!std::isfinite(t) || !std::isfinite(u) || !(u > t)) return values;
    for (size_t i = 0; i < map.size(); ++i)
        for (size_t j = 0; j < map[i].size(); ++j)
            values[i][j] = (std::log(g + map[i][j]) - t) * 255.0 / (u - t);
    return values;
}

QImage TDoubleBitmap::GetBitmapLog() const {
    CheckFinalized();
    if (Height() == 0) return {};
    return DoubleMatrixAsBitmap(LogValues());
}

TDoubleMatrix TDoubleBitmap::GetMatrixLog() {
    if (!Finalized) Finale();
    if (Height() == 0) return {};
    return LogValues();
}

QImage TDoubleBitmap::GetBitmapDerivSinh() {
    CheckFinalized();
    if (Height() == 0) return {};
    // Column 0 of the differences holds the row's first value itself; the loop below skips it so
    // that the integration starts from it unchanged.
    drx = DerivX(map);
    for (auto& row : drx)
        for (size_t j = 1; j < row.size(); ++j) row[j] = std::asinh(row[j]);
    // asinh hardly changes small steps but flattens large ones: a row 10, 110, 111 has steps 100
    // and 1, which become about 5.30 and 0.88, giving 10, 15.30, 16.18.
    map = IntegrateX(drx);
    ScaleMatrixToRange(map, 0.0, 255.0);
    return DoubleMatrixAsBitmap(map);
}

TDoubleMatrix TDoubleBitmap::DerivX(const TDoubleMatrix& m) {
    TDoubleMatrix d = m;
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = 1; j < m[i].size(); ++j) d[i][j] = m[i][j] - m[i][j - 1];
    return d;
}

// Undoes DerivX: each element adds its left neighbour, already summed, so 10, 100, 1 returns to
// 10, 110, 111.
TDoubleMatrix TDoubleBitmap::IntegrateX(const TDoubleMatrix& m) {
    TDoubleMatrix s = m;
    for (auto& row : s)
        for (size_t j = 1; j < row.size(); ++j) row[j] += row[j - 1];
    return s;
}

}  // namespace zentrel
