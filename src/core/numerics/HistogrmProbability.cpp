// The probability forms of the analysis histogram: the normalised density of a
// matrix, its logarithm, the derivative of the contents and the interpolated
// look-ups with their Gaussian tails.

#include "core/numerics/Histogrm.h"

#include <algorithm>
#include <cmath>

#include "core/numerics/Gaussdecomposition.h"
#include "core/numerics/NumericTools.h"

namespace zentrel {

namespace {

constexpr int32_t ProbabilityBins = 1024;

// LookUp passes the position already multiplied by scale, so sigma has to be in the same scaled
// unit; the curve is centred on 0.
void PlainTail(double u, double sigma, double& Prob, double& Deriv) {
    Prob = GaussPdf(u, 0.0, sigma, Deriv);
}

void LogTail(double u, double sigma, double& Prob, double& Deriv) {
    Prob = GaussLogPdf(u, 0.0, sigma, Deriv);
}

}  // namespace

Thistogram Thistogram::CreateProbability(const TDoubleMatrix& M, int32_t /*maxpoints*/,
                                         double /*Width*/) {
    Thistogram h(M, ProbabilityBins);
    // The derivative is taken from the contents, so normalising comes first; filled earlier it
    // would keep the scale of the raw contents.
    h.Yvalue = NormalizeToSum(h.Yvalue, 1.0);
    h.FillDerivative();
    return h;
}

Thistogram Thistogram::CreateLogProbability(const TDoubleMatrix& M, int32_t maxpoints,
                                            double Width) {
    Thistogram h = CreateProbability(M, maxpoints, Width);
    for (double& y : h.Yvalue)
        if (y > 0.0) y = std::log(y);
    // CreateProbability left the derivative of the plain density; this second fill replaces it
    // with that of the logarithms.
    h.FillDerivative();
    return h;
}

// Takes the difference of a bin's two neighbours without halving it: contents 1, 4, 9 give 8 for
// the middle bin, and both ends copy that 8. Fewer than three bins leave zeros.
void Thistogram::FillDerivative() {
    const size_t n = Yvalue.size();
    Derivative.assign(n, 0.0);
    if (n < 3) return;
    for (size_t i = 1; i + 1 < n; ++i) Derivative[i] = Yvalue[i + 1] - Yvalue[i - 1];
    Derivative[0] = Derivative[1];
    Derivative[n - 1] = Derivative[n - 2];
}

// The interior interpolates between the centres; a position whose 32-bit
// rounding reaches the last bin takes the last segment, and a Derivative
// shorter than the bins counts as 0.
template <class TailFunction>
void Thistogram::LookUp(double x, TailFunction tail, double& Prob, double& Deriv) const {
    Prob = Deriv = 0.0;
    const int32_t count = Count();
    if (count == 0 || std::isnan(x)) return;
    // A single bin is used up by these two tests, so the interior below has at least two bins and
    // count - 2 is not negative.
    if (x <= Xvalue[0]) return tail(x * scale, LeftSigma, Prob, Deriv);
    if (x >= Xvalue[count - 1]) return tail(x * scale, RightSigma, Prob, Deriv);
    const float p = static_cast<float>((x - Xvalue[0]) * scale);
    if (!std::isfinite(p)) return;
    // The inner clamp bounds the float before the cast, which is undefined outside the range of
    // int32_t. With p = 2.25, i is 2 and f is 0.25: Prob lies a quarter of the way from bin 2 to
    // bin 3, while Deriv is taken from bin 2 without interpolation.
    const int32_t i = std::clamp(static_cast<int32_t>(std::clamp(p, 0.0f, 1e9f)), 0, count - 2);
    const double f = std::clamp(static_cast<double>(p) - i, 0.0, 1.0);
    Prob = Yvalue[i] + f * (Yvalue[i + 1] - Yvalue[i]);
    Deriv = static_cast<size_t>(i) < Derivative.size() ? Derivative[i] : 0.0;
}

void Thistogram::GetProbabilityAndDerivative(double x, double& Prob, double& Deriv) const {
    LookUp(x, PlainTail, Prob, Deriv);
}

double Thistogram::GetProbability(double x) const {
    double prob = 0.0, deriv = 0.0;
    GetProbabilityAndDerivative(x, prob, deriv);
    return prob;
}

double Thistogram::GetProbabilityDerivative(double x) const {
    double prob = 0.0, deriv = 0.0;
    GetProbabilityAndDerivative(x, prob, deriv);
    return deriv;
}

// Takes no logarithm of the contents: the interior returns them as stored, so the histogram must
// already hold logarithms, as CreateLogProbability leaves it.
void Thistogram::GetLogProbabilityAndDerivative(double x, double& Prob, double& Deriv) const {
    LookUp(x, LogTail, Prob, Deriv);
}

double Thistogram::GetLogProbability(double x) const {
    double prob = 0.0, deriv = 0.0;
    GetLogProbabilityAndDerivative(x, prob, deriv);
    return prob;
}

double Thistogram::GetLogProbabilityDerivative(double x) const {
    double prob = 0.0, deriv = 0.0;
    GetLogProbabilityAndDerivative(x, prob, deriv);
    return deriv;
}

}  // namespace zentrel
