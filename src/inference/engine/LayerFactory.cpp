/*
 * Turns the architecture JSON of a model into layers joined by named connections. BuildGraph
 * builds each entry through BuildLayer, which makes the layer body first and attaches its inbound
 * nodes afterwards. BuildBody looks the class name up in the builder table or, for a nested model,
 * calls BuildGraph again, so the two recurse into each other. A BuildContext travels down that
 * recursion with the weights, the dialect, the weight-name prefix and the depth that bounds it.
 * Input that fails a check here raises std::runtime_error.
 */
#include "inference/engine/LayerFactory.h"

#include "inference/engine/LayerBuilders.h"

#include <stdexcept>

namespace zentrel::dravik {

namespace {

std::size_t Index(const Json& value, const std::string& what) {
    const long long n = IntValue(value, what);
    // Both ends are checked while the value is still signed: a negative number cast to size_t
    // would become a huge index. 2^30 itself is still accepted.
    if (n < 0 || n > (1LL << 30))
        throw std::runtime_error("invalid " + what + ": " + std::to_string(n));
    return static_cast<std::size_t>(n);
}

Connection ConnectionFromList(const Json& list) {
    // Elements past the third are ignored, so an entry that carries extra data after the tensor
    // index is accepted.
    if (!list.is_array() || list.size() < 3)
        throw std::runtime_error("a node connection must be [layer, node, tensor]");
    return {list[0].get<std::string>(), Index(list[1], "node index"), Index(list[2], "tensor index")};
}

Connection ConnectionFromTensor(const Json& tensor) {
    const Json* config = OptionalMember(tensor, "config");
    const Json* history = config ? OptionalMember(*config, "keras_history") : nullptr;
    if (!history)
        throw std::runtime_error(
            "No keras_history on node connection. Constant-value tensors are not supported.");
    return ConnectionFromList(*history);
}

Node ParseNode(const Json& node) {
    Node connections;
    if (node.is_object()) {
        const Json& args = Member(node, "args");
        if (!args.is_array())
            throw std::runtime_error("node args must be a list");
        // A layer with several inputs wraps them in one inner list, a layer with one input does
        // not: [[t1, t2]] yields t1 and t2, [t1] yields t1. Empty args are tested first because
        // args[0] would not exist.
        const Json& tensors = !args.empty() && args[0].is_array() ? args[0] : args;
        for (const Json& tensor : tensors)
            connections.push_back(ConnectionFromTensor(tensor));
        return connections;
    }
    if (!node.is_array())
        throw std::runtime_error("a node must be a list or an object");
    for (const Json& tensor : node)
        connections.push_back(ConnectionFromList(tensor));
    return connections;
}

std::vector<Node> ParseNodes(const Json& entry) {
    std::vector<Node> nodes;
    const Json* inbound = OptionalMember(entry, "inbound_nodes");
    // An entry without inbound_nodes is valid and simply gets no nodes.
    if (!inbound)
        return nodes;
    if (!inbound->is_array())
        throw std::runtime_error("inbound_nodes must be a list");
    for (const Json& node : *inbound)
        nodes.push_back(ParseNode(node));
    return nodes;
}

bool IsNestedModel(const std::string& className) {
    return className == "Model" || className == "Functional";
}

// Activation and the recurrent layers use their `activation` themselves.
void AttachActivation(Layer& layer, const std::string& className, const Json& config,
                      Dialect dialect) {
    const Json* activation = OptionalMember(config, "activation");
    // For the excluded classes a fused activation would be applied a second time, on top of the
    // one they already use.
    if (!activation || className == "Activation" || className == "LSTM" || className == "GRU")
        return;
    if (!activation->is_string())
        throw std::runtime_error("Layer activation must be a string.");
    layer.SetActivation(ActivationByName(activation->get<std::string>(), dialect));
}

}  // namespace

const Json& BuildContext::LayerParams(const std::string& layer) const {
    // Inside a nested model "enc", layer "dense" is looked up as "enc_dense" and then as "dense".
    // The prefixed name must come first, or a layer of the same bare name elsewhere could supply
    // the wrong weights.
    if (const Json* prefixed = OptionalMember(params, prefix + layer))
        return *prefixed;
    if (const Json* bare = OptionalMember(params, layer))
        return *bare;
    throw std::runtime_error("missing weights of layer " + layer);
}

std::vector<float> BuildContext::Weights(const std::string& layer, const std::string& key) const {
    const Json& stored = LayerParams(layer);
    const Json* value = OptionalMember(stored, key);
    if (!value)
        throw std::runtime_error("missing weights '" + key + "' of layer " + layer);
    return DecodeFloats(*value);
}

std::vector<Connection> ParseConnections(const Json& value) {
    if (!value.is_array())
        throw std::runtime_error("model inputs and outputs must be a list");
    std::vector<Connection> connections;
    // A string in first place marks the flat form: ["in", 0, 0] is one connection, while [["a", 0,
    // 0], ["b", 0, 0]] gives two. An empty list takes the other branch and gives none.
    if (!value.empty() && value[0].is_string())
        connections.push_back(ConnectionFromList(value));
    else
        for (const Json& triple : value)
            connections.push_back(ConnectionFromList(triple));
    return connections;
}

Dialect DetectDialect(const Json& config) {
    const Json* layers = OptionalMember(config, "layers");
    if (!layers || !layers->is_array())
        return Dialect::Keras2;
    for (const Json& entry : *layers) {
        const Json* inbound = OptionalMember(entry, "inbound_nodes");
        // The first entry with a non-empty node list decides for the whole model. Entries with no
        // nodes, such as input layers, say nothing about the dialect and are passed over.
        if (inbound && inbound->is_array() && !inbound->empty())
            return (*inbound)[0].is_object() ? Dialect::Keras3 : Dialect::Keras2;
    }
    return Dialect::Keras2;
}

std::unique_ptr<GraphModel> BuildGraph(const std::string& name, const Json& config,
                                       const BuildContext& context) {
    const Json& entries = Member(config, "layers");
    if (!entries.is_array())
        throw std::runtime_error("layers must be a list");
    std::vector<LayerPtr> layers;
    for (const Json& entry : entries)
        layers.push_back(BuildLayer(entry, context));
    return std::make_unique<GraphModel>(name, std::move(layers),
                                        ParseConnections(Member(config, "input_layers")),
                                        ParseConnections(Member(config, "output_layers")));
}

namespace {

void RequireNestingRoom(const BuildContext& context) {
    // Must run before the recursion it guards. At depth 63 one more level is still built, at depth
    // 64 it is refused.
    if (context.depth >= MaxNesting)
        throw std::runtime_error("models nested more than " + std::to_string(MaxNesting) +
                                 " levels deep are not supported");
}

// A layer of class `className` named `name` with its fused activation.
LayerPtr BuildBody(const std::string& className, const std::string& name, const Json& config,
                   const BuildContext& context) {
    if (IsNestedModel(className)) {
        RequireNestingRoom(context);
        // Prefixes accumulate: a model "b" inside "a" looks up its weights under "a_b_". The
        // dialect is inherited, not detected again.
        BuildContext inner{context.params, context.dialect, context.prefix + name + "_", context.depth + 1};
        // The nested graph is itself a layer. Returning here skips AttachActivation, which applies
        // only to layers from the builder table.
        return BuildGraph(name, config, inner);
    }
    const auto& builders = LayerBuilders();
    const auto found = builders.find(className);
    if (found == builders.end())
        throw std::runtime_error("unknown layer type: " + className);
    LayerPtr layer = found->second(name, config, context);
    AttachActivation(*layer, className, config, context.dialect);
    return layer;
}

}  // namespace

LayerPtr BuildLayer(const Json& entry, const BuildContext& context) {
    const std::string className = StringMember(entry, "class_name");
    LayerPtr layer = BuildBody(className, StringMember(entry, "name"), Member(entry, "config"), context);
    std::vector<Node> nodes = ParseNodes(entry);
    // Input layers are where values enter the graph, so a node that feeds one is refused. An empty
    // node list is accepted.
    if (className == "InputLayer" && !nodes.empty())
        throw std::runtime_error("input layer is not allowed to have inbound nodes");
    layer->SetNodes(std::move(nodes));
    return layer;
}

LayerPtr BuildWrappedLayer(const Json& layerJson, const std::string& weightName, const BuildContext& context) {
    RequireNestingRoom(context);
    // The wrapper adds a level of depth but no prefix, because weightName already identifies the
    // wrapped layer. Going through BuildBody instead of BuildLayer leaves the layer without nodes.
    BuildContext inner{context.params, context.dialect, context.prefix, context.depth + 1};
    return BuildBody(StringMember(layerJson, "class_name"), weightName, Member(layerJson, "config"), inner);
}

}  // namespace zentrel::dravik
