/*
 * Tells from a model file's contents in which order it lists shapes, and brings sizes and tensor
 * values into the engine's depth-last order. The order found by ShapeOrderOf is passed to the
 * other two functions, which return their input unchanged for DepthLast.
 */
#include "inference/engine/ShapeOrder.h"

#include "inference/engine/OffsetFlags.h"
#include "inference/engine/Tensor.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace zentrel::dravik {

ShapeOrder ShapeOrderOf(const Json& file) {
    if (!HasOffsetFlags(file) || OptionalMember(file, "hash"))
        return ShapeOrder::DepthLast;
    const Json* inputs = OptionalMember(file, "input_shapes");
    if (!inputs || !inputs->is_array() || inputs->empty())
        return ShapeOrder::DepthLast;
    // One shape of another form is enough to make the whole file depth last.
    for (const Json& shape : *inputs)
        if (!shape.is_array() || shape.size() != 3)
            return ShapeOrder::DepthLast;
    return ShapeOrder::DepthFirst;
}

std::vector<long long> DepthLastSizes(const std::vector<long long>& sizes, ShapeOrder order) {
    if (order == ShapeOrder::DepthLast)
        return sizes;
    if (sizes.size() != 3)
        throw std::runtime_error("a shape of this model file must have three numbers, not " +
                                 std::to_string(sizes.size()));
    // [3, 28, 32] becomes [28, 32, 3].
    return {sizes[1], sizes[2], sizes[0]};
}

std::vector<float> DepthFastestValues(std::vector<float> values, const std::vector<long long>& sizes,
                                      ShapeOrder order) {
    if (order == ShapeOrder::DepthLast)
        return values;
    // Open or zero sizes are refused here, which also keeps the division by `depth` below from
    // dividing by zero.
    for (const long long size : DepthLastSizes(sizes, order))
        if (size < 1)
            throw std::runtime_error("a stored tensor must have a fixed shape");
    // Volume() refuses sizes whose product does not fit.
    if (values.size() != ShapeFromSizes(sizes).Volume())
        return values;  // the tensor's own size check reports it
    const auto depth = static_cast<std::size_t>(sizes[0]);
    const std::size_t area = values.size() / depth;
    std::vector<float> reordered(values.size());
    // With depth 2 and area 3, the values 0 1 2 3 4 5 become 0 3 1 4 2 5.
    for (std::size_t z = 0; z < depth; ++z)
        for (std::size_t i = 0; i < area; ++i)
            reordered[i * depth + z] = values[z * area + i];
    return reordered;
}

}  // namespace zentrel::dravik
