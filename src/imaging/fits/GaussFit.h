#pragma once
// The bell y = A exp(-(x / s)^2) centred at x = 0, fitted to a radial
// intensity profile (distance from a colony's centre against mean intensity)
// so that the instrument window can draw it over the profile.

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// The model and its derivatives; Par = [A, s]. Stateless.
class TGauss {
public:
    // A exp(-(x / s)^2); 0 when s = 0.
    static double Gauss(double x, const TDoubleVector& Par);
    // D[0] = exp(-(x / s)^2), the derivative by A, and
    // D[1] = 2 (x / s)^2 exp(-(x / s)^2) A / s, the derivative by s; both 0
    // when s = 0. y is not used.
    static void GaussDeriv(double x, double y, const TDoubleVector& Par, TDoubleVector& D);
};

// Fits A and s, started from the values passed in, to the points (X[i], Y[i])
// with A >= 0 and s >= 0: at most 1000 iterations, step tolerance 1e-6. The
// fitted values are written back and the result is true. When no fit can be
// made (no points, values that are not finite) A and s keep their start
// values and the result is false, so the caller draws no curve. Y shorter
// than X raises Exception.
bool FitGauss(const TDoubleVector& X, const TDoubleVector& Y, double& A, double& s);

}  // namespace zentrel
