#pragma once
// NelderMead: the downhill simplex method of Nelder and Mead with box bounds
// and per-variable free flags, for a few noisy, expensive variables (each call
// of the objective moves the stage and takes an image).
//
// x, lower, upper and free hold n entries each, indexed from 0. The routine
// works on copies indexed from 1 and calls the objective with an array whose
// entries 1..n are the variables (entry 0 unused). A free variable is bounded
// by [lower, upper] unless both bounds are 0, and then it is unbounded; fixed
// variables keep their start value. The search ends when the counted calls
// exceed callLimit, when two vertices coincide (result: the centroid), or when
// the spread of the values about the centroid's value falls to tolerance
// (result: the best vertex). The objective is then called once more at the
// result, which is copied back into x; that call's value is returned. Without
// a free variable the objective is called once at the start and x is unchanged.
//
// The call budget counts every call but the contraction trial, which comes on
// top. printLevel below 0 writes no report; 0 writes a report at the start and
// the end; above 0 also the simplex at every printLevel-th iteration. The
// report is Russian text in code page 1251 (see NelmReport.h) written to
// report; a null report writes nothing.
//
// The working arrays are local to the call: calls may run on any thread, and
// the objective decides whether two calls may overlap.

#include <functional>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TStream;

// Reads u[1..n]; u[0] is not used.
using TNelmObjective = std::function<double(const TDoubleVector& u)>;

double NelderMead(const TNelmObjective& objective, double step, double tolerance, int printLevel,
                  int callLimit, TDoubleVector& x, const TDoubleVector& lower,
                  const TDoubleVector& upper, const TBoolVector& free, TStream* report = nullptr);

}  // namespace zentrel
