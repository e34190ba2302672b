#include "inference/engine/PoolingLayers.h"

#include <algorithm>
#include <limits>

namespace zentrel::dravik {

namespace {

// First input position and count of real cells of window o along one axis.
struct Span {
    std::size_t first = 0, count = 0;
};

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
    for (std::size_t y = 0; y < rows.out; ++y) {
        const Span sy = WindowSpan(y, g.ph, g.sy, rows.before, inShape[Height]);
        for (std::size_t x = 0; x < cols.out; ++x, out += c) {
            const Span sx = WindowSpan(x, g.pw, g.sx, cols.before, inShape[Width]);
            std::fill_n(out, c, Max ? -std::numeric_limits<float>::infinity() : 0.0f);
            for (std::size_t iy = sy.first; iy < sy.first + sy.count; ++iy) {
                const float* cell = in + (iy * inShape[Width] + sx.first) * c;
                for (std::size_t ix = 0; ix < sx.count; ++ix, cell += c)
                    for (std::size_t z = 0; z < c; ++z)
                        out[z] = Max ? std::max(out[z], cell[z]) : out[z] + cell[z];
            }
            if (!Max)
                for (std::size_t z = 0; z < c; ++z)
                    out[z] /= static_cast<float>(sy.count * sx.count);
        }
    }
}

}  // namespace

Tensor Pooling2DLayer::Transform(const Tensor& input) const {
    const Shape& in = input.shape;
    const AxisWindow rows = PlaceWindow(in[Height], FGeometry.ph, FGeometry.sy, 1, FGeometry.padding);
    const AxisWindow cols = PlaceWindow(in[Width], FGeometry.pw, FGeometry.sx, 1, FGeometry.padding);
    Shape shape = in;
    shape[Height] = rows.out;
    shape[Width] = cols.out;
    Tensor output = Tensor::Uninitialized(shape);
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

Tensor GlobalPoolingLayer::Transform(const Tensor& input) const {
    const std::size_t c = input.shape[Depth];
    Shape shape;
    shape[Depth] = c;
    shape.rank = FKeepDims ? input.shape.rank : 1;
    const bool isMax = FKind == PoolKind::Max;
    Tensor output(shape);
    std::fill(output.values.begin(), output.values.end(),
              isMax ? -std::numeric_limits<float>::infinity() : 0.0f);
    for (std::size_t i = 0; i < input.values.size(); ++i) {
        float& target = output.values[i % c];
        target = isMax ? std::max(target, input.values[i]) : target + input.values[i];
    }
    if (!isMax)
        for (float& v : output.values)
            v /= static_cast<float>(input.values.size() / c);
    return output;
}

}  // namespace zentrel::dravik
