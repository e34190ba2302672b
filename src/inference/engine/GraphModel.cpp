#include "inference/engine/GraphModel.h"

#include <set>
#include <stdexcept>

namespace zentrel::dravik {

struct GraphModel::Evaluation {
    std::map<Key, TensorRefs> fed;      // the graph's inputs, owned by the caller
    std::map<Key, Tensors> done;        // results still needed
    std::map<Key, std::size_t> uses;    // consumers that have not run yet
    std::set<Key> active;               // (layer, node) pairs being computed, to catch cycles
};

GraphModel::GraphModel(std::string name, std::vector<LayerPtr> layers, std::vector<Connection> inputs,
                       std::vector<Connection> outputs)
    : Layer(std::move(name)), FLayers(std::move(layers)), FInputs(std::move(inputs)),
      FOutputs(std::move(outputs)) {
    for (const LayerPtr& layer : FLayers) {
        if (!FByName.emplace(layer->Name(), layer.get()).second)
            throw std::runtime_error("layer names must be unique: " + layer->Name());
        for (const Node& node : layer->Nodes())
            for (const Connection& c : node)
                ++FUses[{c.layer, c.node}];
    }
    for (const Connection& c : FInputs)
        if (!FByName.count(c.layer))
            throw std::runtime_error("dangling layer reference: " + c.layer);
    // Model outputs stay until the end.
    for (const Connection& c : FOutputs)
        FUses[{c.layer, c.node}] += FOutputs.size() + 1;
}

Tensors GraphModel::Apply(const TensorRefs& inputs) const {
    if (inputs.size() != FInputs.size())
        throw std::runtime_error("invalid number of input tensors for this model: " +
                                 std::to_string(FInputs.size()) + " required but " +
                                 std::to_string(inputs.size()) + " provided");
    Evaluation state;
    state.uses = FUses;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        TensorRefs& slot = state.fed[{FInputs[i].layer, FInputs[i].node}];
        slot.resize(std::max(slot.size(), FInputs[i].tensor + 1));
        slot[FInputs[i].tensor] = inputs[i];
    }
    Tensors outputs;
    for (const Connection& c : FOutputs)
        outputs.push_back(Evaluate(c, state));
    return outputs;
}

const Tensor& GraphModel::Evaluate(const Connection& connection, Evaluation& state) const {
    const Key key{connection.layer, connection.node};
    const auto fed = state.fed.find(key);
    if (fed != state.fed.end()) {
        if (connection.tensor >= fed->second.size() || !fed->second[connection.tensor])
            throw std::runtime_error("model input " + connection.layer + " has no tensor " +
                                     std::to_string(connection.tensor));
        return *fed->second[connection.tensor];
    }
    auto cached = state.done.find(key);
    if (cached == state.done.end()) {
        const auto found = FByName.find(connection.layer);
        if (found == FByName.end())
            throw std::runtime_error("dangling layer reference: " + connection.layer);
        const Layer& layer = *found->second;
        const std::size_t position = layer.NodePosition(connection.node);
        if (position >= layer.Nodes().size())
            throw std::runtime_error("layer " + layer.Name() + " has no node " +
                                     std::to_string(connection.node));
        if (!state.active.insert(key).second)
            throw std::runtime_error("cyclic layer reference: " + layer.Name());
        const Node& node = layer.Nodes()[position];
        TensorRefs inputs;
        for (const Connection& c : node)
            inputs.push_back(&Evaluate(c, state));
        Tensors outputs = layer.Run(inputs);
        state.active.erase(key);
        Release(node, state);
        cached = state.done.emplace(key, std::move(outputs)).first;
    }
    if (connection.tensor >= cached->second.size())
        throw std::runtime_error("layer " + connection.layer + " has no output " +
                                 std::to_string(connection.tensor));
    return cached->second[connection.tensor];
}

void GraphModel::Release(const Node& node, Evaluation& state) const {
    for (const Connection& c : node) {
        const Key key{c.layer, c.node};
        if (--state.uses[key] == 0)
            state.done.erase(key);
    }
}

}  // namespace zentrel::dravik
