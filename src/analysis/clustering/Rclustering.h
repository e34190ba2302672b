#pragma once
// Threshold clustering: two samples share a cluster when a chain of samples
// links them in which every step is at most the threshold (single-linkage
// groups). RCutCluster scans 254 thresholds between the smallest and the
// largest pairwise distance and keeps the one just after the largest drop in
// the number of clusters.

#include "core/numerics/Metrics.h"
#include "platform/numerics/MatrixTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zentrel {

// A symmetric n x n matrix of singles with zero diagonal, kept as its strict
// lower triangle: row k of Mat holds the cells (k+1, 0) .. (k+1, k).
class TLowTriangleMatrix {
public:
    explicit TLowTriangleMatrix(int32_t rows);
    float GetCell(int32_t i, int32_t j) const;
    // Stores Value for (i, j) and (j, i); ignored on the diagonal.
    void SetCell(int32_t i, int32_t j, float Value);

    int32_t Rows = 0;
    int32_t Cols = 0;
    TSingleMatrix Mat;
};

// One list of sample indices per cluster.
class TClusterList : public std::vector<TIntVector> {
public:
    // The mean cluster size rounded to the nearest integer (ties to even);
    // 0 for no cluster.
    int32_t AverageMemberCount() const;
    int32_t ClustersWithAtleast(int32_t members) const;
};

// The single-linkage groups at threshold t, in the order of their smallest
// sample, members in the order they were reached.
std::unique_ptr<TClusterList> GroupByThreshold(const TLowTriangleMatrix& M, float threshold);

// One label 0 .. kn-1 per row of Mat; for fewer than two rows all labels 0
// and kn 0. The cluster-count curve is shown when a curve display is
// registered.
void RCutCluster(TIntVector& labels, const TDoubleMatrix& Mat, TDistanceFunction fn, int32_t& kn);

}  // namespace zentrel
