#pragma once
// Element-wise activations by their Keras names, and softmax along the last
// axis. Keras 2 and Keras 3 differ only in hard_sigmoid.

#include "inference/engine/Tensor.h"

#include <functional>
#include <string>

namespace zentrel::dravik {

enum class Dialect { Keras2, Keras3 };

using Activation = std::function<void(Tensor&)>;

// Throws "unknown activation type: <name>" for a name it does not know.
Activation ActivationByName(const std::string& name, Dialect dialect);

// Applies f to every value.
void ApplyElementwise(Tensor& tensor, const std::function<float(float)>& f);

// Softmax along depth at every leading position; an infinite result is 0.
void Softmax(Tensor& tensor);

}  // namespace zentrel::dravik
