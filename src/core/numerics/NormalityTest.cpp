/*
 * Tests a sample for normality with the Shapiro-Wilk W statistic and supplies the normal
 * distribution functions it needs. ShapiroWilk expects its first N values in ascending order; it
 * derives the weights from normal quantiles, correlates them with the data and turns the result
 * into a significance through a normal tail. The steps pass on 1 - W instead of W, because the
 * difference is what carries the information when W is close to 1. Bad sizes and flat samples are
 * reported through Fault, unsorted data and too short vectors by an exception.
 */
#include "core/numerics/NormalityTest.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Serves three purposes: the smallest accepted range of a sample, the tolerance of the order check
// and the significance returned for a very small W.
constexpr double Small = 1e-19;
constexpr double Sqrt2Pi = 2.506628274631001;

// ---- Hart 5666: P(Z' > z) for z >= 0 below the switch point ----
constexpr double HartSwitch = 7.071;
constexpr std::array<double, 7> HartP = {220.206867912376, 221.213596169931, 112.079291497871,
                                         33.912866078383,  6.37396220353165, 0.700383064443688,
                                         3.52624965998911e-02};
// One coefficient longer than HartP. At z = 0 the quotient is 220.2069 / 440.4137 = 0.5, the tail
// expected at the centre.
constexpr std::array<double, 8> HartQ = {440.413735824752, 793.826512519948, 637.333633378831,
                                         296.564248779674, 86.7807322029461, 16.064177579207,
                                         1.75566716318264, 8.83883476483184e-02};

// ---- AS 241 PPND16 ----
constexpr std::array<double, 8> QuantA = {3.3871328727963666080e0, 1.3314166789178437745e+2,
                                          1.9715909503065514427e+3, 1.3731693765509461125e+4,
                                          4.5921953931549871457e+4, 6.7265770927008700853e+4,
                                          3.3430575583588128105e+4, 2.5090809287301226727e+3};
// The leading 1.0 is the constant term of the denominator, written out so that Poly can take the
// set like the others.
constexpr std::array<double, 8> QuantB = {1.0,
                                          4.2313330701600911252e+1, 6.8718700749205790830e+2,
                                          5.3941960214247511077e+3, 2.1213794301586595867e+4,
                                          3.9307895800092710610e+4, 2.8729085735721942674e+4,
                                          5.2264952788528545610e+3};
constexpr std::array<double, 8> QuantC = {1.42343711074968357734e0, 4.63033784615654529590e0,
                                          5.76949722146069140550e0, 3.64784832476320460504e0,
                                          1.27045825245236838258e0, 2.41780725177450611770e-1,
                                          2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr std::array<double, 8> QuantD = {1.0,
                                          2.05319162663775882187e0, 1.67638483018380384940e0,
                                          6.89767334985100004550e-1, 1.48103976427480074590e-1,
                                          1.51986665636164571966e-2, 5.47593808499534494600e-4,
                                          1.05075007164441684324e-9};
constexpr std::array<double, 8> QuantE = {6.65790464350110377720e0, 5.46378491116411436990e0,
                                          1.78482653991729133580e0, 2.96560571828504891230e-1,
                                          2.65321895265761230930e-2, 1.24266094738807843860e-3,
                                          2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr std::array<double, 8> QuantF = {1.0,
                                          5.99832206555887937690e-1, 1.36929880922735805310e-1,
                                          1.48753612908506148525e-2, 7.86869131145613259100e-4,
                                          1.84631831751005468180e-5, 1.42151175831644588870e-7,
                                          2.04426310338993978564e-15};

// ---- AS R94 ----
constexpr std::array<double, 6> SwC1 = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};
// The constant term is 0, so this polynomial in 1 / sqrt(N) fades as N grows and the weight
// approaches the plain normalised quantile.
constexpr std::array<double, 6> SwC2 = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
constexpr std::array<double, 4> SwC3 = {0.544, -0.39978, 0.025054, -6.714e-4};
constexpr std::array<double, 4> SwC4 = {1.3822, -0.77857, 0.062767, -0.0020322};
constexpr std::array<double, 4> SwC5 = {-1.5861, -0.31082, -0.083751, 0.0038915};
constexpr std::array<double, 3> SwC6 = {-0.4803, -0.082676, 0.0030302};
constexpr std::array<double, 2> SwG = {-2.273, 0.459};
constexpr double SqrtHalf = 0.70711;
constexpr double Pi6 = 1.909859;   // 6 / pi
constexpr double Stqr = 1.047198;  // pi / 3
// A larger sample is still computed; ShapiroWilk merely marks the result with Fault 2.
constexpr int32_t LargestN = 5000;

// The rational function p(r) / q(r) of two coefficient sets, lowest power first.
template <size_t NP, size_t NQ>
double Rational(const std::array<double, NP>& p, const std::array<double, NQ>& q, double r) {
    return Poly(p, NP, r) / Poly(q, NQ, r);
}

// The coefficients a[1] .. a[N div 2] of the W statistic (a[0] unused).
TDoubleVector Coefficients(int32_t N) {
    const int32_t half = N / 2;
    TDoubleVector a(static_cast<size_t>(half) + 1, 0.0);
    if (N == 3) {
        a[1] = SqrtHalf;
        return a;
    }
    const double an25 = N + 0.25;
    double summ2 = 0.0;
    int32_t fault = 0;
    for (int32_t i = 1; i <= half; ++i) {
        // For N = 10 and i = 1 the argument is 0.625 / 10.25, about 0.061. With i up to N / 2 it
        // stays between 0 and 0.5, so fault is not raised and the quantiles are negative; the
        // minus signs further down make the weights positive.
        a[i] = NormalQuantile((i - 0.375) / an25, fault);
        summ2 += a[i] * a[i];
    }
    // The upper half mirrors the lower one with equal squares, and the middle value of an odd N
    // adds 0.
    summ2 *= 2.0;
    const double ssumm2 = std::sqrt(summ2);
    const double rsn = 1.0 / std::sqrt(static_cast<double>(N));
    const double a1 = Poly(SwC1, 6, rsn) - a[1] / ssumm2;
    int32_t first = 2;
    double fac = 0.0;
    // Above 5 values the two outermost weights get their own correction, otherwise just the
    // outermost; first marks where the common scaling starts.
    if (N > 5) {
        first = 3;
        const double a2 = -a[2] / ssumm2 + Poly(SwC2, 6, rsn);
        // Chooses the scale so that the squares of all N signed weights add up to 1. It needs the
        // raw quantiles in a[1] and a[2], so both are overwritten after it.
        fac = std::sqrt((summ2 - 2.0 * a[1] * a[1] - 2.0 * a[2] * a[2]) /
                        (1.0 - 2.0 * a1 * a1 - 2.0 * a2 * a2));
        a[2] = a2;
    } else {
        fac = std::sqrt((summ2 - 2.0 * a[1] * a[1]) / (1.0 - 2.0 * a1 * a1));
    }
    a[1] = a1;
    for (int32_t i = first; i <= half; ++i) a[i] = -a[i] / fac;
    return a;
}

// The signed coefficient of the i-th smallest value (1-based) of N.
double SignedCoefficient(const TDoubleVector& a, int32_t i, int32_t N) {
    // The mirrored position decides the sign: for N = 5, i = 1 gives -a[1], i = 5 gives a[1] and i
    // = 3, its own mirror, gives 0.
    const int32_t j = N + 1 - i;
    if (i == j) return 0.0;
    return i < j ? -a[std::min(i, j)] : a[std::min(i, j)];
}

// 1 - W as the squared correlation of the data with the coefficients,
// computed so that W near 1 keeps its digits.
double OneMinusW(const TDoubleVector& X, int32_t N, const TDoubleVector& a, double range) {
    // xx holds the previous scaled value; starting it at the first one lets the first order check
    // pass. Dividing by range makes the check independent of the data's unit, and needs a range
    // above 0, which ShapiroWilk ensures.
    double sa = 0.0, sx = 0.0, xx = X[0] / range;
    for (int32_t i = 1; i <= N; ++i) {
        const double xi = X[i - 1] / range;
        if (xx - xi > Small) {
            throw Exception(QStringLiteral("[SWILKS] Problem in the precision test (XX- XI > SMALL)"));
        }
        sx += xi;
        sa += SignedCoefficient(a, i, N);
        xx = xi;
    }
    sa /= N;
    sx /= N;
    double ssa = 0.0, ssx = 0.0, sax = 0.0;
    for (int32_t i = 1; i <= N; ++i) {
        const double asa = SignedCoefficient(a, i, N) - sa;
        const double xsx = X[i - 1] / range - sx;
        ssa += asa * asa;
        ssx += xsx * xsx;
        sax += asa * xsx;
    }
    const double ssassx = std::sqrt(ssa * ssx);
    // W is sax * sax / (ssa * ssx). Factoring 1 - W as a difference of squares avoids subtracting
    // a rounded W from 1.
    return (ssassx - sax) * (ssassx + sax) / (ssa * ssx);
}

// The upper-tail significance of W (w1 = 1 - W) for N > 3.
double Significance(double w1, int32_t N) {
    double y = std::log(w1);
    double m = 0.0, s = 1.0;
    if (N <= 11) {
        const double gamma = Poly(SwG, 2, N);
        // The logarithm below needs gamma - y above 0. For N = 4 gamma is -0.437, so W below about
        // 0.354 ends here with the smallest significance.
        if (y >= gamma) return Small;
        y = -std::log(gamma - y);
        m = Poly(SwC3, 4, N);
        s = std::exp(Poly(SwC4, 4, N));
    } else {
        const double xx = std::log(static_cast<double>(N));
        m = Poly(SwC5, 4, xx);
        s = std::exp(Poly(SwC6, 3, xx));
    }
    // A larger 1 - W gives a larger y under both transformations, so the upper tail shrinks as the
    // data depart from normality.
    return NormalTail((y - m) / s, true);
}

}  // namespace

// Horner's scheme from the highest power down, over the first Count coefficients: {1, 2, 3} at X =
// 2 runs 6, then (6 + 2) * 2 = 16, then 1 + 16 = 17. A Count below 1 gives 0, before the cast to
// size_t could wrap a negative one.
double Poly(std::span<const double> Coefficients, int32_t Count, double X) {
    if (Count < 1) return 0.0;
    if (static_cast<size_t>(Count) > Coefficients.size()) {
        throw Exception(QStringLiteral("Poly: %1 coefficients asked for, %2 given")
                            .arg(Count)
                            .arg(Coefficients.size()));
    }
    // Without this return the single coefficient would enter twice, once multiplied by X and once
    // as the constant.
    if (Count == 1) return Coefficients[0];
    double p = X * Coefficients[Count - 1];
    for (int32_t j = Count - 2; j >= 1; --j) p = (p + Coefficients[j]) * X;
    return Coefficients[0] + p;
}

// Computes the smaller tail from the absolute value and gets the other side as 1 minus it, so a
// tiny tail keeps its digits. Z = 1.96 gives Upper about 0.025 and Lower 0.975; Z = -1.96 swaps
// them.
void NormalCDF(double Z, double& Lower, double& Upper, double& Density) {
    const double z = std::abs(Z);
    Density = std::exp(-Z * Z / 2.0) / Sqrt2Pi;
    if (z > 37.0) {
        Density = 0.0;
        Lower = Z > 0 ? 1.0 : 0.0;
        Upper = Z > 0 ? 0.0 : 1.0;
        return;
    }
    double tail = 0.0;
    if (z < HartSwitch) {
        tail = std::exp(-Z * Z / 2.0) * Rational(HartP, HartQ, z);
    } else {
        // A continued fraction cut off after five levels; it multiplies the density, which
        // therefore has to be computed first.
        tail = Density / (z + 1.0 / (z + 2.0 / (z + 3.0 / (z + 4.0 / (z + 0.65)))));
    }
    Upper = Z >= 0 ? tail : 1.0 - tail;
    Lower = Z >= 0 ? 1.0 - tail : tail;
}

double NormalTail(double Z, bool Upper) {
    double lower = 0.0, upper = 0.0, density = 0.0;
    NormalCDF(Z, lower, upper, density);
    return Upper ? upper : lower;
}

double NormalQuantile(double P, int32_t& Fault) {
    Fault = 0;
    // Written as a negated range test so that NaN also ends with Fault 1 and 0.
    if (!(P > 0.0 && P < 1.0)) {
        Fault = 1;
        return 0.0;
    }
    const double q = P - 0.5;
    if (std::abs(q) <= 0.425) {
        // 0.180625 is 0.425 squared, so r runs from 0 at the edge of the central range to 0.180625
        // at P = 0.5.
        const double r = 0.180625 - q * q;
        return q * Rational(QuantA, QuantB, r);
    }
    // Works on the smaller tail and restores the sign at the end: P = 0.025 gives r of about 1.92,
    // a value near 1.96 and the result -1.96. The second pair of sets takes over at r = 5, a tail
    // of exp(-25).
    double r = std::sqrt(-std::log(q < 0 ? P : 1.0 - P));
    const double value = r <= 5.0 ? Rational(QuantC, QuantD, r - 1.6) : Rational(QuantE, QuantF, r - 5.0);
    return q < 0 ? -value : value;
}

void ShapiroWilk(const TDoubleVector& X, int32_t N, double& W, double& PW, int32_t& Fault) {
    // Set first so that the early returns, and the exceptions, leave W and PW at 1.
    W = 1.0;
    PW = 1.0;
    if (N > 0 && static_cast<size_t>(N) > X.size()) {
        throw Exception(QStringLiteral("ShapiroWilk: %1 values asked for, %2 given").arg(N).arg(X.size()));
    }
    if (N < 3) {
        Fault = 1;
        return;
    }
    const TDoubleVector a = Coefficients(N);
    const double range = X[N - 1] - X[0];
    // Equal values end here, as does a last value below the first, since the range is then
    // negative.
    if (range < Small) {
        Fault = 6;
        return;
    }
    const double w1 = OneMinusW(X, N, a, range);
    Fault = N > LargestN ? 2 : 0;
    W = 1.0 - w1;
    // Three values have a closed form: W = 1 gives 1.909859 * (1.570796 - 1.047198), about 1, and
    // W = 0.75 gives about 0.
    PW = N == 3 ? Pi6 * (std::asin(std::sqrt(W)) - Stqr) : Significance(w1, N);
}

}  // namespace zentrel
