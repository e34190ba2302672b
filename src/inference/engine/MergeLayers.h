#pragma once
// Layers that combine several inputs: Add, Subtract (two inputs), Multiply,
// Average, Maximum and Minimum (element-wise, with numpy broadcasting per
// slot where one side has size 1) and Concatenate.

#include "inference/engine/Layer.h"

namespace zentrel::dravik {

enum class MergeKind { Add, Subtract, Multiply, Average, Maximum, Minimum };

class ElementwiseMergeLayer : public Layer {
public:
    ElementwiseMergeLayer(std::string name, MergeKind kind);

    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensors Apply(const TensorRefs& inputs) const override;

private:
    void RequireCount(std::size_t count) const;

    MergeKind FKind;
};

class ConcatenateLayer : public Layer {
public:
    ConcatenateLayer(std::string name, int axis);

    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensors Apply(const TensorRefs& inputs) const override;

private:
    Shape OutputShape(const std::vector<Shape>& inputs) const;

    int FAxis;  // Keras axis, resolved against the largest input rank
};

}  // namespace zentrel::dravik
