// Fitting Gaussian components to data with HisqFit, the band test and the
// normal densities.

#include "core/numerics/Gaussdecomposition.h"

#include <algorithm>
#include <cmath>

#include "core/numerics/Hisq2.h"
#include "core/numerics/NormalityTest.h"
#include "core/numerics/SimpleHisto.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double GaussSqrt2Pi = 2.5066282746310007;
// Wider than the cutoff of TGaussPars::G: at 7 C the fit still sees exp(-49) of the amplitude
// where G returns 0.
constexpr double ModelReach = 10.0;  // a component adds nothing beyond this many C

// Adds the components Par[3g .. 3g + 2], g < components, and their derivatives.
void AddComponents(const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
                   const TDoubleVector& Par, size_t components, size_t points) {
    // Row k of dY belongs to parameter k and column j to point j. Values are added up across
    // components, but each derivative row belongs to one component and is simply assigned.
    for (size_t g = 0; g < components; ++g) {
        const double a = Par[3 * g], b = Par[3 * g + 1], c = Par[3 * g + 2];
        for (size_t j = 0; j < points; ++j) {
            // Skipped points keep the zeros that Reset wrote.
            if (std::abs(X[j] - b) > ModelReach * c) continue;
            const double u = (X[j] - b) / c;
            const double e = std::exp(-u * u);
            if (e == 0.0) continue;
            // The derivatives by a, b and c are e, 2hu/c and 2hu^2/c. For a = 2, b = 0, c = 1 and
            // x = 1, e is about 0.368 and h 0.736, and the last two are both about 1.472.
            const double h = a * e;
            Yt[j] += h;
            dY[3 * g][j] = e;
            dY[3 * g + 1][j] = 2.0 * h * u / c;
            dY[3 * g + 2][j] = 2.0 * h * u * u / c;
        }
    }
}

// Adds the polynomial whose coefficients are Par[first ..].
void AddBase(const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
             const TDoubleVector& Par, size_t first, size_t points) {
    for (size_t j = 0; j < points; ++j) {
        // p is x^(k - first), which is both the factor of Par[k] and the derivative by it.
        double p = 1.0;
        for (size_t k = first; k < Par.size(); ++k) {
            Yt[j] += p * Par[k];
            dY[k][j] = p;
            p *= X[j];
        }
    }
}

// Zeroes the model values and derivatives; returns the number of points.
size_t Reset(const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY) {
    // Needed on each call because the helpers add to Yt and leave the derivatives of distant
    // points untouched.
    std::fill(Yt.begin(), Yt.end(), 0.0);
    for (TDoubleVector& row : dY) std::fill(row.begin(), row.end(), 0.0);
    return std::min(X.size(), Yt.size());
}

// Every result 0 unless all are finite numbers.
double Checked(double value, double& other) {
    if (std::isfinite(value) && std::isfinite(other)) return value;
    other = 0.0;
    return 0.0;
}

}  // namespace

void TEval::Eval(const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
                 const TDoubleVector& Par) {
    const size_t points = Reset(X, Yt, dY);
    const size_t baseLength = static_cast<size_t>(BaseDegree()) + 1;
    // The base sits at the end: ten parameters at degree 3 give first = 6 and two components. The
    // degree is read on each call, so it must not change while a fit runs.
    const size_t first = Par.size() > baseLength ? Par.size() - baseLength : 0;
    AddComponents(X, Yt, dY, Par, first / 3, points);
    AddBase(X, Yt, dY, Par, first, points);
}

void TEval::EvalNoBase(const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
                       const TDoubleVector& Par) {
    const size_t points = Reset(X, Yt, dY);
    // Division drops a remainder: seven parameters are two components, and the seventh, a single
    // base coefficient, is ignored with its derivative row left at 0.
    AddComponents(X, Yt, dY, Par, Par.size() / 3, points);
}

void TGaussPars::Fit(const TDoubleVector& X, const TDoubleVector& Y) {
    if (X.size() != Y.size()) {
        throw Exception(QStringLiteral("TGaussPars.Fit: %1 X values for %2 Y values")
                            .arg(X.size())
                            .arg(Y.size()));
    }
    // These defaults are the result when there are no points; otherwise the fitted values replace
    // them at the end.
    A = 0.0;
    B = 0.0;
    SetSigma(1.0);
    if (Y.empty()) return;
    const double n = static_cast<double>(Y.size());
    const double startA = *std::max_element(Y.begin(), Y.end());
    // A band from 10 to 30 starts the width at 5, with 10 as its upper limit, and the centre at
    // 20.
    const double startC = std::abs(Band.Y - Band.X) / 4.0;
    // Three for the component plus BaseDegree + 1 for the base, the split that TEval::Eval makes.
    const size_t parameters = static_cast<size_t>(BaseDegree()) + 4;
    TDoubleVector par(parameters, 0.0), lower(parameters, 0.0), upper(parameters, 0.0);
    TBoolVector free(parameters, false);
    par[0] = startA, lower[0] = 0.0, upper[0] = 2.0 * startA;
    par[1] = (static_cast<double>(Band.X) + Band.Y) / 2.0, lower[1] = Band.X, upper[1] = Band.Y;
    // The lower limit is the span divided by the number of points, about one point spacing: ten
    // points from 0 to 9 give 0.9. This relies on X ascending.
    par[2] = startC, lower[2] = (X.back() - X.front()) / n, upper[2] = 2.0 * startC;
    // The base entries stay marked as not free, start at 0 and are not copied back.
    std::fill_n(free.begin(), 3, true);
    int32_t iter = 0;
    HisqFit(X, Y, par, lower, upper, free, TEval::Eval, {}, iter);
    A = par[0];
    B = par[1];
    C = par[2];
}

TGaussList FitTwoGaussians(const TSimplehistogram& h) {
    const TDoubleVector& x = h.Xvalue;
    const double x0 = x.empty() ? 0.0 : x.front();
    const double range = x.empty() ? 0.0 : x.back() - x0;
    TGaussList list;
    // Starts the centres at one and three quarters of the range: for bins from 0 to 100 they are
    // 25 and 75, both with width 25.
    list.Add(1.0, x0 + range / 4.0, range / 4.0);
    list.Add(1.0, x0 + 3.0 * range / 4.0, range / 4.0);
    // Must come before Vector(), which sizes the base by it. With degree 3 the vector would have
    // ten entries, and EvalNoBase would take three of the base coefficients for a third component.
    SetBaseDegree(0);
    TDoubleVector par = list.Vector();
    TDoubleVector lower(par.size(), 0.0), upper(par.size(), 0.0);
    TBoolVector free(par.size(), false);
    for (size_t g = 0; g < 2; ++g) {
        const size_t k = 3 * g;
        lower[k] = 0.0, upper[k] = 2.0 * h.MaxY;
        lower[k + 1] = h.xmin, upper[k + 1] = h.xmax;
        lower[k + 2] = range / 10.0, upper[k + 2] = range;
        std::fill_n(free.begin() + static_cast<std::ptrdiff_t>(k), 3, true);
    }
    int32_t iter = 0;
    HisqFit(x, h.Yvalue, par, lower, upper, free, TEval::EvalNoBase, {}, iter);
    // Both centres may move over the same interval and so change places; the sort inside SetVector
    // puts the lower one first again.
    list.SetVector(par);
    return list;
}

double TGaussPars::ChiSq(const TSimplehistogram& h, double& aMax, double& aMean) const {
    double x0 = 0.0;
    // Both outputs are set before the early return, so they are filled even when there are too few
    // values to test. x0 just receives an output not used here.
    aMax = h.IntervalMax(Band.X, Band.Y, x0);
    aMean = h.IntervalAverage(Band.X, Band.Y);
    const TDoubleVector sorted = h.GetSortedValues(Band.X, Band.Y);
    if (sorted.size() < 4) return 1.0;  // the placeholder and fewer than three values
    // The first sorted element is the placeholder and stays out of the sample; four elements thus
    // leave three values, the fewest that are tested.
    const TDoubleVector sample(sorted.begin() + 1, sorted.end());
    double w = 1.0, pw = 1.0;
    int32_t fault = 0;
    ShapiroWilk(sample, static_cast<int32_t>(sample.size()), w, pw, fault);
    return pw;
}

double GaussPdfVar(double x, double m, double v) {
    if (v == 0.0) return 0.0;
    const double value = std::exp(-(x - m) * (x - m) / (2.0 * v)) / std::sqrt(TwoPi * v);
    // A negative v makes the root not a number and ends up as 0 here.
    return std::isfinite(value) ? value : 0.0;
}

double GaussPdf(double x, double m, double s, double& dPdf) {
    const double u = (x - m) / s;
    const double value = std::exp(-u * u / 2.0) / (s * GaussSqrt2Pi);
    // The derivative by x: at x = 1, m = 0, s = 1 the density is about 0.242 and dPdf about
    // -0.242.
    dPdf = -(x - m) * value / (s * s);
    return Checked(value, dPdf);
}

double GaussLogPdf(double x, double m, double s, double& dLog) {
    const double u = (x - m) / s;
    // Taken directly, not as the logarithm of GaussPdf, so it stays finite where the density
    // underflows: 40 s from m it is about -800.9 for s = 1, while exp(-800) is 0.
    const double value = -u * u / 2.0 - std::log(s * GaussSqrt2Pi);
    dLog = -(x - m) / (s * s);
    return Checked(value, dLog);
}

}  // namespace zentrel
