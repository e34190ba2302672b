/*
 * Wraps a graph with the shape patterns it must respect and runs predictions through it. The
 * constructor ensures that the patterns match the graph's inputs and outputs in number, and
 * Predict relies on that. A prediction passes the input checks, then a planning pass over shapes
 * alone, and only then the computation and the output check.
 */
#include "inference/engine/Model.h"

#include <stdexcept>

namespace zentrel::dravik {

namespace {

std::vector<Shape> ShapesOf(const Tensors& tensors) {
    std::vector<Shape> shapes;
    for (const Tensor& t : tensors)
        shapes.push_back(t.shape);
    return shapes;
}

bool AllFit(const std::vector<ShapePattern>& patterns, const Tensors& tensors) {
    if (patterns.size() != tensors.size())
        return false;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (!Fits(patterns[i], tensors[i].shape))
            return false;
    return true;
}

}  // namespace

Model::Model(std::unique_ptr<GraphModel> graph, std::vector<ShapePattern> inputShapes,
             std::vector<ShapePattern> outputShapes)
    : FGraph(std::move(graph)), FInputShapes(std::move(inputShapes)),
      FOutputShapes(std::move(outputShapes)) {
    // These checks read the members because the parameters have already been moved from.
    if (FInputShapes.size() != FGraph->Inputs().size())
        throw std::runtime_error("the model has " + std::to_string(FGraph->Inputs().size()) +
                                 " inputs but " + std::to_string(FInputShapes.size()) + " input shapes");
    // An empty list means that no output shapes were stated; Predict then skips its output check.
    if (!FOutputShapes.empty() && FOutputShapes.size() != FGraph->Outputs().size())
        throw std::runtime_error("the model has " + std::to_string(FGraph->Outputs().size()) +
                                 " outputs but " + std::to_string(FOutputShapes.size()) + " output shapes");
}

Tensors Model::Predict(Tensors inputs) const {
    if (inputs.size() != FInputShapes.size())
        throw std::runtime_error("invalid number of input tensors for this model: " +
                                 std::to_string(FInputShapes.size()) + " required but " +
                                 std::to_string(inputs.size()) + " provided");
    if (!AllFit(FInputShapes, inputs))
        throw std::runtime_error("Invalid inputs shape.\nThe model takes " + PatternsText(FInputShapes) +
                                 " but provided was: " + ShapesText(ShapesOf(inputs)));
    // Set before planning and running, since layers may resolve an axis by rank. A tensor that
    // fits the pattern can still carry another rank.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputs[i].shape.rank = FInputShapes[i].rank;
    const std::size_t peak = FGraph->Plan(ShapesOf(inputs)).working;
    // The plan needs no tensor values, so an oversized prediction is refused before the graph
    // runs. The budget is 268435456 floats, 1 GiB at four bytes each, and reaching it exactly is
    // allowed.
    if (peak > PredictionBudget)
        throw std::runtime_error("prediction refused: the model would hold " + std::to_string(peak) +
                                 " values at once for inputs " + ShapesText(ShapesOf(inputs)) +
                                 ", more than the budget of " + std::to_string(PredictionBudget));
    TensorRefs refs;
    // The references point into inputs, which must therefore stay alive and unresized until Run
    // returns.
    for (const Tensor& input : inputs)
        refs.push_back(&input);
    Tensors outputs = FGraph->Run(refs);
    if (!FOutputShapes.empty() && !AllFit(FOutputShapes, outputs))
        throw std::runtime_error("Invalid outputs shape.\nThe model should return " +
                                 PatternsText(FOutputShapes) + " but actually returned: " +
                                 ShapesText(ShapesOf(outputs)));
    return outputs;
}

}  // namespace zentrel::dravik
