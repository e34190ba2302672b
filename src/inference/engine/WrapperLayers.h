#pragma once
// TimeDistributed: applies one layer to every step of its input, the slices
// along the first axis, and stacks the results along a new first axis.

#include "inference/engine/Layer.h"

namespace zentrel::dravik {

class TimeDistributedLayer : public UnaryLayer {
public:
    TimeDistributedLayer(std::string name, LayerPtr inner);

    // Plans the wrapped layer once: wrappers inside wrappers plan in linear
    // time.
    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    Shape StepShape(const Shape& input) const;
    Shape Stacked(const Shape& step, std::size_t steps) const;

    LayerPtr FInner;
};

}  // namespace zentrel::dravik
