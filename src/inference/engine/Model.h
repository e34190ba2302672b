#pragma once
// A loaded model: its graph and the input and output shapes stated in the
// file, against which every prediction is checked.

#include "inference/engine/GraphModel.h"

#include <memory>
#include <string>
#include <vector>

namespace zentrel::dravik {

class Model {
public:
    Model(std::unique_ptr<GraphModel> graph, std::vector<ShapePattern> inputShapes,
          std::vector<ShapePattern> outputShapes);

    const std::string& Name() const { return FGraph->Name(); }
    const std::vector<ShapePattern>& InputShapes() const { return FInputShapes; }
    const std::vector<ShapePattern>& OutputShapes() const { return FOutputShapes; }

    // Checks count and shapes of the inputs, refuses inputs for which the
    // walk would hold more than PredictionBudget values at once, runs the
    // graph and checks the shapes of its outputs. Inputs take the rank of
    // the model's inputs.
    Tensors Predict(Tensors inputs) const;

    static constexpr std::size_t PredictionBudget = std::size_t(1) << 28;

private:
    std::unique_ptr<GraphModel> FGraph;
    std::vector<ShapePattern> FInputShapes;
    std::vector<ShapePattern> FOutputShapes;
};

}  // namespace zentrel::dravik
