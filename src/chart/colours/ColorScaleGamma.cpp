/*
 * Colours values through a map whose course between the two end colours is bent by Gfunction,
 * which CurveAt samples for each entry. Changing the shape or the range rebuilds the map, and
 * lookups only read it. The matrix methods work in place and first set the scale's range from the
 * matrix, so they change later GetColor results too.
 */
#include "chart/colours/ColorScaleGamma.h"

#include "core/numerics/NumericTools.h"
#include "platform/IniFile.h"
#include "platform/Rounding.h"
#include "platform/SameValue.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zentrel::ColorScale {

namespace {

constexpr TAlphaColor Blue = 0xFF0000FF;
constexpr TAlphaColor Red = 0xFFFF0000;

double SinhOrZero(double x) {
    return std::fabs(x) <= 1e-12 ? 0.0 : std::sinh(x);
}

}  // namespace

TGammaScale::TGammaScale(bool Inverse) {
    // Called in the body, when fShape has its default and virtual calls reach this class's
    // CurveAt.
    SetMinMaxColors(Inverse ? Red : Blue, Inverse ? Blue : Red);
}

void TGammaScale::SetShape(TGammaShapeType Value) {
    fShape = Value;
    BuildCache();
}

void TGammaScale::SetMinMax(double amin, double amax) {
    TGammaScaleBase::SetMinMax(amin, amax);
    BuildCache();
}

float TGammaScale::Gfunction(float x) const {
    const double g = fGamma;
    // Near 0 the formulas below divide by 0 or almost 0; the straight line is their limit.
    if (std::fabs(g) <= 1e-4) return x;
    switch (fShape) {
        case TGammaShapeType::cstConvex:
        case TGammaShapeType::cstConcave: {
            // b solves b^2 + g b - g = 0, so that 1 maps to 1.
            const double root = std::sqrt(g * g + 4 * g);
            // For g = 0.5 the root is 1.5. Convex takes b = 0.5 and lifts x = 0.5 to 2 - 1/0.75 =
            // 0.67; concave takes b = -1 and lowers it to -1 + 1/0.75 = 0.33.
            const double b = fShape == TGammaShapeType::cstConvex ? (root - g) / 2 : -(root + g) / 2;
            return float(1 / b - 1 / (g * x + b));
        }
        case TGammaShapeType::cstSshape:
            // The quotient runs from -1 to 1 and is 0 at x = 0.5, so the middle stays put; asinh
            // is steepest there, the sinh of the inverted shape flattest.
            return float((std::asinh(g * (x - 0.5)) / std::asinh(g / 2) + 1) / 2);
        case TGammaShapeType::cstSinverted:
            return float((SinhOrZero(g * (x - 0.5)) / SinhOrZero(g / 2) + 1) / 2);
    }
    return x;
}

double TGammaScale::CurveAt(int i) {
    return Gfunction(float(i / 255.0));
}

int TGammaScale::GetColorIndex(double Value) const {
    // For a range of 100 .. 151, a is 5 and the value 110 lands on entry 50.
    const double a = SameValue(MaxValue, MinValue) ? 0.0 : (cache.size() - 1) / (MaxValue - MinValue);
    return CacheIndex(a, Value);
}

TAlphaColor TGammaScale::GetColor(double Value) const {
    return cache[GetColorIndex(Value)] & 0x00FFFFFF;
}

std::vector<TAlphaColor> TGammaScale::GetColors(const TSingleVector& Value) const {
    std::vector<TAlphaColor> result(Value.size());
    std::transform(Value.begin(), Value.end(), result.begin(), [this](float v) { return GetColor(v); });
    return result;
}

std::vector<TAlphaColor> TGammaScale::ConvertToColors(const TIntVector& Values) {
    TGammaScale scale(true);
    scale.SetGamma(5);
    int32_t mn = 0, mx = 0;
    MinMaxIntVector(Values, mn, mx, false);
    scale.SetMinMax(mn, mx);
    std::vector<TAlphaColor> result(Values.size());
    std::transform(Values.begin(), Values.end(), result.begin(), [&](int32_t v) { return scale.GetColor(v); });
    return result;
}

void TGammaScale::SetNonZeroRange(const TIntMatrix& mat) {
    int32_t mn = 0, mx = 0;
    MinMaxIntMatrix(mat, mn, mx, true);
    SetMinMax(mn, mx);
}

void TGammaScale::ScaleMatrix(TIntMatrix& mat) {
    // The range has to be taken before the loop overwrites the values with colours.
    SetNonZeroRange(mat);
    for (auto& row : mat)
        for (auto& v : row)
            if (v != 0) v = static_cast<int32_t>(GetColor(v));
}

void TGammaScale::ScaleMatrixEqualize(TIntMatrix& mat) {
    SetNonZeroRange(mat);
    constexpr int n = 256;
    std::array<int64_t, n> cum{};
    for (auto& row : mat)
        for (auto& v : row) {
            v = v == 0 ? -1 : GetColorIndex(v);  // -1 marks a zero
            if (v >= 0) ++cum[v];
        }
    for (int i = 1; i < n; ++i) cum[i] += cum[i - 1];
    // When every counted element lies in the first bin (all equal, or none)
    // there is nothing to spread: each index keeps its own colour.
    const int64_t spread = cum[n - 1] - cum[0];
    std::array<int, n> map;
    // With 1, 3, 1 and 1 elements at indices 0, 10, 20 and 255, cum[i] - cum[0] is 0, 3, 4 and 5
    // there, which maps them to 0, 153, 204 and 255.
    for (int i = 0; i < n; ++i) map[i] = spread == 0 ? i : int(Round(double(cum[i] - cum[0]) / spread * 255));
    for (auto& row : mat)
        for (auto& v : row) v = v < 0 ? 0 : static_cast<int32_t>(cache[map[v]]);
}

void TGammaScale::ReadFromINI(const TIniFile& Ini, const QString& Section) {
    // The fields are set directly so that the map is rebuilt once, after all four.
    fMinColor = static_cast<TAlphaColor>(Ini.ReadInteger(Section, "MinColor", static_cast<int32_t>(fMinColor)));
    fMaxColor = static_cast<TAlphaColor>(Ini.ReadInteger(Section, "MaxColor", static_cast<int32_t>(fMaxColor)));
    fGamma = float(Ini.ReadFloat(Section, "Gamma", fGamma));
    fVert = Ini.ReadBool(Section, "Vert", fVert);
    BuildCache();
}

}  // namespace zentrel::ColorScale
