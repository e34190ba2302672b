#pragma once
// One-dimensional k-means on the inner bins of a histogram (the first and the
// last bin, which hold the values outside its range, never take part). Each
// cluster is a run of adjacent bins described by its content-weighted mean bin
// index and standard deviation; the boundaries sit half-way between
// neighbouring centres, moved to the nearest occupied bin. Positions are bin
// indices, not values. No state.

#include <cstdint>
#include <vector>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

struct TMeanStddev {
    double Mean = 0.0;    // content-weighted mean bin index
    double Stddev = 0.0;  // content-weighted population deviation in bins
    int32_t n1 = 0;       // first bin
    // End of the cluster: the first bin of the next cluster (the last bin for
    // the last cluster); after refinement the last bin, included.
    int32_t n2 = 0;
    double v1 = 0.0;  // for the caller
    double v2 = 0.0;
};
using TMeanStddevVector = std::vector<TMeanStddev>;

// At most k clusters of the bins 1 .. length(Y) - 2, in increasing bin order;
// fewer when fewer inner bins are occupied. With RefineResult, overlapping
// neighbours are merged and every cluster gets the inclusive range of its
// mean -/+ three deviations, without overlaps. Raises EArgumentException
// "Invalid k or histogram size." (k <= 0 or fewer inner bins than k),
// "Histogram has zero total weight." and "Histogram has no non-zero bins.", in
// that order, before computing anything.
TMeanStddevVector HistogramKMeans(const TDoubleVector& Y, int32_t k, bool RefineResult);

}  // namespace zentrel
