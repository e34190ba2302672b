/*
 * Averages arrays, builds plate masks, sorts doubles and fits quadratic maps by least squares. The
 * vector overloads check their bounds and then call the pointer versions, which use the given
 * range as it is. The fit sums normal equations over the points, then solves them once for u and
 * once for v.
 */
#include "imaging/filters/ImageHelpers.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <utility>

namespace zentrel {

double ArrayMean(const double* A, int Ubound) {
    if (Ubound < 0) return 0.0;
    double sum = 0.0;
    for (int i = 0; i <= Ubound; ++i) sum += A[i];
    return sum / (Ubound + 1);
}

// An empty vector turns the bound into -1, which yields 0.
double ArrayMean(const TDoubleVector& A, int Ubound) {
    return ArrayMean(A.data(), std::min(Ubound, static_cast<int>(A.size()) - 1));
}

TByteMatrix DiskMask(int W, int H, int R) {
    TByteMatrix mask(std::max(H, 0), TByteVector(std::max(W, 0), 0));
    const int cx = (W - 1) / 2;
    const int cy = (H - 1) / 2;
    // Squares are taken in 64 bits, so a large radius or offset does not overflow int.
    const int64_t r2 = static_cast<int64_t>(R) * R;
    for (int i = 0; i < H; ++i) {
        for (int j = 0; j < W; ++j) {
            const int64_t dx = j - cx;
            const int64_t dy = i - cy;
            mask[i][j] = dx * dx + dy * dy > r2 ? 0 : 255;
        }
    }
    return mask;
}

TByteMatrix MakeMask(bool Round, int Width, int Height) {
    // With Width 4 and Height 9 the radius is 1 and the centre column 1, so column 3 stays
    // outside.
    if (Round) return DiskMask(Width, Height, (std::min(Width, Height) - 1) / 2);
    return TByteMatrix(std::max(Height, 0), TByteVector(std::max(Width, 0), 255));
}

// Partitions around the middle value, recurses into the left part and loops on the right. Both
// scans stop at values equal to the pivot, which keeps them inside lo..hi.
void QuickSortDoubles(double* A, int lo, int hi) {
    while (lo < hi) {
        int i = lo;
        int j = hi;
        const double pivot = A[lo + (hi - lo) / 2];
        do {
            while (A[i] < pivot) ++i;
            while (pivot < A[j]) --j;
            if (i <= j) {
                std::swap(A[i], A[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j) QuickSortDoubles(A, lo, j);
        lo = i;
    }
}

void QuickSortDoubles(TDoubleVector& A, int lo, int hi) {
    // A range outside the vector leaves it unsorted instead of being clamped.
    if (lo < 0 || hi >= static_cast<int>(A.size())) return;
    QuickSortDoubles(A.data(), lo, hi);
}

namespace {

using Matrix6 = Eigen::Matrix<double, 6, 6>;
using Vector6 = Eigen::Matrix<double, 6, 1>;

// Solves A·x = b with full pivoting; false when A is singular. The system is
// first scaled to a unit diagonal, so that the singularity test does not
// depend on the units of the points: a repeated point or points on one line
// leave a scaled pivot at rounding-error size whatever their coordinates.
bool SolveFullPivot(const Matrix6& A, const Vector6& b, Vector6& x) {
    const Vector6 diagonal = A.diagonal();
    // A zero diagonal entry, as when x is 0 at every point, would make its scale infinite.
    if (!(diagonal.minCoeff() > 0.0) || !diagonal.allFinite()) return false;
    const Vector6 s = diagonal.cwiseSqrt().cwiseInverse();
    const Eigen::FullPivLU<Matrix6> lu(s.asDiagonal() * A * s.asDiagonal());
    if (!lu.isInvertible()) return false;
    // The scaled system solves for x divided by s, so the result is multiplied by s again.
    x = s.cwiseProduct(lu.solve(s.cwiseProduct(b)));
    return true;
}

// Magnitudes up to 1e-12 become exactly 0, as does NaN, which fails the comparison.
void StoreCleared(const Vector6& c, double* out) {
    for (int k = 0; k < 6; ++k) out[k] = std::abs(c[k]) > 1e-12 ? c[k] : 0.0;
}

}  // namespace

bool FitQuadraticMap(const TDoubleVector& X, const TDoubleVector& Y, const TDoubleVector& U,
                     const TDoubleVector& V, TQuadraticMapCoeffs& Coeffs) {
    Coeffs.fill(0.0);
    // Points beyond the shortest vector are ignored.
    const size_t n = std::min({X.size(), Y.size(), U.size(), V.size()});
    Matrix6 A = Matrix6::Zero();
    Vector6 bu = Vector6::Zero();
    Vector6 bv = Vector6::Zero();
    for (size_t p = 0; p < n; ++p) {
        const double x = X[p];
        const double y = Y[p];
        Vector6 t;
        t << x * x, y * y, x * y, x, y, 1.0;
        A.triangularView<Eigen::Upper>() += t * t.transpose();
        bu += U[p] * t;
        bv += V[p] * t;
    }
    // Only the upper triangle was summed; the solver reads the whole matrix.
    A.triangularView<Eigen::StrictlyLower>() = A.transpose();
    Vector6 c;
    // Fewer than six points always end here, with all coefficients 0.
    if (!SolveFullPivot(A, bu, c)) return false;
    StoreCleared(c, Coeffs.data());
    Vector6 d;
    if (!SolveFullPivot(A, bv, d)) return false;
    StoreCleared(d, Coeffs.data() + 6);
    return true;
}

}  // namespace zentrel
