/*
 * Turns samples into pairwise distances and derives from their mean square the gamma for
 * RbfOfDistance.
 */
#include "analysis/svm/SvmKernel.h"

#include <cmath>

namespace zentrel {

TDistanceFunction KernelDistance(int Metric) {
    return Metric == 0 ? EuclideanDistance : CumulativeL1Distance;
}

double RbfOfDistance(double d, double gamma) { return std::exp(-gamma * d * d); }

TKernelDistances KernelDistances(const TDoubleMatrix& X, TDistanceFunction Dist) {
    const size_t n = X.size();
    TKernelDistances k;
    k.d.assign(n, TDoubleVector(n, 0.0));
    double S = 0.0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i; j < n; ++j) {
            const double d = Dist(X[i], X[j]);
            k.d[i][j] = k.d[j][i] = d;
            // Only j >= i is visited, so an off-diagonal distance counts twice: two rows at
            // distance 2 give S = 8, c = sqrt(2) and gamma = 0.5.
            S += (i == j ? 1.0 : 2.0) * d * d;
        }
    const double c = n > 0 ? std::sqrt(S) / double(n) : 0.0;
    if (c != 0.0) k.gamma = (1.0 / c) * (1.0 / c);
    return k;
}

}  // namespace zentrel
