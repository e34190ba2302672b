/*
 * Finds peaks in, smooths, combines and sorts one-dimensional signals, keeping no state between
 * calls. FindPeaks tests each interior index and has Valley walk outward from a hit in both
 * directions. GaussianSmooth takes its weights from GaussianKernel and pads a copy of the signal
 * through Mirror, so the convolution needs no special case at the ends. MovingAverage shrinks its
 * window there instead.
 */
#include "core/numerics/SignalHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The kernel half-width above which GaussianSmooth refuses to allocate.
constexpr double MaxKernelHalfWidth = 1 << 24;

// Walking from the peak at i by step (-1 or +1), the first index c strictly
// inside the signal whose next value in that direction is higher; the end of
// the signal when there is none.
int32_t Valley(const TDoubleVector& Y, int32_t i, int32_t step) {
    const int32_t last = static_cast<int32_t>(Y.size()) - 1;
    // The bounds keep c + step inside the signal. An equal next value does not stop the walk, so
    // plateaus are crossed: for 0, 5, 2, 2, 4 with i = 1 and step +1, index 2 passes and index 3
    // is returned.
    for (int32_t c = i + step; c >= 1 && c <= last - 1; c += step)
        if (Y[c + step] > Y[c]) return c;
    return step < 0 ? 0 : last;
}

// k reflected into 0 .. n - 1 about the first and the last element, without
// repeating them, as often as needed.
size_t Mirror(int64_t k, int64_t n) {
    if (n == 1) return 0;
    // With n = 4 the period is 6: k = -1 gives 1, k = 4 gives 2 and k = 7 gives 1. A single
    // element would make the period 0, hence the early return.
    const int64_t period = 2 * (n - 1);
    int64_t m = std::abs(k) % period;
    if (m > n - 1) m = period - m;
    return static_cast<size_t>(m);
}

TDoubleVector GaussianKernel(double Sigma, int64_t a) {
    TDoubleVector k(static_cast<size_t>(2 * a + 1));
    double sum = 0.0;
    for (int64_t j = -a; j <= a; ++j) {
        const double r = static_cast<double>(j) / Sigma;
        k[j + a] = std::exp(-r * r / 2.0);
        sum += k[j + a];
    }
    // Dividing by the sum lets a constant signal keep its level although the curve is cut off at
    // -a and a.
    for (double& w : k) w /= sum;
    return k;
}

}  // namespace

TTripletVector FindPeaks(const TDoubleVector& Y) {
    TTripletVector peaks;
    const int32_t n = static_cast<int32_t>(Y.size());
    for (int32_t i = 1; i <= n - 2; ++i) {
        if (!(Y[i] > Y[i - 1] && Y[i] > Y[i + 1])) continue;
        TTriplet t;
        t.n1 = Valley(Y, i, -1);
        t.n2 = i;
        t.n3 = Valley(Y, i, +1);
        peaks.push_back(t);
    }
    return peaks;
}

TDoubleVector MovingAverage(const TDoubleVector& Y, int32_t HalfWidth, int32_t Passes) {
    const int64_t n = static_cast<int64_t>(Y.size());
    const int64_t w = std::max<int64_t>(HalfWidth, 0);
    TDoubleVector in = Y;
    TDoubleVector out(Y.size());
    for (int32_t pass = 0; pass < std::max(Passes, 1); ++pass) {
        for (int64_t i = 0; i < n; ++i) {
            const int64_t lo = std::max<int64_t>(0, i - w);
            const int64_t hi = std::min<int64_t>(n - 1, i + w);
            double sum = 0.0;
            for (int64_t c = lo; c <= hi; ++c) sum += in[c];
            out[i] = sum / static_cast<double>(hi - lo + 1);
        }
        // After the swap in holds the finished pass, which the next pass reads while it overwrites
        // out in full.
        std::swap(in, out);
    }
    return in;
}

void MovingAverageInPlace(TDoubleVector& Y, int32_t HalfWidth) {
    Y = MovingAverage(Y, HalfWidth, 1);
}

TDoubleVector GaussianSmooth(const TDoubleVector& Y, double Sigma) {
    if (Y.empty() || !(Sigma > 0.0) || !std::isfinite(Sigma)) return Y;
    const double halfWidth = std::nearbyint(5.0 * Sigma);
    // Tested while still a double, because casting a value beyond the 64-bit range is undefined.
    if (halfWidth > MaxKernelHalfWidth)
        throw Exception(QStringLiteral("GaussianSmooth: sigma %1 is too large").arg(Sigma));
    const int64_t a = static_cast<int64_t>(halfWidth);
    const int64_t n = static_cast<int64_t>(Y.size());
    const TDoubleVector k = GaussianKernel(Sigma, a);
    TDoubleVector P(static_cast<size_t>(n + 2 * a));
    // P[a + i] is Y[i], so the index a + i + j below runs from 0 to n + 2a - 1.
    for (int64_t p = 0; p < n + 2 * a; ++p) P[p] = Y[Mirror(p - a, n)];
    TDoubleVector out(Y.size());
    for (int64_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int64_t j = -a; j <= a; ++j) sum += k[j + a] * P[a + i + j];
        out[i] = sum;
    }
    return out;
}

TDoubleMatrix OuterProduct(const TDoubleVector& A, const TDoubleVector& B) {
    TDoubleMatrix M(A.size(), TDoubleVector(B.size()));
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < B.size(); ++j) M[i][j] = A[i] * B[j];
    return M;
}

void QuickSortSingles(TSingleVector& A, int32_t Lo, int32_t Hi) {
    if (Hi < Lo) return;
    if (Lo < 0 || static_cast<size_t>(Hi) >= A.size())
        throw Exception(QStringLiteral("QuickSortSingles: range %1..%2 outside %3 elements")
                            .arg(Lo).arg(Hi).arg(A.size()));
    do {
        int32_t i = Lo;
        int32_t j = Hi;
        const float pivot = A[Lo + (Hi - Lo) / 2];
        do {
            while (A[i] < pivot) ++i;
            while (A[j] > pivot) --j;
            // Equal elements are swapped too, so both indices move on and the loop ends even when
            // all values are the same.
            if (i <= j) {
                std::swap(A[i], A[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (Lo < j) QuickSortSingles(A, Lo, j);
        Lo = i;
    } while (Lo < Hi);
}

}  // namespace zentrel
