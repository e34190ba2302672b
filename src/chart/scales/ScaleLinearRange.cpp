// The linear-range parameter of a scale: the one tunable value of its part
// near zero, with limits, names and the mapping onto a slider of 0 .. 1000.

#include "chart/scales/Scales.h"

#include "platform/Rounding.h"
#include "platform/numerics/Fmath.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

constexpr float BarSteps = 1000.0f;

bool IsLogType(TScaleType t) { return t == TScaleType::stLog || t == TScaleType::stLogPlusOne; }

// Relies on the numbering of the enum: stLin lies below the range and a stray byte above 7 lies
// beyond it, so neither has a parameter.
bool HasParameter(TScaleType t) { return t >= TScaleType::stLog && t <= TScaleType::stBiExp; }

// With lo above hi the result is hi, a case in which std::clamp would be undefined.
float ClampInto(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// Both outputs are written even when the result is false. A small maxval can leave no room:
// stLinLog with maxval 1 gives 1.5 and 1, hence false.
bool TScale::LinearRangeLimits(float& AMin, float& AMax) const {
    AMin = 0.0f;
    AMax = 0.0f;
    switch (scaletype) {
        case TScaleType::stLog:
        case TScaleType::stLogPlusOne:
            AMin = 0.1f;
            // For maxval 10000 the limit is 4 decades; up to 10 it stays at 1, so the range above
            // 0.1 never closes.
            AMax = maxval > 10.0f ? std::log10(maxval) : 1.0f;
            break;
        case TScaleType::stLinLog:
        case TScaleType::stExpLog:
            // A Width of at least 1.5 keeps log10(Width) above 0; SetOrder divides by it for the
            // exponential part.
            AMin = 1.5f;
            AMax = maxval;
            break;
        case TScaleType::stSqrLN:
            AMin = 1.0f;
            AMax = maxval;
            break;
        case TScaleType::stHyperlog:
            AMin = 0.001f * maxval;
            AMax = maxval;
            break;
        case TScaleType::stBiExp:
            AMin = 0.0f;
            // The same bound that Build puts on W while M is at most 30.
            AMax = static_cast<float>((Logicle.M - Logicle.A) / 2.0);
            break;
        default:
            break;
    }
    return AMax > AMin;
}

bool TScale::HasLinearRange() const {
    float lo, hi;
    return HasParameter(scaletype) && LinearRangeLimits(lo, hi);
}

QString TScale::LinearRangeName() const {
    if (!HasParameter(scaletype)) return QString();
    return IsLogType(scaletype) ? QStringLiteral("Negative decades") : QStringLiteral("Linear width");
}

QString TScale::LinearRangeShortName() const {
    if (!HasParameter(scaletype)) return QString();
    return IsLogType(scaletype) ? QStringLiteral("neg") : QStringLiteral("W");
}

QString TScale::LinearRangeUnits() const {
    return IsLogType(scaletype) || scaletype == TScaleType::stBiExp ? QStringLiteral("dec") : QString();
}

bool TScale::LinearRangeIsLog() const {
    return scaletype >= TScaleType::stLinLog && scaletype <= TScaleType::stBiExp;
}

float TScale::GetLinearRange() const {
    switch (scaletype) {
        case TScaleType::stLog:
        case TScaleType::stLogPlusOne:
            return negdecades;
        case TScaleType::stLinLog:
        case TScaleType::stExpLog:
        case TScaleType::stHyperlog:
            return Width;
        case TScaleType::stSqrLN:
            // Undoes the c = v * v of SetLinearRange; the initial c of 100 reads as a width of 10.
            return c > 0.0f ? std::sqrt(c) : 0.0f;
        case TScaleType::stBiExp:
            return static_cast<float>(Logicle.W);
        default:
            return 0.0f;
    }
}

// Stores the parameter and derives again whatever depends on it, so that the next Transform
// already follows the new curve. Writing the field alone would leave the old coefficients in use.
void TScale::SetLinearRange(float Value) {
    float lo, hi;
    if (!LinearRangeLimits(lo, hi)) return;
    const float v = ClampInto(Value, lo, hi);
    switch (scaletype) {
        case TScaleType::stLog:
            negdecades = v;
            SetLogCoefficients();
            break;
        case TScaleType::stLogPlusOne:
            negdecades = v;
            a = static_cast<float>(Exp10(-v));
            break;
        case TScaleType::stLinLog:
        case TScaleType::stExpLog:
            Width = v;
            // The order stays as it is; the call is made to fit a and b to the new Width.
            SetOrder(order);
            break;
        case TScaleType::stSqrLN:
            c = v * v;
            if (c <= 0.0f) c = 1.0f;
            break;
        case TScaleType::stHyperlog:
            Width = v;
            break;
        case TScaleType::stBiExp:
            Logicle.SetW(v);
            break;
        default:
            break;
    }
}

TLinearRangeInfo TScale::LinearRangeInfo() const {
    TLinearRangeInfo info;
    float lo, hi;
    const bool limits = LinearRangeLimits(lo, hi);
    info.Available = HasLinearRange() && limits;
    info.Name = LinearRangeName();
    info.ShortName = LinearRangeShortName();
    info.Units = LinearRangeUnits();
    info.Logarithmic = LinearRangeIsLog();
    // Without a usable range Value, Min and Max stay 0, though the name and units are still filled
    // in.
    if (info.Available) {
        info.Min = lo;
        info.Max = hi;
        info.Value = ClampInto(GetLinearRange(), lo, hi);
    }
    return info;
}

// BarToPar is the inverse, so a change to one of the three formulas needs its counterpart there.
// HasLinearRange has ensured hi > lo, which keeps the divisors from being 0.
float TScale::ParToBarFMX() const {
    if (!HasLinearRange()) return 0.0f;
    float lo, hi;
    LinearRangeLimits(lo, hi);
    const double v = ClampInto(GetLinearRange(), lo, hi);
    if (!LinearRangeIsLog()) return static_cast<float>((v - lo) * BarSteps / (hi - lo));
    // Equal slider steps multiply the value by equal factors: with limits 1 and 1000, a value of
    // 10 is one of three decades and lands at 333.3.
    if (lo > 0.0f) return static_cast<float>(std::log10(v / lo) * BarSteps / std::log10(hi / lo));
    // A lower limit of 0 has no logarithm, so 9v/hi + 1 runs from 1 to 10 instead: v = 0 gives 0,
    // hi/2 gives about 740 and hi gives 1000.
    return static_cast<float>(std::log10(9.0 * v / hi + 1.0) * BarSteps);
}

int32_t TScale::ParToBarVCL() const {
    const float position = ParToBarFMX();
    // A damaged scale can give a position off the slider or not a number.
    if (!(position > 0.0f)) return 0;
    return static_cast<int32_t>(Round(std::min(position, BarSteps)));
}

void TScale::BarToPar(float Position) {
    if (!HasLinearRange()) return;
    float lo, hi;
    LinearRangeLimits(lo, hi);
    const double p = ClampInto(Position, 0.0f, BarSteps) / BarSteps;
    double v;
    // With limits 1 and 1000 in the logarithmic case, position 333.3 gives 10 again. With a lower
    // limit of 0, position 500 gives about 0.24 hi.
    if (!LinearRangeIsLog()) v = lo + p * (hi - lo);
    else if (lo > 0.0f) v = lo * Exp10(p * std::log10(hi / lo));
    else v = hi * (Exp10(p) - 1.0) / 9.0;
    // The second clamp in there takes up any rounding past a limit.
    SetLinearRange(static_cast<float>(v));
}

// The cast selects the float overload; without it the function would call itself.
void TScale::BarToPar(int32_t Position) { BarToPar(static_cast<float>(Position)); }

}  // namespace zentrel
