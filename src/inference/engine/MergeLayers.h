#pragma once
// Layers that combine several inputs: Add and Multiply (element-wise, with
// numpy broadcasting per slot where one side has size 1) and Concatenate.

#include "inference/engine/Layer.h"

namespace zentrel::dravik {

enum class MergeKind { Add, Multiply };

class ElementwiseMergeLayer : public Layer {
public:
    ElementwiseMergeLayer(std::string name, MergeKind kind);

    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensors Apply(const TensorRefs& inputs) const override;

private:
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
