#pragma once
// The fits of a colony's radial profile (distance from its mass centre in
// mm against grey value) that the instrument window plots: a straight line,
// a bell A exp(-(r / s)^2) started from the line's intercept and the
// colony's diameter, and a quadratic whose first root estimates the
// colony's edge.

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

struct TRadialFit {
    double A0 = 0, A1 = 0;      // grey = A0 + A1 r
    bool GaussFitted = false;   // false: no bell could be fitted
    double A = 0, s = 0;        // the bell
    double c0 = 0, c1 = 0, c2 = 0;  // grey = c0 + c1 r + c2 r^2
    // The quadratic's root (-c1 - sqrt(c1^2 - 4 c0 c2)) / (2 c2); half the
    // diameter when there is no such root (negative discriminant, or c2 = 0
    // for a straight profile).
    double Root = 0;
};

TRadialFit FitRadialProfile(const TDoubleVector& Radius, const TDoubleVector& Intensity, double Diameter);

// Least-squares c0, c1, c2 of y = c0 + c1 x + c2 x^2; all 0 for fewer than
// three points or x values that do not determine them.
void QuadraticFit(const TDoubleVector& x, const TDoubleVector& y, double& c0, double& c1, double& c2);

}  // namespace zentrel
