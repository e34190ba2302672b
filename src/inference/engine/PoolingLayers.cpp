/*
 * Reduces windows, or whole tensors, to their largest or mean value per depth channel.
 * Pooling2DLayer places the windows along height and width with PlaceWindow, then hands the images
 * one by one to PoolImage, which clips each window to the real cells through WindowSpan.
 * GlobalPoolingLayer needs no windows and goes through the values in a single pass. Both rely on
 * depth being the fastest-running axis.
 */
#include "inference/engine/PoolingLayers.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zentrel::dravik {

namespace {

// First input position and count of real cells of window o along one axis.
struct Span {
    std::size_t first = 0, count = 0;
};

// The window starts at o * s in padded coordinates, and subtracting the padding gives input
// positions. With n = 5, k = 3, s = 2 and before = 1, window 0 covers cells 0 and 1, window 1
// covers 1 to 3 and window 2 covers 3 and 4. The comparisons come before the subtractions because
// the values are unsigned and would wrap below zero.
Span WindowSpan(std::size_t o, std::size_t k, std::size_t s, std::size_t before, std::size_t n) {
    const std::size_t start = o * s;
    const std::size_t first = start < before ? 0 : start - before;
    const std::size_t end = std::min(n, start + k > before ? start + k - before : 0);
    return {first, end > first ? end - first : 0};
}

// Pools one image; Max keeps the largest real cell, otherwise the mean of
// the real cells.
template <bool Max>
void PoolImage(const float* in, const Shape& inShape, const PoolGeometry& g, const AxisWindow& rows,
               const AxisWindow& cols, float* out) {
    const std::size_t c = inShape[Depth];
    // Stays empty for Max, so the refill per window costs nothing there and the sums must not be
    // indexed.
    std::vector<double> sums(Max ? 0 : c);  // window sums of an average
    for (std::size_t y = 0; y < rows.out; ++y) {
        const Span sy = WindowSpan(y, g.ph, g.sy, rows.before, inShape[Height]);
        for (std::size_t x = 0; x < cols.out; ++x, out += c) {
            const Span sx = WindowSpan(x, g.pw, g.sx, cols.before, inShape[Width]);
            // Starting from minus infinity lets any real cell win, negative ones included. An
            // average overwrites it below.
            std::fill_n(out, c, -std::numeric_limits<float>::infinity());
            std::fill(sums.begin(), sums.end(), 0.0);
            for (std::size_t iy = sy.first; iy < sy.first + sy.count; ++iy) {
                // First real cell of the window in this row; the step of c moves on by one column.
                const float* cell = in + (iy * inShape[Width] + sx.first) * c;
                for (std::size_t ix = 0; ix < sx.count; ++ix, cell += c)
                    for (std::size_t z = 0; z < c; ++z) {
                        if (Max)
                            out[z] = std::max(out[z], cell[z]);
                        else
                            sums[z] += cell[z];
                    }
            }
            if (!Max)
                for (std::size_t z = 0; z < c; ++z)
                    out[z] = static_cast<float>(sums[z] / static_cast<double>(sy.count * sx.count));
        }
    }
}

}  // namespace

// Must place the windows with the same arguments as Transform, which sizes its buffer by this
// shape but steps through it by rows.out and cols.out.
Shape Pooling2DLayer::OutputShape(const Shape& in) const {
    Shape shape = in;
    shape[Height] = PlaceWindow(in[Height], FGeometry.ph, FGeometry.sy, 1, FGeometry.padding).out;
    shape[Width] = PlaceWindow(in[Width], FGeometry.pw, FGeometry.sx, 1, FGeometry.padding).out;
    return shape;
}

Tensor Pooling2DLayer::Transform(const Tensor& input) const {
    const Shape& in = input.shape;
    const AxisWindow rows = PlaceWindow(in[Height], FGeometry.ph, FGeometry.sy, 1, FGeometry.padding);
    const AxisWindow cols = PlaceWindow(in[Width], FGeometry.pw, FGeometry.sx, 1, FGeometry.padding);
    Tensor output = Tensor::Uninitialized(OutputShape(in));
    const std::size_t inPlane = in[Height] * in[Width] * in[Depth];
    const std::size_t outPlane = rows.out * cols.out * in[Depth];
    for (std::size_t image = 0; image < input.Images(); ++image) {
        const float* source = input.values.data() + image * inPlane;
        float* target = output.values.data() + image * outPlane;
        if (FKind == PoolKind::Max)
            PoolImage<true>(source, in, FGeometry, rows, cols, target);
        else
            PoolImage<false>(source, in, FGeometry, rows, cols, target);
    }
    return output;
}

Pooling2DLayer::Pooling2DLayer(std::string name, PoolKind kind, PoolGeometry g)
    : UnaryLayer(std::move(name)), FKind(kind), FGeometry(g) {}

GlobalPoolingLayer::GlobalPoolingLayer(std::string name, PoolKind kind, bool keepDims)
    : UnaryLayer(std::move(name)), FKind(kind), FKeepDims(keepDims) {}

// Sets depth alone and leaves the other slots at their defaults; keepDims affects the rank, not
// the number of values.
Shape GlobalPoolingLayer::OutputShape(const Shape& input) const {
    Shape shape;
    shape[Depth] = input[Depth];
    shape.rank = FKeepDims ? input.rank : 1;
    return shape;
}

Tensor GlobalPoolingLayer::Transform(const Tensor& input) const {
    const std::size_t c = input.shape[Depth];
    Tensor output = Tensor::Uninitialized(OutputShape(input.shape));
    // Without channels there is nothing to reduce, and the division by c below would fail.
    if (c == 0)
        return output;
    const std::size_t cells = input.values.size() / c;
    if (FKind == PoolKind::Max) {
        std::fill(output.values.begin(), output.values.end(), -std::numeric_limits<float>::infinity());
        // The remainder is the channel: with c = 3, value 7 belongs to channel 1.
        for (std::size_t i = 0; i < input.values.size(); ++i)
            output.values[i % c] = std::max(output.values[i % c], input.values[i]);
        return output;
    }
    // Sums in double: in float, adding the millionth value of a large image
    // loses most of its digits.
    std::vector<double> sums(c, 0.0);
    for (std::size_t i = 0; i < input.values.size(); ++i)
        sums[i % c] += input.values[i];
    for (std::size_t z = 0; z < c; ++z)
        output.values[z] = static_cast<float>(sums[z] / static_cast<double>(cells));
    return output;
}

}  // namespace zentrel::dravik
