/*
 * Runs a wrapped layer on the slices of the first axis, one after another, and lays the results
 * end to end. Plan checks the shapes and adds up the memory; OutputShape is taken from it and
 * Transform asks for that first, so copying starts only once the shapes are accepted.
 */
#include "inference/engine/WrapperLayers.h"

#include <algorithm>
#include <stdexcept>

namespace zentrel::dravik {

TimeDistributedLayer::TimeDistributedLayer(std::string name, LayerPtr inner)
    : UnaryLayer(std::move(name)), FInner(std::move(inner)) {}

// One step: the input without its first axis.
Shape TimeDistributedLayer::StepShape(const Shape& input) const {
    if (input.rank < 2)
        throw std::runtime_error("layer " + Name() + " needs an input of rank 2 or more, got " + ShapeText(input));
    Shape step = input;
    // Axes fill the last of five slots, so the first axis sits at 5 - rank: for rank 3 that is
    // slot 2, which becomes 1 as the rank drops to 2.
    step[5 - input.rank] = 1;
    step.rank = input.rank - 1;
    return step;
}

// The step results with the steps as a new first axis.
Shape TimeDistributedLayer::Stacked(const Shape& step, std::size_t steps) const {
    // Rank 5 leaves no slot for the steps; testing it first also keeps 4 - rank from wrapping.
    if (step.rank >= 5 || step[4 - step.rank] != 1)
        throw std::runtime_error("layer " + Name() + " cannot stack " + ShapeText(step));
    Shape shape = step;
    shape[4 - step.rank] = steps;
    shape.rank = step.rank + 1;
    shape.Volume();
    return shape;
}

Footprint TimeDistributedLayer::Plan(const std::vector<Shape>& inputs) const {
    if (inputs.size() != 1)
        throw std::runtime_error("layer " + Name() + " takes one input, given " + std::to_string(inputs.size()));
    const Shape step = StepShape(inputs[0]);
    const Footprint inner = FInner->Plan({step});
    if (inner.outputs.size() != 1)
        throw std::runtime_error("layer " + Name() + " needs a layer with one output");
    // Steps run in turn, so one input slice, one result and the inner working memory are counted,
    // whatever the number of steps.
    return {{Stacked(inner.outputs[0], inputs[0][5 - inputs[0].rank])},
            step.Volume() + inner.outputs[0].Volume() + inner.working};
}

Shape TimeDistributedLayer::OutputShape(const Shape& input) const { return Plan({input}).outputs[0]; }

Tensor TimeDistributedLayer::Transform(const Tensor& input) const {
    const Shape shape = OutputShape(input.shape);
    const std::size_t steps = input.shape[5 - input.shape.rank];
    Tensor output = Tensor::Uninitialized(shape);
    // With zero steps the divisor becomes 1 and the loop below does not run.
    const std::size_t inStep = input.values.size() / std::max<std::size_t>(1, steps);
    const std::size_t outStep = output.values.size() / std::max<std::size_t>(1, steps);
    Tensor slice = Tensor::Uninitialized(StepShape(input.shape));
    for (std::size_t t = 0; t < steps; ++t) {
        std::copy_n(input.values.data() + t * inStep, inStep, slice.values.data());
        const Tensors result = FInner->Run({&slice});
        std::copy_n(result[0].values.data(), outStep, output.values.data() + t * outStep);
    }
    return output;
}

}  // namespace zentrel::dravik
