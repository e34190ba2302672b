#pragma once
// The order of a shape's numbers in a model file. The converter's first
// generation (2018) lists every shape as three numbers, depth first:
// [depth, height, width], and stores tensor values in C order over that
// listing, so depth changes slowest. The stored test case of such a file
// shows it: a Dense layer of n inputs on an input stored as [n, 1, 1]
// reproduces the stored outputs. Those files are known by what they hold
// together: the window-offset flags, no weight hash and input shapes of
// exactly three numbers. The later files with the flags pad every shape to
// five numbers, and the later three-number shapes, [height, width, depth],
// come without the flags.

#include "inference/engine/Json.h"

#include <vector>

namespace zentrel::dravik {

enum class ShapeOrder { DepthLast, DepthFirst };

ShapeOrder ShapeOrderOf(const Json& file);

// The sizes of a shape as the file lists them, reordered depth last. Throws
// when a depth-first shape has not three numbers.
std::vector<long long> DepthLastSizes(const std::vector<long long>& sizes, ShapeOrder order);

// The values of a stored tensor of the listed sizes, depth changing fastest.
std::vector<float> DepthFastestValues(std::vector<float> values, const std::vector<long long>& sizes,
                                      ShapeOrder order);

}  // namespace zentrel::dravik
