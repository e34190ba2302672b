// Builders of the sequence layers: LSTM, GRU, their CuDNN forms,
// Bidirectional, TimeDistributed and Embedding.

#include "inference/engine/DenseLayers.h"
#include "inference/engine/LayerBuilders.h"
#include "inference/engine/RecurrentLayers.h"
#include "inference/engine/WrapperLayers.h"

#include <stdexcept>

namespace zentrel::dravik {

namespace {

// The search may only match at position 0, so this is a prefix test; a name with CuDNN further in
// does not count.
bool IsCuDNN(const std::string& className) { return className.rfind("CuDNN", 0) == 0; }

// MakeCell relies on this check, because ReadRecurrentConfig takes a name without LSTM in it for a
// GRU.
bool IsRecurrent(const std::string& className) {
    return className == "LSTM" || className == "GRU" || className == "CuDNNLSTM" || className == "CuDNNGRU";
}

// `turned` runs the layer from the other end than its config says.
RecurrentConfig ReadRecurrentConfig(const std::string& className, const Json& config, Dialect dialect, bool turned) {
    // In Keras, stateful carries the states over from batch to batch and time_major puts the steps
    // before the batch axis. Both are refused while the model is built, so that it does not load
    // and then give different numbers.
    if (BoolMember(config, "stateful", false))
        throw std::runtime_error("stateful recurrent layers are not supported");
    if (BoolMember(config, "time_major", false))
        throw std::runtime_error("time-major recurrent layers are not supported");
    RecurrentConfig c;
    // A substring search, so that CuDNNLSTM counts as an LSTM too; the other names IsRecurrent
    // lets through are GRUs.
    c.kind = className.find("LSTM") != std::string::npos ? CellKind::LSTM : CellKind::GRU;
    c.units = PositiveSize(Member(config, "units"), "units");
    // The CuDNN layers have tanh and sigmoid built in.
    c.activation = ActivationByName(IsCuDNN(className) ? "tanh" : StringMember(config, "activation"), dialect);
    c.recurrentActivation = ActivationByName(
        IsCuDNN(className) ? "sigmoid" : StringMember(config, "recurrent_activation"), dialect);
    c.returnSequences = BoolMember(config, "return_sequences", false);
    c.returnState = BoolMember(config, "return_state", false);
    // The inequality works as an exclusive or: `turned` flips the configured direction. With
    // go_backwards false and `turned` true the cell runs from the end; with both true it runs from
    // the start.
    c.goBackwards = BoolMember(config, "go_backwards", false) != turned;
    // An LSTM never gets the flag, whatever its config holds, and a CuDNNGRU gets it without the
    // config being asked. ReadBias picks the bias layout by it.
    c.resetAfter = c.kind == CellKind::GRU && (IsCuDNN(className) || BoolMember(config, "reset_after", false));
    return c;
}

// The bias as the cell wants it. CuDNN layers store an input and a
// recurrent bias one after the other; an LSTM only needs their sum. A GRU
// with the reset gate after the product keeps them apart.
void ReadBias(const std::string& name, const std::string& key, const Json& config, const BuildContext& context,
              const RecurrentConfig& c, RecurrentWeights& weights) {
    // One value per gate and unit: 32 units make 4 * 32 = 128 values for an LSTM and 3 * 32 = 96
    // for a GRU.
    const std::size_t width = (c.kind == CellKind::LSTM ? 4 : 3) * c.units;
    // Without a bias the stored weights are not asked for one. Zeros of the full width stand in,
    // so the cell gets vectors of the same sizes as for a layer that has a bias.
    if (!BoolMember(config, "use_bias", true)) {
        weights.bias.assign(width, 0.0f);
        weights.recurrentBias.assign(c.resetAfter ? width : 0, 0.0f);
        return;
    }
    std::vector<float> bias = context.Weights(name, key);
    // Twice the width means two biases in a row: for an LSTM of 32 units, values 0 to 127 belong
    // to the input and 128 to 255 to the recurrent part. The length decides, not the class name,
    // so a plain GRU with reset_after can take this path too.
    if (bias.size() == 2 * width) {
        weights.bias.assign(bias.begin(), bias.begin() + static_cast<std::ptrdiff_t>(width));
        weights.recurrentBias.assign(bias.begin() + static_cast<std::ptrdiff_t>(width), bias.end());
        // The sum replaces the pair, and the second vector is emptied so that the weights look the
        // same as those read from a single bias.
        if (!c.resetAfter) {
            for (std::size_t i = 0; i < width; ++i)
                weights.bias[i] += weights.recurrentBias[i];
            weights.recurrentBias.clear();
        }
        return;
    }
    // Any other length is passed on as it is, with recurrentBias left empty; the width is not
    // checked here.
    weights.bias = std::move(bias);
}

// A cell whose weights are stored under `name` with keys starting `prefix`.
RecurrentCell MakeCell(const std::string& className, const Json& config, const std::string& name,
                       const std::string& prefix, const BuildContext& context, bool turned = false) {
    // The class name of a wrapped layer comes from the model file, so it is checked before the
    // config is read as that of an LSTM or GRU.
    if (!IsRecurrent(className))
        throw std::runtime_error("layer " + name + " wraps " + className + ", not a recurrent layer");
    const RecurrentConfig c = ReadRecurrentConfig(className, config, context.dialect, turned);
    RecurrentWeights weights;
    // With the prefix "forward_" the key is "forward_weights"; a layer that is not wrapped passes
    // an empty prefix and reads "weights".
    weights.kernel = context.Weights(name, prefix + "weights");
    weights.recurrent = context.Weights(name, prefix + "recurrent_weights");
    ReadBias(name, prefix + "bias", config, context, c, weights);
    return RecurrentCell(name, c, std::move(weights));
}

LayerBuilder Recurrent(const std::string& className) {
    // The name is captured by value, because the builder outlives this call and the argument may
    // be a temporary, as it is in AddSequenceBuilders.
    return [className](const std::string& name, const Json& config, const BuildContext& context) -> LayerPtr {
        return std::make_unique<RecurrentLayer>(name, MakeCell(className, config, name, "", context));
    };
}

MergeMode ReadMergeMode(const Json& config) {
    const Json* mode = OptionalMember(config, "merge_mode");
    // With no mode given, the two outputs stay separate; an unknown text is an error and does not
    // fall back to this.
    if (!mode)
        return MergeMode::None;
    const std::string text = mode->get<std::string>();
    if (text == "concat")
        return MergeMode::Concat;
    if (text == "sum")
        return MergeMode::Sum;
    if (text == "mul")
        return MergeMode::Mul;
    if (text == "ave")
        return MergeMode::Ave;
    throw std::runtime_error("unsupported merge mode: " + text);
}

// The backward layer is stored in the config, or is the forward layer run
// from the other end.
LayerPtr BuildBidirectional(const std::string& name, const Json& config, const BuildContext& context) {
    const Json& layer = Member(config, "layer");
    const std::string forwardClass = StringMember(layer, "class_name");
    RecurrentCell forward = MakeCell(forwardClass, Member(layer, "config"), name, "forward_", context);
    const Json* stored = OptionalMember(config, "backward_layer");
    // `stored` also settles the direction below. A stored backward layer runs as its own config
    // says, while the reused forward config is turned. Both cells read their weights under the
    // wrapper's name and differ by prefix.
    const Json& backwardLayer = stored ? *stored : layer;
    RecurrentCell backward = MakeCell(StringMember(backwardLayer, "class_name"), Member(backwardLayer, "config"),
                                      name, "backward_", context, !stored);
    return std::make_unique<BidirectionalLayer>(name, std::move(forward), std::move(backward), ReadMergeMode(config));
}

// The wrapped layer's weights are stored under the wrapper's name.
LayerPtr BuildTimeDistributed(const std::string& name, const Json& config, const BuildContext& context) {
    return std::make_unique<TimeDistributedLayer>(name, BuildWrappedLayer(Member(config, "layer"), name, context));
}

LayerPtr BuildEmbedding(const std::string& name, const Json& config, const BuildContext& context) {
    const std::size_t rows = PositiveSize(Member(config, "input_dim"), "input_dim");
    const std::size_t columns = PositiveSize(Member(config, "output_dim"), "output_dim");
    std::vector<float> table = context.Weights(name, "weights");
    // The table holds one row of `columns` floats per index, so 1000 rows of 64 need 64000 values.
    // `rows` serves this check alone; the layer is given just the column count.
    if (table.size() != rows * columns)
        throw std::runtime_error("invalid number of weights in layer " + name);
    return std::make_unique<EmbeddingLayer>(name, std::move(table), columns);
}

}  // namespace

void AddSequenceBuilders(std::map<std::string, LayerBuilder>& builders) {
    // emplace leaves an entry that already exists under the same name untouched, so an earlier
    // registration wins.
    for (const char* className : {"LSTM", "GRU", "CuDNNLSTM", "CuDNNGRU"})
        builders.emplace(className, Recurrent(className));
    builders.emplace("Bidirectional", BuildBidirectional);
    builders.emplace("TimeDistributed", BuildTimeDistributed);
    builders.emplace("Embedding", BuildEmbedding);
}

}  // namespace zentrel::dravik
