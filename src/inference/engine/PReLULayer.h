#pragma once
// PReLU: x for x > 0, else alpha * x, with one alpha per position of the
// input shape except along the shared axes.

#include "inference/engine/Layer.h"

#include <vector>

namespace zentrel::dravik {

class PReLULayer : public UnaryLayer {
public:
    PReLULayer(std::string name, std::vector<float> alpha, std::vector<int> sharedAxes);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    Shape AlphaShape(const Shape& input) const;

    std::vector<float> FAlpha;
    std::vector<int> FSharedAxes;  // Keras axes
};

}  // namespace zentrel::dravik
