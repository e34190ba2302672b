#pragma once
// k-means clustering: Lloyd's algorithm with k-means++ seeding and several
// restarts, keeping the restart with the smallest within-cluster sum of
// squared Euclidean distances. Random draws come from the process-wide
// generator (platform/Random.h), so a fixed seed gives a fixed result.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

// Completion codes of RunKMeans.
inline constexpr int32_t KMeansDone = 1;
inline constexpr int32_t KMeansBadArguments = -1;
inline constexpr int32_t KMeansSeedingImpossible = -3;

// Clusters the NPoints rows (NVars values each) of XY into K clusters.
// Info: 1 done; -1 bad arguments (NPoints < K, NVars < 1, K < 1,
// Restarts < 1, or a row holding a value that is not finite), C and XYC
// untouched; -3 fewer distinct points than clusters, C untouched and XYC
// holding the working assignment. C gets K rows of NVars centre values, or
// NVars rows of K values when Transposed; XYC one cluster number per point.
void RunKMeans(const TDoubleMatrix& XY, int32_t NPoints, int32_t NVars, int32_t K,
               int32_t Restarts, int32_t& Info, TDoubleMatrix& C, TIntVector& XYC,
               bool Transposed);

// k-means++ seeding: chooses a point for every centre whose Busy entry is
// false, each with probability proportional to its squared distance to the
// nearest busy centre; Busy is taken as a copy. D2 and P are scratch of
// NPoints values, Tmp of NVars. False when every remaining distance is 0.
bool SeedCentersPlusPlus(const TDoubleMatrix& XY, int32_t NPoints, int32_t NVars,
                         TDoubleMatrix& Centers, TBoolVector Busy, int32_t K,
                         TDoubleVector& D2, TDoubleVector& P, TDoubleVector& Tmp);

}  // namespace zentrel
