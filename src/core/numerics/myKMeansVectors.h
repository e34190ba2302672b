#pragma once
// k-means of samples that are vectors of Singles (a samples-by-features
// matrix, one row per sample): BypolarKMeans splits the samples into two
// clusters, BisectingKMeans reaches k clusters by splitting, again and again,
// the cluster with the largest spread. Rows must be equally long (Exception
// otherwise).
//
// The two starting centres are two different samples drawn from the
// process-wide random generator. The assignment step of every pass runs on
// the parallel loop: the centres are only read, each iteration writes only
// its own sample's membership, so the result does not depend on the number
// of threads. Centres are means taken in Doubles and stored as Singles.

#include <cstdint>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

struct TKmeansResult {
    TSingleMatrix K;  // one centre per cluster
    TIntVector IDs;   // cluster of each sample, in sample order
    TIntVector Counts;  // samples in each cluster
};

// Passes after which BypolarKMeans stops, logging a warning, when the
// memberships still change: rounding ties can make a split cycle.
inline constexpr int32_t KMeansMaxPasses = 10000;

// Sum over i < length(A) of (A[i] - B[i])^2, accumulated in Doubles. B
// shorter than A raises Exception.
float SquaredDistance(const TSingleVector& A, const TSingleVector& B);

// Membership of every sample: false for the first cluster, true for the
// second. A sample as far from both centres goes to the first. Two samples
// are one cluster each. A centre without members is all zeros; a spread is
// sqrt(sum of squared distances / (n - 1)) for n > 1 members, else that sum.
// Fewer than two samples raise "Bypolar K_Means Number of Samples is less
// then 2!". Threads 0 uses one thread per processor.
TBoolVector BypolarKMeans(const TSingleMatrix& Mat, TSingleVector& C1, TSingleVector& C2, int32_t& n1,
                          int32_t& n2, double& s1, double& s2, int Threads = 0,
                          int32_t MaxPasses = KMeansMaxPasses);

// k clusters, fewer when every cluster left has a spread of 0. Cluster 0
// and 1 come from the first split; each further split keeps the first part
// under the split cluster's number and numbers the second part next. k <= 1
// fails the assertion "Number of Clusters Must be more then 1".
TKmeansResult BisectingKMeans(const TSingleMatrix& Mat, int32_t k);

}  // namespace zentrel
