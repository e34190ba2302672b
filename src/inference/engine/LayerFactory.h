#pragma once
// Builds layers and graphs from the architecture part of a model file and
// the weights stored beside it.

#include "inference/engine/Activation.h"
#include "inference/engine/GraphModel.h"
#include "inference/engine/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace zentrel::dravik {

struct BuildContext {
    const Json& params;  // trainable_params of the file
    Dialect dialect = Dialect::Keras2;
    std::string prefix;  // weight-name prefix of the enclosing nested models
    std::size_t depth = 0;  // nested models and wrappers around the layer being built

    // Weights of a layer: under the prefixed name first, then the bare name.
    const Json& LayerParams(const std::string& layer) const;
    std::vector<float> Weights(const std::string& layer, const std::string& key) const;
};

// Models and layer wrappers nest at most this deep; a deeper file is
// refused before its builder recursion could exhaust the stack.
constexpr std::size_t MaxNesting = 64;

// A graph from a `config` holding layers, input_layers and output_layers.
std::unique_ptr<GraphModel> BuildGraph(const std::string& name, const Json& config,
                                       const BuildContext& context);

// One entry of `layers`, with its nodes and fused activation.
LayerPtr BuildLayer(const Json& entry, const BuildContext& context);

// The layer that a wrapper holds (`class_name` and `config`, no nodes), one
// nesting level below the wrapper; its weights are stored under `weightName`.
LayerPtr BuildWrappedLayer(const Json& layerJson, const std::string& weightName, const BuildContext& context);

// Keras 3 writes nodes as objects with "args"; Keras 2 as nested lists.
Dialect DetectDialect(const Json& config);

// input_layers / output_layers: a list of triples, or one flat triple.
std::vector<Connection> ParseConnections(const Json& value);

}  // namespace zentrel::dravik
