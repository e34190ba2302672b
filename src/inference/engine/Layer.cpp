#include "inference/engine/Layer.h"

#include <stdexcept>

namespace zentrel::dravik {

Tensors Layer::Run(const TensorRefs& inputs) const {
    Tensors outputs = Apply(inputs);
    if (FActivation)
        for (Tensor& output : outputs)
            FActivation(output.values.data(), output.values.size(), output.shape[Depth]);
    return outputs;
}

void Layer::SetActivation(Activation activation) {
    if (!TakeActivation(activation))
        FActivation = std::move(activation);
}

Tensors UnaryLayer::Apply(const TensorRefs& inputs) const {
    if (inputs.size() != 1)
        throw std::runtime_error("layer " + Name() + " takes one input, given " +
                                 std::to_string(inputs.size()));
    return Single(Transform(*inputs[0]));
}

}  // namespace zentrel::dravik
