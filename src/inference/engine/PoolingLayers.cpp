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

}  // namespace

Pooling2DLayer::Pooling2DLayer(std::string name, PoolKind kind, PoolGeometry g)
    : UnaryLayer(std::move(name)), FKind(kind), FGeometry(g) {}

Tensor Pooling2DLayer::Transform(const Tensor& input) const {
    const PoolGeometry& g = FGeometry;
    const Shape& in = input.shape;
    const AxisWindow rows = PlaceWindow(in[Height], g.ph, g.sy, 1, g.padding);
    const AxisWindow cols = PlaceWindow(in[Width], g.pw, g.sx, 1, g.padding);
    Shape shape = in;
    shape[Height] = rows.out;
    shape[Width] = cols.out;
    Tensor output = Tensor::Uninitialized(shape);
    const std::size_t c = in[Depth];
    const bool isMax = FKind == PoolKind::Max;
    std::vector<float> cell(c);
    for (std::size_t image = 0; image < input.Images(); ++image)
        for (std::size_t y = 0; y < rows.out; ++y) {
            const Span sy = WindowSpan(y, g.ph, g.sy, rows.before, in[Height]);
            for (std::size_t x = 0; x < cols.out; ++x) {
                const Span sx = WindowSpan(x, g.pw, g.sx, cols.before, in[Width]);
                std::fill(cell.begin(), cell.end(),
                          isMax ? -std::numeric_limits<float>::infinity() : 0.0f);
                for (std::size_t iy = sy.first; iy < sy.first + sy.count; ++iy)
                    for (std::size_t ix = sx.first; ix < sx.first + sx.count; ++ix) {
                        const float* source = input.values.data() + input.Index(0, image, iy, ix, 0);
                        for (std::size_t z = 0; z < c; ++z)
                            cell[z] = isMax ? std::max(cell[z], source[z]) : cell[z] + source[z];
                    }
                const float divisor = isMax ? 1.0f : static_cast<float>(sy.count * sx.count);
                float* target = output.values.data() + output.Index(0, image, y, x, 0);
                for (std::size_t z = 0; z < c; ++z)
                    target[z] = cell[z] / divisor;
            }
        }
    return output;
}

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
