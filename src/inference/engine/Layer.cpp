/*
 * Runs a layer's computation and then its fused activation, and adapts one-input layers to the
 * list-based interface. Plan and Apply of UnaryLayer share one input check, so planning rejects a
 * wrong count just as running does.
 */
#include "inference/engine/Layer.h"

#include <stdexcept>

namespace zentrel::dravik {

Tensors Layer::Run(const TensorRefs& inputs) const {
    Tensors outputs = Apply(inputs);
    // An empty activation means none was set, or that the layer kept it.
    if (FActivation)
        for (Tensor& output : outputs)
            FActivation(output.values.data(), output.values.size(), output.shape[Depth]);
    return outputs;
}

void Layer::SetActivation(Activation activation) {
    // The layer is offered the activation first; storing it here as well would make Run apply it
    // twice.
    if (!TakeActivation(activation))
        FActivation = std::move(activation);
}

std::size_t TotalVolume(const std::vector<Shape>& shapes) {
    std::size_t total = 0;
    for (const Shape& shape : shapes)
        total += shape.Volume();
    return total;
}

void UnaryLayer::RequireOneInput(std::size_t count) const {
    if (count != 1)
        throw std::runtime_error("layer " + Name() + " takes one input, given " + std::to_string(count));
}

Tensors UnaryLayer::Apply(const TensorRefs& inputs) const {
    RequireOneInput(inputs.size());
    return Single(Transform(*inputs[0]));
}

Footprint UnaryLayer::Plan(const std::vector<Shape>& inputs) const {
    RequireOneInput(inputs.size());
    return {{OutputShape(inputs[0])}, WorkingValues(inputs[0])};
}

}  // namespace zentrel::dravik
