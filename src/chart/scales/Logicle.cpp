#include "chart/scales/Logicle.h"

#include "core/streams/Streamtools.h"
#include "platform/numerics/ElementWise.h"
#include "platform/numerics/Fmath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

constexpr int MaxIterations = 60;
// Exponents above this are cut before the power of ten is taken.
constexpr double MaxExponent = 300.0;
// Only the first 30 decades take part in building the coefficients.
constexpr double MaxDecades = 30.0;
constexpr int32_t BlockVersion = 2;

// p with log10 p = (w/2)(1 + 1/p), by Newton's method on alpha = ln p.
double SolveShape(double w) {
    if (!(w > 0.0)) return 1.0;
    const double x = w * std::numbers::ln10 / 2.0;
    double alpha = 2.0 * x;
    for (int i = 0; i < MaxIterations; ++i) {
        const double e = x * std::exp(-alpha);
        const double step = (alpha - x - e) / (1.0 + e);
        alpha = std::max(alpha - step, x);
        if (std::fabs(step) <= (std::fabs(alpha) + 1.0) * 1e-15) break;
    }
    return std::exp(alpha);
}

// One of the two obsolete sections of the old blocks, read and dropped.
void SkipObsoleteSection(TStream& stream) {
    RequireScaleBytes(stream, 9);
    ReadByte(stream);
    ReadInt32(stream);
    ReadInt32(stream);
    TDoubleVector dropped;
    LoadDoubleArrayUnchecked(stream, dropped);
    LoadDoubleArrayUnchecked(stream, dropped);
}

}  // namespace

void RequireScaleBytes(const TStream& stream, int64_t count) {
    if (stream.BytesLeft() < count) throw EReadError(QStringLiteral("Truncated Scales stream"));
}

void TLogicle::Setup(double MaxLinear, double TotalDecades, double NegRange, double ExtraNegDecades) {
    if (TotalDecades <= 0.0) TotalDecades = 4.5;
    if (MaxLinear <= 0.0) {
        M = TotalDecades;
        T = Exp10(M);
    } else {
        T = MaxLinear;
        M = std::max(std::log10(T), 1.0);
    }
    A = ExtraNegDecades;
    this->NegRange = NegRange;
    W = NegRange != 0.0 ? (M - std::log10(T / std::fabs(NegRange))) / 2.0 : 0.0;
    Build();
}

void TLogicle::SetW(double Width) {
    W = Width;
    Build();
}

void TLogicle::Build() {
    Ca = Cc = Cf = X0 = X1 = 0.0;
    if (T <= 0.0 || M <= 0.0) return;
    const double m = std::min(M, MaxDecades);
    if (A < 0.0) A = 0.0;
    if (A > m / 2.0) A = m / 2.0;
    if (W < 0.0) W = 0.0;
    if (W > (m - A) / 2.0) W = (m - A) / 2.0;
    P = SolveShape(W);
    X1 = A + W;
    X0 = A + 2.0 * W;
    const double q = 1.0 / P;
    const double s7 = X0 * (1.0 + q);
    const double s8 = s7 - X1 * q;
    const double s9 = s7 - m * q;
    const double den = Exp10(m) - Exp10(X1) + Exp10(s8) - Exp10(s9);
    if (den <= 0.0) return;
    Ca = T / den;
    Cc = Ca * Exp10(s7);
    Cf = Ca * (Exp10(X1) - Exp10(s8));
    if (!std::isfinite(Ca) || !std::isfinite(Cc) || !std::isfinite(Cf) || Ca <= 0.0) Ca = Cc = Cf = 0.0;
}

double TLogicle::Calc(double y) const {
    if (!IsBuilt()) return y;
    return Ca * Exp10(std::min(y, MaxExponent)) - Cc * Exp10(std::min(-y / P, MaxExponent)) - Cf;
}

float TLogicle::InvTransform(float V) const { return static_cast<float>(Calc(V)); }

TSingleVector TLogicle::InvTransform(const TSingleVector& V) const {
    return EachOf(V, [this](float v) { return InvTransform(v); });
}

TDoubleVector TLogicle::InvTransform(const TDoubleVector& V) const {
    return EachOf(V, [this](double v) { return Calc(v); });
}

double TLogicle::Transform(double V) const {
    if (!IsBuilt()) return V;
    const double k = Ca * Exp10(X0);
    if (!(k > 0.0)) return V;
    return X0 + SolveOffset((V + Cf) / k);
}

float TLogicle::Transform(float V) const { return static_cast<float>(Transform(static_cast<double>(V))); }

TSingleVector TLogicle::Transform(const TSingleVector& V) const {
    return EachOf(V, [this](float v) { return Transform(v); });
}

TDoubleVector TLogicle::Transform(const TDoubleVector& V) const {
    return EachOf(V, [this](double v) { return Transform(v); });
}

// f(t) = 10^t - 10^(-t/P) rises with t. The root is bracketed first, then
// Newton steps are taken while they stay inside the bracket, with bisection
// as the fallback.
double TLogicle::SolveOffset(double r) const {
    if (r == 0.0) return 0.0;
    double lo, hi;
    if (r > 0.0) {
        lo = std::max(std::log10(r), 0.0);
        hi = std::log10(r + 1.0);
    } else {
        lo = -P * std::log10(1.0 - r);
        hi = std::min(-P * std::log10(-r), 0.0);
    }
    if (!(lo < hi)) return lo;
    double t = (lo + hi) / 2.0;
    for (int i = 0; i < MaxIterations; ++i) {
        const double e1 = Exp10(std::min(t, MaxExponent));
        const double e2 = Exp10(std::min(-t / P, MaxExponent));
        const double g = e1 - e2 - r;
        if (g == 0.0) break;
        if (g > 0.0) hi = t; else lo = t;
        const double tol = (std::fabs(t) + 1.0) * 1e-15;
        const double d = (e1 + e2 / P) * std::numbers::ln10;
        if (d > 0.0) {
            const double step = g / d;
            if (std::fabs(step) <= tol) break;
            if (lo < t - step && t - step < hi) {
                t -= step;
                continue;
            }
        }
        if (hi - lo <= tol) break;
        t = (lo + hi) / 2.0;
    }
    return t;
}

void TLogicle::SaveToStream(TStream& stream) const {
    WriteInt32(stream, BlockVersion);
    for (double v : {T, W, M, A, NegRange, P}) WriteDouble(stream, v);
}

void TLogicle::LoadFromStream(TStream& stream) {
    RequireScaleBytes(stream, 4);
    const int32_t version = ReadInt32(stream);
    if (version > BlockVersion)
        throw Exception(QStringLiteral("Newer stream format TLogicle"));
    if (version == BlockVersion) {
        RequireScaleBytes(stream, 48);
        for (double* v : {&T, &W, &M, &A, &NegRange, &P}) *v = ReadDouble(stream);
    } else {
        RequireScaleBytes(stream, 40);
        for (double* v : {&T, &W, &M, &NegRange, &P}) *v = ReadDouble(stream);
        A = 0.0;
        SkipObsoleteSection(stream);
        SkipObsoleteSection(stream);
    }
    Build();
}

}  // namespace zentrel
