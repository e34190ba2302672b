#pragma once
// Statistics of one parameter's values, as the data set keeps them.

#include "chart/scales/Scales.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// Mean and standard deviation (divisor n - 1); a single value is returned
// as both, no value as 0 and 0.
void MeanAndStdDev(const TSingleVector& values, float& mean, float& sigma);

// Smallest and largest value; with crop, the quartile fences q1 - 1.5 IQR
// and q3 + 1.5 IQR (q1 element n div 4, q3 element 3n div 4 of the sorted
// values) kept inside them. 0 and 0 without values.
void Fences(TSingleVector values, bool crop, float& lo, float& hi);

// Every value through the scale, in parallel chunks of values.
void TransformInPlace(const TScale& scale, TSingleVector& values);

}  // namespace zentrel
