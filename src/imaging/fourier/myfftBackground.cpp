// The smooth background of a 16-bit frame: binning, a direct Gaussian blur
// and the bilinear enlargement back to the frame's size.

#include "imaging/fourier/myfft.h"

#include "platform/Rounding.h"
#include "platform/numerics/Matrices.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// The means of the n x n blocks of the frame (the pixels for n = 1).
TDoubleMatrix BinFrame(const uint16_t* p, int32_t Width, int32_t Height, int32_t n) {
    const int32_t rows = Height / n, cols = Width / n;
    TDoubleMatrix m(rows, TDoubleVector(cols, 0.0));
    for (int32_t y = 0; y < rows * n; ++y) {
        const uint16_t* line = p + static_cast<size_t>(y) * Width;
        TDoubleVector& row = m[y / n];
        for (int32_t x = 0; x < cols * n; ++x) row[x / n] += line[x];
    }
    const double area = double(n) * n;
    for (TDoubleVector& row : m)
        for (double& v : row) v /= area;
    return m;
}

// Every row replaced by its weighted means over ±r positions cut to the row,
// weights[d] for a distance d, divided by the sum of the weights used.
void BlurRows(TDoubleMatrix& m, const TDoubleVector& weights) {
    const int64_t r = static_cast<int64_t>(weights.size()) - 1;
    TDoubleVector out;
    for (TDoubleVector& row : m) {
        const int64_t n = static_cast<int64_t>(row.size());
        out.assign(row.size(), 0.0);
        for (int64_t x = 0; x < n; ++x) {
            double sum = 0.0, used = 0.0;
            for (int64_t k = std::max<int64_t>(0, x - r); k <= std::min(n - 1, x + r); ++k) {
                const double w = weights[static_cast<size_t>(std::abs(k - x))];
                sum += w * row[k];
                used += w;
            }
            out[x] = sum / used;
        }
        row.swap(out);
    }
}

// The Gaussian blur of the rows and then of the columns; nothing for a sigma
// that is not a positive finite number.
void Blur(TDoubleMatrix& m, double sigma) {
    if (m.empty() || !(sigma > 0.0) || !std::isfinite(sigma)) return;
    const double extent = static_cast<double>(std::max(m.size(), m[0].size()));
    const auto r = static_cast<size_t>(std::min(std::max(1.0, std::ceil(3.0 * sigma)), extent));
    TDoubleVector weights(r + 1);
    for (size_t d = 0; d <= r; ++d) weights[d] = std::exp(-std::pow(d / sigma, 2) / 2.0);
    BlurRows(m, weights);
    m = TransposeDoubleMatrix(m);
    BlurRows(m, weights);
    m = TransposeDoubleMatrix(m);
}

// Where output position v (0 .. size - 1) falls among the binned cells:
// the lower cell, clamped so that it has a right neighbour, and the fraction
// towards that neighbour (beyond 0..1 at the borders, which extrapolates).
struct TSpan {
    int32_t Cell;
    double Fraction;
};

std::vector<TSpan> Spans(int32_t size, int32_t n, int32_t cells) {
    std::vector<TSpan> spans(size);
    for (int32_t v = 0; v < size; ++v) {
        const double e = (v + 0.5) / n - 0.5;
        const int32_t cell = std::clamp(static_cast<int32_t>(std::floor(e)), 0, cells - 2);
        spans[v] = {cell, e - cell};
    }
    return spans;
}

// Calls Pixel(index, background value) for every pixel of the frame.
template <typename F>
void ForEachBackgroundValue(const TDoubleMatrix& m, int32_t Width, int32_t Height, int32_t n,
                            F Pixel) {
    if (n == 1) {
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x) Pixel(static_cast<size_t>(y) * Width + x, m[y][x]);
        return;
    }
    const std::vector<TSpan> xs = Spans(Width, n, static_cast<int32_t>(m[0].size()));
    const std::vector<TSpan> ys = Spans(Height, n, static_cast<int32_t>(m.size()));
    for (int32_t y = 0; y < Height; ++y) {
        const TDoubleVector& top = m[ys[y].Cell];
        const TDoubleVector& bottom = m[ys[y].Cell + 1];
        const double fy = ys[y].Fraction;
        for (int32_t x = 0; x < Width; ++x) {
            const int32_t x0 = xs[x].Cell;
            const double fx = xs[x].Fraction;
            const double value = (1 - fy) * ((1 - fx) * top[x0] + fx * top[x0 + 1]) +
                                 fy * ((1 - fx) * bottom[x0] + fx * bottom[x0 + 1]);
            Pixel(static_cast<size_t>(y) * Width + x, value);
        }
    }
}

}  // namespace

int32_t ChooseBinFactor(int32_t Width, int32_t Height, double Sigma) {
    for (int32_t n = 8; n >= 2; --n)
        if (Sigma / n >= 3.0 && Width % n == 0 && Height % n == 0 &&
            std::min(Width, Height) >= 2 * n)
            return n;
    return 1;
}

void SmoothBackground16(uint16_t* p, int32_t Width, int32_t Height, double Sigma) {
    if (!p || Width <= 0 || Height <= 0) return;
    const int32_t n = ChooseBinFactor(Width, Height, Sigma);
    TDoubleMatrix m = BinFrame(p, Width, Height, n);
    Blur(m, Sigma / n);
    double mx = 0.0;
    ForEachBackgroundValue(m, Width, Height, n, [&](size_t, double v) { mx = std::max(mx, v); });
    if (mx == 0.0) return;
    const double scale = 65535.0 / mx;
    ForEachBackgroundValue(m, Width, Height, n, [&](size_t k, double v) {
        p[k] = static_cast<uint16_t>(std::min<int64_t>(Round(std::max(v, 0.0) * scale), 65535));
    });
}

}  // namespace zentrel
