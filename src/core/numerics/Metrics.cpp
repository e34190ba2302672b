/*
 * Computes distances between vectors and the signed distance of a point from a line.
 * SelectedDistance reads the process-wide selector and hands both vectors to one of five formulas.
 * The cumulative formulas compare running sums, so the order of the elements matters to them; the
 * Kolmogorov and entropy forms first normalise both vectors by their sums.
 */
#include "core/numerics/Metrics.h"

#include "core/numerics/NumericTools.h"
#include "platform/numerics/Matrices.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

std::atomic<uint8_t> DistanceSelector{0};

namespace {

// Adds up the gaps between the two running sums, so a difference counts again at each index until
// it is balanced. {1, 0, 0} against {0, 0, 1} has gaps 1, 1, 0 and gives 2.
template <typename T>
T CumulativeSum(const std::vector<T>& v1, const std::vector<T>& v2, const char* routine) {
    const size_t n = CoveredLength(v1, v2, routine);
    T ca = 0, cb = 0, total = 0;
    for (size_t i = 0; i < n; ++i) {
        ca += v1[i];
        cb += v2[i];
        total += std::fabs(ca - cb);
    }
    return total;
}

// The tolerance is relative above 1 and absolute below: 1000 and 1000.05 are equal within 0.1,
// while 0 and 0.001 differ by more than 0.0001.
bool NearlyEqual(double a, double b) {
    return std::fabs(a - b) <= std::max(1e-4 * std::min(std::fabs(a), std::fabs(b)), 1e-4);
}

}  // namespace

double SelectedDistance(const TDoubleVector& v1, const TDoubleVector& v2) {
    // Relaxed order is enough because the selector is a lone value that announces no other data.
    switch (DistanceSelector.load(std::memory_order_relaxed)) {
        case 1: return RelativeEuclideanDistance(v1, v2);
        case 2: return CumulativeL1Distance(v1, v2);
        case 3: return KolmogorovDistance(v1, v2);
        case 4: return RelativeEntropyDistance(v1, v2);
        default: return EuclideanDistance(v1, v2);
    }
}

double EuclideanDistance(const TDoubleVector& v1, const TDoubleVector& v2) {
    const size_t n = CoveredLength(v1, v2, "EuclideanDistance");
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += (v1[i] - v2[i]) * (v1[i] - v2[i]);
    return std::sqrt(sum);
}

double RelativeEuclideanDistance(const TDoubleVector& v1, const TDoubleVector& v2) {
    const double d = EuclideanDistance(v1, v2);
    // Identical vectors stop here, which keeps two zero vectors from dividing 0 by 0; a NaN
    // distance is also returned as it is.
    if (!(d > 0.0)) return d;
    double sum = 0.0;
    // EuclideanDistance has already raised if v2 is shorter than v1, so indexing v2 by the size of
    // v1 stays in range.
    for (size_t i = 0; i < v1.size(); ++i) sum += (v1[i] + v2[i]) * (v1[i] + v2[i]);
    return d / std::sqrt(sum);  // +infinity for exact opposites
}

double CumulativeDistance(const TDoubleVector& v1, const TDoubleVector& v2) {
    return CumulativeSum(v1, v2, "CumulativeDistance");
}

float CumulativeDistanceS(const TSingleVector& v1, const TSingleVector& v2) {
    return CumulativeSum(v1, v2, "CumulativeDistanceS");
}

double CumulativeL1Distance(const TDoubleVector& v1, const TDoubleVector& v2) {
    if (v1.empty()) return 0.0;
    TDoubleVector a = v1;
    TDoubleVector b = v2;
    NormalizeL1(a);
    NormalizeL1(b);
    return CumulativeDistance(a, b);
}

void NormalizeL1(TDoubleVector& v) {
    double sum = 0.0;
    for (double x : v) sum += std::fabs(x);
    if (sum == 0.0) return;
    for (double& x : v) x /= sum;
}

// Keeps the widest gap instead of the sum: {1, 0, 0} against {0, 0, 1} gives 1 where
// CumulativeDistance gives 2.
double MaxCumulativeDistance(const TDoubleVector& v1, const TDoubleVector& v2) {
    const size_t n = std::min(v1.size(), v2.size());
    double ca = 0.0, cb = 0.0, largest = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ca += v1[i];
        cb += v2[i];
        largest = std::max(largest, std::fabs(ca - cb));
    }
    return largest;
}

double KolmogorovDistance(const TDoubleVector& v1, const TDoubleVector& v2) {
    return MaxCumulativeDistance(NormalizeBySum(v1), NormalizeBySum(v2));
}

double KLDivergence(const TDoubleVector& v1, const TDoubleVector& v2) {
    const size_t n = std::min(v1.size(), v2.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        if (v1[i] > 0.0 && v2[i] > 0.0) sum += v1[i] * std::log2(v1[i] / v2[i]);
    return sum;
}

double RelativeEntropyDistance(const TDoubleVector& v1, const TDoubleVector& v2) {
    return KLDivergence(NormalizeBySum(v1), NormalizeBySum(v2));
}

double SignedLineDistance(const TPointF& A, const TPointF& B, const TPointF& P) {
    const double ax = A.X, ay = A.Y, bx = B.X, by = B.Y, px = P.X, py = P.Y;
    // Coinciding points give no direction, and the division below would be by a length near 0.
    if (NearlyEqual(ax, bx) && NearlyEqual(ay, by)) return std::hypot(px - ax, py - ay);
    const double dx = bx - ax;
    const double dy = by - ay;
    // The cross product over the length of AB: A = (0, 0), B = (0, 2), P = (3, 1) gives 6 / 2 = 3,
    // positive because P is to the right.
    return (dy * px - dx * py + bx * ay - by * ax) / std::sqrt(dy * dy + dx * dx);
}

}  // namespace zentrel
