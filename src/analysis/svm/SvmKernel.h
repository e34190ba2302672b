#pragma once
// The precomputed RBF kernel of the support-vector model: distances between
// samples by a chosen distance function, and a gamma fitted to them.

#include "core/numerics/Metrics.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// The distance of the kernel: 0 EuclideanDistance, any other value
// CumulativeL1Distance.
TDistanceFunction KernelDistance(int Metric);

// exp(-gamma * d * d)
double RbfOfDistance(double d, double gamma);

// The symmetric n x n matrix of distances between the rows of X and the
// gamma fitted to it: c = sqrt(sum of all n * n squared distances) / n, the
// root-mean-square distance; gamma = (1 / c)^2, or 1 when c is 0.
struct TKernelDistances {
    TDoubleMatrix d;
    double gamma = 1.0;
};
TKernelDistances KernelDistances(const TDoubleMatrix& X, TDistanceFunction Dist);

}  // namespace zentrel
