#pragma once
// Bounded least squares of any model that gives its values and partial
// derivatives at a set of points: a damped Gauss-Newton iteration on the free
// parameters that minimises the unweighted sum of squared residuals and keeps
// the best parameters it has evaluated, so a failing or diverging run still
// hands back its best point.
//
// One iteration evaluates the model, accumulates the normal equations of the
// free parameters point by point, damps their diagonal by 1 + 2 S / Chi2
// (S = sum beta_k^2 / alpha_kk; the first iteration is undamped), inverts
// them with GaussJordan after scaling to a unit diagonal, and steps. A step
// past a bound moves the parameter halfway to that bound instead.
//
// The run stops when Chi2 changes by at most 0.1 %, after 50 iterations
// without a new best, after 5 in a row without a fall, after iteration 101,
// when every free parameter sits outside its bounds, or when an iteration
// fails. An exact fit (Chi2 of 0) is the best point there is: it is kept and
// ends the run normally.
//
// Iter returns the number of iterations run, or -9 when an iteration failed:
// a zero diagonal of the normal matrix, a zero scale or a singular matrix.
// Only the singular case is reported, through ShowError with "HISQ : THE
// MATRIX IS SINGULAR". Exceptions of the model pass through.
//
// Reentrant: all working storage belongs to the call; the callbacks run on
// the caller's thread.

#include <cstdint>
#include <functional>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// The model: sets Yt[i] to its value at point i and dY[p][i] to the
// derivative by Par[p]. Yt has NPoints elements and dY NPar rows of NPoints,
// allocated once by HisqFit; rows of fixed parameters may be left alone.
using TFitEvalProc = std::function<void(const TDoubleVector& X, TDoubleVector& Yt,
                                        TDoubleMatrix& dY, const TDoubleVector& Par)>;
// Called once per iteration with its number and its sum of squares.
using TFitProgressProc = std::function<void(int32_t Iter, double Chi2)>;

// Fits Par (start values in, best values out) to the points (X, Y); X is
// passed to the model only. Lower, Upper and Free have one element per
// parameter (an Exception otherwise); a parameter whose Lower exceeds its
// Upper is made not free. With no free parameter Par is left untouched, Iter
// is 0 and the model is never called. Progress may be empty.
void HisqFit(const TDoubleVector& X, const TDoubleVector& Y, TDoubleVector& Par,
             const TDoubleVector& Lower, const TDoubleVector& Upper, TBoolVector& Free,
             const TFitEvalProc& Eval, const TFitProgressProc& Progress, int32_t& Iter);

}  // namespace zentrel
