/*
 * Builds a scale from a data range and maps values through it in both directions. Init stores the
 * range and derives the coefficients of the chosen type; ForwardOf and InverseOf then pick the
 * formula by scaletype and compute in doubles. ForwardResult and InverseResult bring the outcome
 * back to a float and decide what a failed computation returns. The double, vector and matrix
 * forms all end in these float forms, so a change to a formula or a failure rule reaches every one
 * of them. Each formula in ForwardOf has its inverse in InverseOf, and the two must be changed
 * together.
 */
#include "chart/scales/Scales.h"

#include "platform/numerics/ElementWise.h"
#include "platform/numerics/Fmath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zentrel {

namespace {

constexpr double MaxSingle = std::numeric_limits<float>::max();
// sqrt(e) and the linear width e/10 of a scale whose data start at 0 or above.
constexpr double SqrtE = 1.6487212707001282;
constexpr float DefaultLinLogWidth = 0.27182817f;
// Beyond this many decades sinh10 leaves the Single range.
constexpr double MaxSingleDecades = 38.0;

double Sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// Converting a double beyond the float range is undefined, so callers clamp before they cast.
double ClampToSingleRange(double d) { return std::clamp(d, -MaxSingle, MaxSingle); }

// A forward result: minus infinity becomes 0; any other result that is not a
// number or does not fit in a Single is a failure and gives the value itself.
float ForwardResult(double r, float d) {
    if (r == -std::numeric_limits<double>::infinity()) return 0.0f;
    // Written as a negated test so that not-a-number, for which every comparison is false, is
    // caught as well.
    if (!(std::fabs(r) <= MaxSingle)) return d;
    return static_cast<float>(r);
}

// An inverse result: not a number (an invalid operation) gives 0; a result
// beyond the Single range (an overflow or a division by zero) saturates to the
// largest Single with the sign of the value.
float InverseResult(double r, float d) {
    if (std::isnan(r)) return 0.0f;
    // Sign(0) is 0, so an overflow at display value 0 gives 0 and not the largest Single.
    if (std::fabs(r) > MaxSingle) return static_cast<float>(Sign(d) * MaxSingle);
    return static_cast<float>(r);
}

// A Width of 0, below 0 or not a number gives 0 throughout. Width itself belongs to the lower
// part, where both formulas give log10(Width), so the curve has no jump.
double LinlogOf(const TScale& s, double x) {
    if (!(s.Width > 0.0f)) return 0.0;
    if (x > s.Width) return std::log10(x);
    return s.order != 0 ? s.a * x + s.b : s.a * std::exp(s.b * x);
}

double InvLinLogOf(const TScale& s, double y) {
    if (!(s.Width > 0.0f)) return 0.0;
    if (y > std::log10(static_cast<double>(s.Width))) return Exp10(y);
    // For a Width above 1 the exponential part lies above 0, so a negative y has no data value;
    // its logarithm is not a number and InverseResult makes it 0.
    return s.order != 0 ? (y - s.b) / s.a : std::log(y / s.a) / s.b;
}

// (ln(b + t))^2 with t the positive root of t - c/t = d - b.
double SqrLNOf(const TScale& s, double d) {
    const double sd = d - s.b;
    const double r = std::sqrt(sd * sd + 4.0 * s.c);
    // For negative sd the sum sd + r would cancel nearly all digits, so the root is taken in its
    // conjugate form. With b = 1, c = 100 and d = 1, sd is 0, r is 20, t is 10 and the result is
    // ln(11) squared, about 5.75.
    const double t = sd >= 0.0 ? (sd + r) / 2.0 : 2.0 * s.c / (r - sd);
    const double l = std::log(s.b + t);
    return l * l;
}

double InvSqrLNOf(const TScale& s, double d) {
    // Here e stands for b + t and must stay above b, or the division below fails. For 5.75, e is
    // about 11 and 11 - 100/10 gives back 1. A display value of 0 or less has no root to take and
    // starts just above b.
    double e = d > 0.0 ? std::exp(std::sqrt(d)) : s.b + 1e-6;
    if (e <= s.b) e = s.b + 1e-6;
    return e - s.c / (e - s.b);
}

// With c > 0 the root t is positive, and with b >= 0 so is b + t, so the logarithm exists.
bool ValidSqrLN(const TScale& s) { return s.b >= 0.0f && s.c > 0.0f; }

double ForwardOf(const TScale& s, double d) {
    switch (s.scaletype) {
        case TScaleType::stLog:
            // The lower branch meets log10 at 1 with value 0 and equal slope, and flattens towards
            // -negdecades. With one negative decade b is 0.1, a 0.81 and c 1.9, so 0 maps to
            // log10(0.526), about -0.28.
            return d < 1.0 ? std::log10(s.b + s.a / (s.c - d)) : std::log10(d);
        case TScaleType::stLogPlusOne: {
            // The stLog curve again, with a in the place of b and the other two coefficients
            // worked out from it.
            const double a = s.a;
            return d < 1.0 ? std::log10(a + (1.0 - a) * (1.0 - a) / (2.0 - a - d)) : std::log10(d);
        }
        case TScaleType::stLinLog:
        case TScaleType::stExpLog:
            return LinlogOf(s, d);
        case TScaleType::stSqrLN:
            return ValidSqrLN(s) ? SqrLNOf(s, d) : std::numeric_limits<double>::quiet_NaN();
        case TScaleType::stHyperlog:
            // sign(d) log10((|d| + sqrt(d^2 + 4 W^2)) / 2W), which fails for W < 0.
            if (s.Width == 0.0f) return TScale::arcsinh10(d);
            return s.Width > 0.0f ? TScale::arcsinh10(d / (2.0 * s.Width))
                                  : std::numeric_limits<double>::quiet_NaN();
        case TScaleType::stBiExp:
            return s.Logicle.Transform(d);
        default:
            return d;
    }
}

double InverseOf(const TScale& s, double d) {
    switch (s.scaletype) {
        case TScaleType::stLog: {
            const double x = Exp10(d);
            if (x >= 1.0) return x;
            // The curve never goes down to b, so a position at or below that floor has no data
            // value and NP stands in for it.
            return x <= s.b ? s.NP : s.c - s.a / (x - s.b);
        }
        case TScaleType::stLogPlusOne: {
            const double x = Exp10(d);
            const double a = s.a;
            // This is 2 - a - (1 - a)^2 / (x - a) over one denominator. At or below a, where the
            // curve has no inverse, x itself is returned.
            return a < x && x < 1.0 ? ((2.0 - a) * x - 1.0) / (x - a) : x;
        }
        case TScaleType::stLinLog:
        case TScaleType::stExpLog:
            return InvLinLogOf(s, d);
        case TScaleType::stSqrLN:
            return ValidSqrLN(s) ? InvSqrLNOf(s, d) : std::numeric_limits<double>::infinity();
        case TScaleType::stHyperlog:
            return s.Width == 0.0f ? TScale::sinh10(d) : 2.0 * s.Width * TScale::sinh10(d);
        case TScaleType::stBiExp:
            return s.Logicle.Calc(d);
        default:
            return d;
    }
}

}  // namespace

QString ScaleTypeName(TScaleType t) {
    static const char* const names[] = {"Linear", "Log",      "Bi-o-Log", "LinLog",
                                        "ExpLog", "Log^2",    "Hyperlog", "BiExp"};
    const auto i = static_cast<size_t>(t);
    // The names are indexed by the enum value, so their order must follow the enum.
    return i < std::size(names) ? QString::fromLatin1(names[i]) : QString();
}

// ---- making the scale ----

void TScale::Init(const TMinMax& Global, TScaleType NewScaleType) {
    negdecades = Global.NegD;
    minval = Global.Minimum;
    maxval = Global.Maximum;
    NP = Global.NP;
    Width = Global.Width;
    scaletype = NewScaleType;
    switch (scaletype) {
        case TScaleType::stLog:
            // With 0 decades b would be 1 and a 0, which maps everything below 1 to 0 and cannot
            // be inverted. stLogPlusOne accepts 0, since its curve with a = 0 still falls without
            // a floor.
            if (negdecades <= 0.0f) negdecades = 1.0f;
            SetLogCoefficients();
            break;
        case TScaleType::stLogPlusOne:
            a = negdecades <= 0.0f ? 0.0f : static_cast<float>(Exp10(-negdecades));
            break;
        case TScaleType::stLinLog:
        case TScaleType::stExpLog:
            // The linear part then reaches -log10(Width) at minval.
            Width = minval < 0.0f
                        ? static_cast<float>(SqrtE * std::exp(LambertW0(-minval / (2.0 * SqrtE))))
                        : DefaultLinLogWidth;
            // Must follow the assignment of Width, from which a and b are derived. For minval =
            // -100 Width is about 20, and the linear part gives about -1.30 there, the negative of
            // log10(20).
            SetOrder(scaletype == TScaleType::stLinLog ? 1 : 0);
            break;
        case TScaleType::stSqrLN:
            b = 1.0f;
            c = 100.0f;
            break;
        case TScaleType::stHyperlog:
            // NP = -100 with maxval 262144 gives 100, while NP = -500 is held at 262.1. A Width of
            // 0 selects the plain arcsinh in both directions.
            Width = NP < 0.0f && maxval > 0.0f ? std::min(-NP, maxval / 1000.0f) : 0.0f;
            break;
        case TScaleType::stBiExp:
            Logicle.Setup(maxval, 7.0, NP, 0.0);
            break;
        default:
            Width = 0.0f;
            break;
    }
}

void TScale::Init(const TSingleVector& d, float NegDecades, float decades, TScaleType NewScaleType) {
    TMinMax global;
    MinMaxSingleVector(d, global.Minimum, global.Maximum, false);
    global.NP = NegativePercentile(d, 5.0);
    global.PosD = decades;
    global.NegD = NegDecades;
    Init(global, NewScaleType);
}

void TScale::Init(float Minv, float Maxv, TScaleType NewScaleType) {
    TMinMax global;
    global.Minimum = Minv;
    global.Maximum = Maxv;
    global.PosD = Maxv > 1.0f ? std::log10(Maxv) : 1.0f;
    global.NegD = negdecades;
    Init(global, NewScaleType);
}

// A tuned Width, c or Logicle W is not carried over but derived afresh, even when the type stays
// the same. negdecades is kept, including the 1 that stLog puts in place of 0.
void TScale::ChangeScaleType(TScaleType NewScaleType) {
    TMinMax global;
    global.Minimum = minval;
    global.Maximum = maxval;
    global.NP = NP;
    global.PosD = maxval > 1.0f ? std::log10(maxval) : 1.0f;
    global.NegD = negdecades;
    Init(global, NewScaleType);
}

// Must run after each change of negdecades for stLog. All three values come from the unrounded bb,
// so that the two branches meet at 1 as closely as floats allow.
void TScale::SetLogCoefficients() {
    const double bb = Exp10(-negdecades);
    b = static_cast<float>(bb);
    a = static_cast<float>((1.0 - bb) * (1.0 - bb));
    c = static_cast<float>(2.0 - bb);
}

// ---- transforms ----

float TScale::Transform(float d) const { return ForwardResult(ForwardOf(*this, d), d); }

// The value passes through a float, so no more than about seven digits survive.
double TScale::Transform(double d) const {
    return Transform(static_cast<float>(ClampToSingleRange(d)));
}

TSingleVector TScale::Transform(const TSingleVector& v) const {
    return EachOf(v, [this](float x) { return Transform(x); });
}

TDoubleVector TScale::Transform(const TDoubleVector& v) const {
    return EachOf(v, [this](double x) { return Transform(x); });
}

TSingleMatrix TScale::Transform(const TSingleMatrix& m) const {
    return EachOf(m, [this](float x) { return Transform(x); });
}

TDoubleMatrix TScale::Transform(const TDoubleMatrix& m) const {
    return EachOf(m, [this](double x) { return Transform(x); });
}

float TScale::InvTransform(float d) const { return InverseResult(InverseOf(*this, d), d); }

double TScale::InvTransform(double d) const {
    return InvTransform(static_cast<float>(ClampToSingleRange(d)));
}

TSingleVector TScale::InvTransform(const TSingleVector& v) const {
    return EachOf(v, [this](float x) { return InvTransform(x); });
}

TDoubleVector TScale::InvTransform(const TDoubleVector& v) const {
    return EachOf(v, [this](double x) { return InvTransform(x); });
}

TSingleMatrix TScale::InvTransform(const TSingleMatrix& m) const {
    return EachOf(m, [this](float x) { return InvTransform(x); });
}

TDoubleMatrix TScale::InvTransform(const TDoubleMatrix& m) const {
    return EachOf(m, [this](double x) { return InvTransform(x); });
}

// A position that this scale cannot invert has already become 0 or a saturated value when Scale
// transforms it.
TSingleVector TScale::ConvertTo(const TSingleVector& v, const TScale& Scale) const {
    return EachOf(v, [this, &Scale](float x) { return Scale.Transform(InvTransform(x)); });
}

TDoubleVector TScale::ConvertTo(const TDoubleVector& v, const TScale& Scale) const {
    return EachOf(v, [this, &Scale](double x) {
        return static_cast<double>(Scale.Transform(InvTransform(static_cast<float>(ClampToSingleRange(x)))));
    });
}

// ---- pieces ----

void TScale::SetOrder(int32_t n) {
    order = n;
    if (!(Width > 0.0f)) return;
    const double w = Width;
    const double l = std::log10(w);
    if (n != 0) {
        // The slope of log10 at w is 1/(w ln 10), and b makes the line pass through log10(w).
        // Width 10 gives a = 0.0434 and b = 0.566, hence 1 at x = 10.
        a = static_cast<float>(1.0 / (w * std::numbers::ln10));
        b = static_cast<float>(l - 1.0 / std::numbers::ln10);
    } else {
        // The slope of a exp(bx) is b times its value, so b is the slope of log10 at w divided by
        // l. Width 10 gives b = 0.0434 and a = 0.648. The division needs l other than 0, that is a
        // Width other than 1.
        const double bb = 1.0 / (w * std::numbers::ln10 * l);
        b = static_cast<float>(bb);
        a = static_cast<float>(l / std::exp(bb * w));
    }
}

// Uses Width, order, a and b whatever scaletype says, and does not apply the failure rules of
// Transform.
float TScale::Linlog(float x) const { return static_cast<float>(LinlogOf(*this, x)); }

float TScale::InvLinLog(float y) const { return static_cast<float>(InvLinLogOf(*this, y)); }

// sinh(x ln 10) is (10^x - 10^-x)/2 without the cancellation near 0.
double TScale::sinh10(double x) {
    if (std::fabs(x) > MaxSingleDecades) return Sign(x) * MaxSingle;
    const double r = std::sinh(x * std::numbers::ln10);
    // Within 38 decades sinh is finite, so this hands back an x that is not a number.
    return std::isfinite(r) ? r : x;
}

// For large x this nears log10(2x), so 50 gives about 2.
double TScale::arcsinh10(double x) { return ArcSinh(x) / std::numbers::ln10; }

}  // namespace zentrel
