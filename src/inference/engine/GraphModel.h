#pragma once
// A functional model graph. The top-level model and every nested model used
// as a layer are graphs. The order in which its (layer, node) calls run is
// worked out once, when the graph is built, without recursion, so a chain of
// any length needs no stack; each result is dropped as soon as its last
// consumer has run.

#include "inference/engine/Layer.h"

#include <vector>

namespace zentrel::dravik {

class GraphModel : public Layer {
public:
    // Throws for dangling or cyclic references and for missing nodes.
    GraphModel(std::string name, std::vector<LayerPtr> layers, std::vector<Connection> inputs,
               std::vector<Connection> outputs);

    // Keras counts the creation of a nested model as its node 0, so calls of
    // it in an outer graph start at node 1.
    std::size_t NodePosition(std::size_t nodeIndex) const override {
        return nodeIndex >= 1 ? nodeIndex - 1 : 0;
    }
    const std::vector<Connection>& Inputs() const { return FInputs; }
    const std::vector<Connection>& Outputs() const { return FOutputs; }

    // The output shapes, and in `working` the most values the walk holds
    // at once, its inputs included.
    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensors Apply(const TensorRefs& inputs) const override;

private:
    // A tensor of the walk: model input `index`, or output `tensor` of step
    // `index`.
    struct Source {
        bool fed = false;
        std::size_t index = 0;
        std::size_t tensor = 0;
    };
    struct Step {
        const Layer* layer = nullptr;
        std::vector<Source> inputs;
        std::vector<std::size_t> release;  // steps whose results are not needed after this one
    };

    void PlaceSteps();
    void ScheduleReleases();

    std::vector<LayerPtr> FLayers;
    std::vector<Connection> FInputs;
    std::vector<Connection> FOutputs;
    std::vector<Step> FSteps;       // in running order
    std::vector<Source> FResults;   // one per model output
};

}  // namespace zentrel::dravik
