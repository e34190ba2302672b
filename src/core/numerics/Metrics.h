#pragma once
// Distances between feature vectors, histograms and fingerprints: a vector
// distance chosen process-wide by DistanceSelector behind one function type,
// the plain and cumulative distances it chooses from, a single-precision
// cumulative distance, and the signed distance of a point from a line.
//
// Vectors are compared element by element from index 0. Where the first
// vector sets the number of elements, a shorter second vector raises
// Exception instead of being read past its end.

#include "platform/numerics/MatrixTypes.h"
#include "platform/PointTypes.h"

#include <atomic>
#include <cstdint>

namespace zentrel {

using TDistanceFunction = double (*)(const TDoubleVector& v1, const TDoubleVector& v2);

// Chooses the formula of SelectedDistance: 0 EuclideanDistance,
// 1 RelativeEuclideanDistance, 2 CumulativeL1Distance, 3 KolmogorovDistance,
// 4 RelativeEntropyDistance, any other value EuclideanDistance. Starts at 0;
// read on every call without a lock.
extern std::atomic<uint8_t> DistanceSelector;

double SelectedDistance(const TDoubleVector& v1, const TDoubleVector& v2);

// Square root of the sum of (a[i] - b[i])^2.
double EuclideanDistance(const TDoubleVector& v1, const TDoubleVector& v2);

// EuclideanDistance divided by the square root of the sum of (a[i] + b[i])^2
// when it is above 0. Exact opposites (b = -a, a not zero) give +infinity.
double RelativeEuclideanDistance(const TDoubleVector& v1, const TDoubleVector& v2);

// Sum of abs(Ca[i] - Cb[i]) of the running sums (each including element i).
double CumulativeDistance(const TDoubleVector& v1, const TDoubleVector& v2);

// The same with running sums, differences and total kept in singles.
float CumulativeDistanceS(const TSingleVector& v1, const TSingleVector& v2);

// CumulativeDistance of copies each made to sum to 1 in absolute value; 0
// when the first vector is empty.
double CumulativeL1Distance(const TDoubleVector& v1, const TDoubleVector& v2);

// Divides every element by the sum of the absolute values; leaves v
// unchanged when that sum is 0.
void NormalizeL1(TDoubleVector& v);

// The largest abs(Ca[i] - Cb[i]) over the shorter length, starting from 0.
double MaxCumulativeDistance(const TDoubleVector& v1, const TDoubleVector& v2);

// MaxCumulativeDistance of both vectors divided by the absolute value of their sums.
double KolmogorovDistance(const TDoubleVector& v1, const TDoubleVector& v2);

// Sum of a[i] * log2(a[i] / b[i]) over the shorter length where both are above 0.
double KLDivergence(const TDoubleVector& v1, const TDoubleVector& v2);

// KLDivergence of both vectors divided by the absolute value of their sums.
double RelativeEntropyDistance(const TDoubleVector& v1, const TDoubleVector& v2);

// Distance of P from the line through A and B, positive to the right of the
// direction from A to B (Y pointing up); the plain distance from A to P when A
// and B coincide within 1e-4 (relative, at least absolute).
double SignedLineDistance(const TPointF& A, const TPointF& B, const TPointF& P);

}  // namespace zentrel
