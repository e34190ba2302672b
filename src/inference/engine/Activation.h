#pragma once
// Element-wise activations by their Keras names, and softmax along the last
// axis. Keras 2 and Keras 3 differ only in hard_sigmoid.

#include "inference/engine/Tensor.h"

#include <functional>
#include <string>

namespace zentrel::dravik {

enum class Dialect { Keras2, Keras3 };

// Applied in place to `count` values whose last axis has `depth` entries.
using Activation = std::function<void(float* values, std::size_t count, std::size_t depth)>;

// Throws "unknown activation type: <name>" for a name it does not know.
Activation ActivationByName(const std::string& name, Dialect dialect);

// An activation applying f to every value.
Activation Elementwise(std::function<float(float)> f);

// Softmax along depth at every leading position; an infinite result is 0.
void Softmax(float* values, std::size_t count, std::size_t depth);

}  // namespace zentrel::dravik
