/*
 * Maps values or depth vectors without looking at neighbouring positions: a matrix product with
 * bias, a table lookup, and a scale with shift. Constructors derive or check sizes from the weight
 * vectors, so no separate unit count is stored. OutputShape compares an input with those sizes,
 * and the Transforms go through it before indexing weights, except for a single scale and shift
 * pair, which fits any shape.
 */
#include "inference/engine/DenseLayers.h"

#include <Eigen/Core>

#include <algorithm>
#include <stdexcept>

namespace zentrel::dravik {

namespace {
using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
}

// The bias length is the number of units, so a bias is required even if all its values are zero.
DenseLayer::DenseLayer(std::string name, std::vector<float> weights, std::vector<float> bias)
    : UnaryLayer(std::move(name)), FWeights(std::move(weights)), FBias(std::move(bias)) {
    if (FBias.empty() || FWeights.size() % FBias.size() != 0)
        throw std::runtime_error("invalid number of weights in layer " + Name());
}

Shape DenseLayer::OutputShape(const Shape& input) const {
    const std::size_t units = FBias.size();
    // 2048 weights with 16 bias values mean 128 inputs per unit.
    const std::size_t inputs = FWeights.size() / units;
    if (input[Depth] != inputs)
        throw std::runtime_error("layer " + Name() + " expects " + std::to_string(inputs) +
                                 " inputs but got " + std::to_string(input[Depth]));
    Shape shape = input;
    shape[Depth] = units;
    return shape;
}

Tensor DenseLayer::Transform(const Tensor& input) const {
    const std::size_t units = FBias.size();
    const std::size_t inputs = FWeights.size() / units;
    Tensor output = Tensor::Uninitialized(OutputShape(input.shape));
    // All leading axes are flattened into matrix rows: 10 positions of 128 inputs hold 1280 values
    // and give 10 rows, each multiplied independently.
    const auto rows = static_cast<Eigen::Index>(input.values.size() / inputs);
    const Eigen::Map<const RowMatrix> x(input.values.data(), rows, static_cast<Eigen::Index>(inputs));
    const Eigen::Map<const RowMatrix> w(FWeights.data(), static_cast<Eigen::Index>(inputs),
                                        static_cast<Eigen::Index>(units));
    const Eigen::Map<const Eigen::RowVectorXf> b(FBias.data(), static_cast<Eigen::Index>(units));
    Eigen::Map<RowMatrix> y(output.values.data(), rows, static_cast<Eigen::Index>(units));
    // The output is a separate buffer, so the product can be written into it without a temporary.
    // It also overwrites every value, which is why the output may start uninitialized.
    y.noalias() = x * w;
    y.rowwise() += b;
    return output;
}

EmbeddingLayer::EmbeddingLayer(std::string name, std::vector<float> table, std::size_t columns)
    : UnaryLayer(std::move(name)), FTable(std::move(table)), FColumns(columns) {
    if (FColumns == 0 || FTable.empty() || FTable.size() % FColumns != 0)
        throw std::runtime_error("invalid number of weights in layer " + Name());
}

Shape EmbeddingLayer::OutputShape(const Shape& input) const {
    // The shift below drops the outermost slot, so it must be 1 and the rank must leave room for
    // one more axis.
    if (input.rank >= 5 || input[Dim5] != 1)
        throw std::runtime_error("layer " + Name() + " cannot add an axis to " + ShapeText(input));
    Shape shape;
    // Moves each dimension one slot outwards to free the depth slot. With 64 columns, (1, 1, 1, 1,
    // 20) of rank 1 becomes (1, 1, 1, 20, 64) of rank 2.
    for (int s = 0; s < 4; ++s)
        shape[s] = input[s + 1];
    shape[Depth] = FColumns;
    shape.rank = input.rank + 1;
    shape.Volume();
    return shape;
}

// Indices are truncated towards zero, as a cast to an integer does.
Tensor EmbeddingLayer::Transform(const Tensor& input) const {
    Tensor output = Tensor::Uninitialized(OutputShape(input.shape));
    const std::size_t rows = FTable.size() / FColumns;
    for (std::size_t i = 0; i < input.values.size(); ++i) {
        const float index = input.values[i];
        // Must precede the cast, which is undefined for values out of range. The negated form also
        // rejects NaN, as both comparisons are false for it. With 10 rows, 9.9 reads row 9 and
        // -0.5 reads row 0, while 10 and -1 throw.
        if (!(index > -1.0f && index < static_cast<float>(rows)))
            throw std::runtime_error("layer " + Name() + " has no row " + std::to_string(index));
        std::copy_n(FTable.data() + static_cast<std::size_t>(index) * FColumns, FColumns,
                    output.values.data() + i * FColumns);
    }
    return output;
}

AffineLayer::AffineLayer(std::string name, int axis, std::vector<float> scale, std::vector<float> shift)
    : UnaryLayer(std::move(name)), FAxis(axis), FScale(std::move(scale)), FShift(std::move(shift)) {
    // Scale and shift are used in pairs, so their lengths must agree.
    if (FScale.empty() || FScale.size() != FShift.size())
        throw std::runtime_error("invalid number of weights in layer " + Name());
}

Shape AffineLayer::OutputShape(const Shape& input) const {
    // A single pair ignores the axis, so no dimension has to match.
    if (FScale.size() == 1)
        return input;
    const std::size_t count = input[AxisToSlot(FAxis, input.rank)];
    if (count != FScale.size())
        throw std::runtime_error("layer " + Name() + " has " + std::to_string(FScale.size()) +
                                 " values for an axis of " + std::to_string(count));
    return input;
}

Tensor AffineLayer::Transform(const Tensor& input) const {
    Tensor output = input;
    // Handled before the axis is resolved, since the axis plays no part here.
    if (FScale.size() == 1) {
        for (float& v : output.values)
            v = v * FScale[0] + FShift[0];
        return output;
    }
    OutputShape(input.shape);
    const int slot = AxisToSlot(FAxis, input.shape.rank);
    const std::size_t count = input.shape[slot];
    // Number of values between neighbours along the chosen slot, the product of the slots after
    // it. It stays 1 for the last slot.
    std::size_t inner = 1;
    for (int s = slot + 1; s < 5; ++s)
        inner *= input.shape[s];
    for (std::size_t i = 0; i < output.values.size(); ++i) {
        // For (1, 1, 2, 3, 4) scaled along the slot of size 3, inner is 4, so value 17 gets 17 / 4
        // = 4 and 4 % 3 = 1, the second pair. The modulo restarts the count for each outer
        // position.
        const std::size_t k = (i / inner) % count;
        output.values[i] = output.values[i] * FScale[k] + FShift[k];
    }
    return output;
}

}  // namespace zentrel::dravik
