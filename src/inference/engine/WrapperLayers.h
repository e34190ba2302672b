#pragma once
// TimeDistributed: applies one layer to every step of its input, the slices
// along the first axis, and stacks the results along a new first axis.

#include "inference/engine/Layer.h"

namespace zentrel::dravik {

class TimeDistributedLayer : public UnaryLayer {
public:
    TimeDistributedLayer(std::string name, LayerPtr inner);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;
    std::size_t WorkingValues(const Shape& input) const override;

private:
    Shape StepShape(const Shape& input) const;
    Shape Stacked(const Shape& step, std::size_t steps) const;

    LayerPtr FInner;
};

}  // namespace zentrel::dravik
