#pragma once
// Layers that transform each value or each depth vector: Dense along the
// last axis, Embedding, per-axis affine maps (BatchNormalization,
// Normalization, Rescaling) and identity layers.

#include "inference/engine/Layer.h"

#include <vector>

namespace zentrel::dravik {

// out = in * W + b at every leading position; W is (in, units) row-major.
class DenseLayer : public UnaryLayer {
public:
    DenseLayer(std::string name, std::vector<float> weights, std::vector<float> bias);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    std::vector<float> FWeights;
    std::vector<float> FBias;
};

// Each input value, an index, becomes row `index` of the (rows, columns)
// table: the output has one axis more, of `columns` entries.
class EmbeddingLayer : public UnaryLayer {
public:
    EmbeddingLayer(std::string name, std::vector<float> table, std::size_t columns);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    std::vector<float> FTable;
    std::size_t FColumns;
};

// y = x * scale[i] + shift[i], i the position along one slot; a single
// scale/shift pair applies to every value.
class AffineLayer : public UnaryLayer {
public:
    AffineLayer(std::string name, int axis, std::vector<float> scale, std::vector<float> shift);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    int FAxis;  // Keras axis, resolved against the input's rank
    std::vector<float> FScale;
    std::vector<float> FShift;
};

class IdentityLayer : public UnaryLayer {
public:
    using UnaryLayer::UnaryLayer;

protected:
    Tensor Transform(const Tensor& input) const override { return input; }
    Shape OutputShape(const Shape& input) const override { return input; }
};

}  // namespace zentrel::dravik
