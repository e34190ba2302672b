#pragma once
// Regression unit of the numerical routines: the bounded, unweighted
// non-linear least-squares fit of a model y = f(x, B) with analytic partial
// derivatives. The minimiser is ALGLIB's Levenberg-Marquardt fit with box
// constraints: it evaluates the model only inside the bounds and keeps them
// exactly.

#include <cstdint>
#include <functional>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// The model value at x for the parameters B.
using TRegFunc = std::function<double(double x, const TDoubleVector& B)>;
// The partial derivatives of the model at x by every parameter into D (as
// long as B); y is the model value f(x, B), for models that reuse it.
using TDerivProc = std::function<void(double x, double y, const TDoubleVector& B, TDoubleVector& D)>;

enum class TNLFitStatus {
    Converged,       // a step no larger than Tol ended the run
    IterationLimit,  // MaxIter iterations ran; B holds the last point
    Stalled,         // no further improvement was possible; B holds the best point
    Failed,          // nothing was fitted: no points, bad bounds or start, or
                     // values that are not finite; B is unchanged
};

// Fits B (start values in, fitted values out) to the points (X[i], Y[i]),
// i = 0 .. length(X) - 1, minimising the sum of (Y[i] - f(X[i], B))^2 with
// Lb[j] <= B[j] <= Ub[j]. A bound at or beyond the largest Double counts as
// no bound. Tol is the largest step, in units of the parameters, that ends
// the run; MaxIter caps the iterations (0 or less: no cap). Y, Lb and Ub shorter than they must be raise Exception.
// Exceptions of the model pass through.
TNLFitStatus NLFit(const TRegFunc& Func, const TDerivProc& Deriv, const TDoubleVector& X,
                   const TDoubleVector& Y, const TDoubleVector& Lb, const TDoubleVector& Ub,
                   int32_t MaxIter, double Tol, TDoubleVector& B);

}  // namespace zentrel
