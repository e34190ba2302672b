/*
 * Turns the activation names of a model into functions that change a block of values in place.
 * ActivationByName handles the special names itself and looks up the rest in a table of loops,
 * each built around one scalar function. All share one signature with a depth argument, which only
 * Softmax uses; the elementwise loops ignore it.
 */
#include "inference/engine/Activation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

using Scalar = float (*)(float);
using Whole = void (*)(float*, std::size_t, std::size_t);

// One loop per activation, so the function is inlined into it.
template <Scalar F>
void ApplyAll(float* values, std::size_t count, std::size_t) {
    for (std::size_t i = 0; i < count; ++i)
        values[i] = F(values[i]);
}

float Relu(float x) { return x > 0.0f ? x : 0.0f; }
float Relu6(float x) { return std::min(std::max(x, 0.0f), 6.0f); }
float Tanh(float x) { return std::tanh(x); }
float Softsign(float x) { return x / (1.0f + std::abs(x)); }
float Elu(float x) { return x >= 0 ? x : std::exp(x) - 1.0f; }
float Exponential(float x) { return std::exp(x); }
float Gelu(float x) { return 0.5f * x * (1.0f + std::erf(x / std::sqrt(2.0f))); }
// The slope below zero is fixed: -5 gives -1.
float LeakyRelu(float x) { return x > 0 ? x : 0.2f * x; }

float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

float Softplus(float x) {
    // About -13.9 for float. Beyond it on either side the exact formula differs from x or exp(x)
    // by too little to matter, and the early return for large x also keeps exp from overflowing.
    static const float threshold = std::log(std::numeric_limits<float>::epsilon()) + 2.0f;
    if (x > -threshold)
        return x;
    if (x < threshold)
        return std::exp(x);
    return std::log1p(std::exp(x));
}

// Both branches meet at 0; far below zero the result levels off near -1.758, which is -scale *
// alpha.
float Selu(float x) {
    constexpr float scale = 1.0507009873554805f;
    constexpr float alpha = 1.6732632423543772f;
    return scale * (x >= 0 ? x : alpha * (std::exp(x) - 1.0f));
}

float Swish(float x) { return x * Sigmoid(x); }
// The two versions differ in slope: an input of 1 gives 0.7 here and about 0.667 in the next one.
float HardSigmoidKeras2(float x) { return std::clamp(0.2f * x + 0.5f, 0.0f, 1.0f); }
float HardSigmoidKeras3(float x) { return std::clamp(x / 6.0f + 0.5f, 0.0f, 1.0f); }

const std::map<std::string, Whole>& ElementwiseActivations() {
    static const std::map<std::string, Whole> table = {
        {"relu", ApplyAll<Relu>},
        {"relu6", ApplyAll<Relu6>},
        {"sigmoid", ApplyAll<Sigmoid>},
        {"tanh", ApplyAll<Tanh>},
        {"softplus", ApplyAll<Softplus>},
        {"softsign", ApplyAll<Softsign>},
        {"elu", ApplyAll<Elu>},
        {"selu", ApplyAll<Selu>},
        {"swish", ApplyAll<Swish>},
        {"silu", ApplyAll<Swish>},
        {"exponential", ApplyAll<Exponential>},
        {"gelu", ApplyAll<Gelu>},
        {"leaky_relu", ApplyAll<LeakyRelu>},
    };
    return table;
}

}  // namespace

// For functions known only at run time, which cost an indirect call per value. f must not be
// empty.
Activation Elementwise(std::function<float(float)> f) {
    return [f = std::move(f)](float* values, std::size_t count, std::size_t) {
        for (std::size_t i = 0; i < count; ++i)
            values[i] = f(values[i]);
    };
}

void Softmax(float* values, std::size_t count, std::size_t depth) {
    // A depth of 0 would never advance the loop below.
    if (depth == 0)
        return;
    // Each run of depth values is normalised on its own; a shorter remainder at the end stays as
    // it is.
    for (std::size_t start = 0; start + depth <= count; start += depth) {
        float* row = values + start;
        // Subtracting the largest value makes the greatest exponent 0, so exp cannot overflow: a
        // row of 1000 and 1000 gives 0.5 and 0.5.
        const float top = *std::max_element(row, row + depth);
        double sum = 0;
        for (std::size_t z = 0; z < depth; ++z)
            sum += row[z] = std::exp(row[z] - top);
        for (std::size_t z = 0; z < depth; ++z) {
            row[z] = static_cast<float>(row[z] / sum);
            if (std::isinf(row[z]))
                row[z] = 0;
        }
    }
}

Activation ActivationByName(const std::string& name, Dialect dialect) {
    // Linear gives an empty function, so the caller has to test for it before calling.
    if (name == "linear")
        return {};
    if (name == "softmax")
        return Softmax;
    // The only name whose meaning depends on the dialect, and so kept out of the table.
    if (name == "hard_sigmoid")
        return dialect == Dialect::Keras3 ? ApplyAll<HardSigmoidKeras3> : ApplyAll<HardSigmoidKeras2>;
    const auto found = ElementwiseActivations().find(name);
    // Names must match exactly, including case; an unknown one throws and is not treated as
    // linear.
    if (found == ElementwiseActivations().end())
        throw std::runtime_error("unknown activation type: " + name);
    return found->second;
}

}  // namespace zentrel::dravik
