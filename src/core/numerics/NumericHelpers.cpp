/*
 * Stateless routines for angles, distances, line fitting, small arrays and polygon tests; only the
 * random shuffle reaches outside its arguments, through WithRandomGenerator. The angle functions
 * reduce through FloatMod, LinearFitIndexed supplies the x values for LinearFit, and
 * RandomPermutation shuffles what IntRange builds. Degenerate input is answered with a fallback
 * value or an empty result.
 */
#include "core/numerics/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "platform/Random.h"

namespace zentrel {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

}  // namespace

// The floor makes the result take the sign of y, unlike std::fmod: FloatMod(-1, 2 pi) is about
// 5.28, not -1. AddAngles relies on this for negative sums.
double FloatMod(double x, double y) {
    if (y == 0.0) return 0.0;
    return x - std::floor(x / y) * y;
}

// A difference over half a turn is replaced by the shorter way round: 0.1 and 6.2 differ by 6.1,
// which gives 2 pi - 6.1, about 0.18.
double AngleDistance(double a, double b) {
    double d = std::abs(a - b);
    if (d > kTwoPi) d = FloatMod(d, kTwoPi);
    return d > std::numbers::pi ? kTwoPi - d : d;
}

double AddAngles(double a, double b) { return FloatMod(a + b, kTwoPi); }

double PointLineDistance(double x, double y, double x1, double y1, double x2, double y2) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    if (length == 0.0) return std::hypot(x - x1, y - y1);
    // The numerator is twice the area of the triangle formed by the three points; dividing by the
    // base leaves its height.
    return std::abs(-(y2 - y1) * x + (x2 - x1) * y + x1 * y2 - x2 * y1) / length;
}

void LinearFit(const TDoubleVector& x, const TDoubleVector& y, double& intercept, double& slope) {
    const size_t n = std::min(x.size(), y.size());
    intercept = 0.0;
    slope = 0.0;
    if (n == 0) return;
    const double meanX = std::accumulate(x.begin(), x.begin() + n, 0.0) / n;
    const double meanY = std::accumulate(y.begin(), y.begin() + n, 0.0) / n;
    double sxx = 0.0;
    double sxy = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (x[i] - meanX) * (x[i] - meanX);
        sxy += (x[i] - meanX) * (y[i] - meanY);
    }
    slope = sxx == 0.0 ? 0.0 : sxy / sxx;
    intercept = meanY - slope * meanX;
}

void LinearFitIndexed(const TDoubleVector& y, double& intercept, double& slope) {
    TDoubleVector x(y.size());
    std::iota(x.begin(), x.end(), 0.0);
    LinearFit(x, y, intercept, slope);
}

double DotProduct(const TDoubleVector& a, const TDoubleVector& b) {
    const size_t n = std::min(a.size(), b.size());
    return std::inner_product(a.begin(), a.begin() + n, b.begin(), 0.0);
}

float FloatMax(float a, double b) { return b >= a ? static_cast<float>(b) : a; }

TDoubleMatrix WordBufferToMatrix(std::span<const uint16_t> buffer, int width, int height) {
    if (width <= 0 || height <= 0 || buffer.size() < size_t(width) * size_t(height)) return {};
    TDoubleMatrix matrix(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        auto line = buffer.subspan(static_cast<size_t>(row) * width, static_cast<size_t>(width));
        matrix[row].assign(line.begin(), line.end());
    }
    return matrix;
}

int32_t BinSumInPlace(TSingleVector& values, int n) {
    const int32_t length = static_cast<int32_t>(values.size());
    if (n <= 1) return length;
    // Groups are written into the array they are read from, so the sums need a copy. With n = 2,
    // {1, 2, 3, 4, 5} becomes {3, 7, 5, 0, 0}.
    const TSingleVector before = values;
    std::fill(values.begin(), values.end(), 0.0f);
    for (int32_t i = 0; i < length; ++i) values[i / n] += before[i];
    return length;
}

bool PointInPolygon(const TPoint& point, std::span<const TPoint> polygon) {
    bool inside = false;
    const size_t count = polygon.size();
    // j trails i and starts at the last vertex, so the closing edge is tested first. For an empty
    // polygon count - 1 wraps, but the loop never runs.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const TPoint& pi = polygon[i];
        const TPoint& pj = polygon[j];
        if (pi == point) return true;
        // Each edge includes its lower Y and excludes its upper one, so a vertex shared by two
        // edges is not counted twice. Horizontal edges never match, which keeps the division below
        // from having a zero divisor.
        if ((pi.Y <= point.Y && point.Y < pj.Y) || (pj.Y <= point.Y && point.Y < pi.Y)) {
            const int64_t product = (int64_t(pj.X) - pi.X) * (int64_t(point.Y) - pi.Y);
            const double xc = double(product) / (double(pj.Y) - pi.Y) + pi.X;
            if (xc > point.X) inside = !inside;
        }
    }
    return inside;
}

QRect CenteredRect(const QRect& rect, const QRect& bounds) {
    QRect centred = rect;
    centred.moveTo(bounds.left() + (bounds.width() - rect.width()) / 2,
                   bounds.top() + (bounds.height() - rect.height()) / 2);
    return centred;
}

TIntVector RandomPermutation(int n) {
    TIntVector permutation = IntRange(0, n - 1);
    WithRandomGenerator([&](std::mt19937& generator) {
        std::shuffle(permutation.begin(), permutation.end(), generator);
        return 0;
    });
    return permutation;
}

TIntVector FilledIntArray(int n, int32_t value) {
    return TIntVector(static_cast<size_t>(std::max(n, 0)), value);
}

TIntVector IntRange(int32_t from, int32_t to) {
    if (to < from) return {};
    // Counted in 64 bits, as the span of two 32-bit bounds can exceed 32 bits.
    TIntVector range(static_cast<size_t>(int64_t(to) - from + 1));
    std::iota(range.begin(), range.end(), from);
    return range;
}

TBoolVector FilledBoolArray(int n, bool value) {
    return TBoolVector(static_cast<size_t>(std::max(n, 0)), value);
}

}  // namespace zentrel
