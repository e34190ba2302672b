#pragma once
// A functional model graph. The top-level model and every nested model used
// as a layer are graphs; evaluating one pulls each output connection
// through the layers it depends on, computing every (layer, node) once and
// dropping each result as soon as its last consumer has run.

#include "inference/engine/Layer.h"

#include <map>
#include <vector>

namespace zentrel::dravik {

class GraphModel : public Layer {
public:
    GraphModel(std::string name, std::vector<LayerPtr> layers, std::vector<Connection> inputs,
               std::vector<Connection> outputs);

    // Keras counts the creation of a nested model as its node 0, so calls of
    // it in an outer graph start at node 1.
    std::size_t NodePosition(std::size_t nodeIndex) const override {
        return nodeIndex >= 1 ? nodeIndex - 1 : 0;
    }
    const std::vector<Connection>& Inputs() const { return FInputs; }
    const std::vector<Connection>& Outputs() const { return FOutputs; }

protected:
    Tensors Apply(const TensorRefs& inputs) const override;

private:
    using Key = std::pair<std::string, std::size_t>;
    struct Evaluation;

    const Tensor& Evaluate(const Connection& connection, Evaluation& state) const;
    void Release(const Node& node, Evaluation& state) const;

    std::vector<LayerPtr> FLayers;
    std::map<std::string, const Layer*> FByName;
    std::vector<Connection> FInputs;
    std::vector<Connection> FOutputs;
    std::map<Key, std::size_t> FUses;  // consumers of each (layer, node)
};

}  // namespace zentrel::dravik
