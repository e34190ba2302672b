/*
 * Evaluates a bell centred at zero with its two partial derivatives and passes both to the bounded
 * fit NLFit, which works on a copy of the start values.
 */
#include "imaging/fits/GaussFit.h"

#include <cmath>
#include <limits>

#include "platform/numerics/Regress.h"

namespace zentrel {

namespace {

constexpr int32_t MaxIterations = 1000;
constexpr double Tolerance = 1e-6;

}  // namespace

double TGauss::Gauss(double x, const TDoubleVector& Par) {
    const double s = Par[1];
    // The lower bound lets the fit reach s = 0, where x / s is infinite or, at x = 0, not a
    // number.
    if (s == 0.0) return 0.0;
    const double u = x / s;
    return Par[0] * std::exp(-u * u);
}

void TGauss::GaussDeriv(double x, double /*y*/, const TDoubleVector& Par, TDoubleVector& D) {
    const double A = Par[0];
    const double s = Par[1];
    if (s == 0.0) {
        D[0] = 0.0;
        D[1] = 0.0;
        return;
    }
    const double u2 = (x / s) * (x / s);
    const double e = std::exp(-u2);
    D[0] = e;
    // From u = x / s follows du/ds = -u / s, which turns the inner derivative -2u into 2 u^2 / s.
    // For x = s = A = 1 the result is 2 exp(-1) = 0.736.
    D[1] = 2.0 * u2 * e * A / s;
}

bool FitGauss(const TDoubleVector& X, const TDoubleVector& Y, double& A, double& s) {
    TDoubleVector par{A, s};
    const TDoubleVector lower{0.0, 0.0};
    constexpr double largest = std::numeric_limits<double>::max();
    const TDoubleVector upper{largest, largest};
    const TNLFitStatus status =
        NLFit(TGauss::Gauss, TGauss::GaussDeriv, X, Y, lower, upper, MaxIterations, Tolerance, par);
    // Only Failed is rejected; with another status the parameters reached are written back.
    if (status == TNLFitStatus::Failed) return false;
    A = par[0];
    s = par[1];
    return true;
}

}  // namespace zentrel
