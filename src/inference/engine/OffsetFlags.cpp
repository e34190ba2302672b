/*
 * Decides whether a true window-offset flag in a model file touches one of the layers, and throws
 * when it does. TrueFlags turns the keys into Flag records. RefuseShiftedWindows then walks the
 * architecture and tries the records on the layers through Applies, which asks HasShiftedWindows
 * about strides and window sizes and InputDepth about the stored kernels. HasOffsetFlags stands
 * apart: it looks at the top-level keys alone and does not read the layers.
 */
#include "inference/engine/OffsetFlags.h"

#include <stdexcept>
#include <vector>

namespace zentrel::dravik {

namespace {

// What a flag applies to: the layer family, the padding and, for
// convolutions, the input depth (1, or 2 for two and more; 0 for any).
struct Flag {
    // The key is kept as the file spells it, so that the error can quote it.
    std::string key, family, padding;
    int depth = 0;
};

// Keys are matched from their first character with an underscore added, so a
// "separable_conv2d_..." key does not also count as "conv2d".
const std::string offsetFamilies[] = {"separable_conv2d", "conv2d", "max_pooling_2d", "average_pooling_2d"};

// "conv2d_same_offset_depth_1", "max_pooling_2d_valid_offset", ...
bool IsOffsetFlagKey(const std::string& key) {
    for (const std::string& family : offsetFamilies)
        if (key.rfind(family + "_", 0) == 0 && key.find("_offset") != std::string::npos)
            return true;
    return false;
}

// Splits a key into its parts: "conv2d_valid_offset_depth_1" leaves "valid_offset_depth_1" after
// the family, which gives padding "valid" and depth 1. "max_pooling_2d_same_offset" gives "same"
// and depth 0, as it names no depth.
std::vector<Flag> TrueFlags(const Json& file) {
    std::vector<Flag> flags;
    for (const auto& [key, value] : file.items()) {
        if (!value.is_boolean() || !value.get<bool>())
            continue;
        for (const std::string& family : offsetFamilies) {
            if (key.rfind(family + "_", 0) != 0)
                continue;
            const std::string rest = key.substr(family.size() + 1);
            const std::string padding = rest.rfind("valid_", 0) == 0 ? "valid" : rest.rfind("same_", 0) == 0 ? "same" : "";
            const int depth = rest.find("depth_1") != std::string::npos   ? 1
                              : rest.find("depth_2") != std::string::npos ? 2
                                                                          : 0;
            if (!padding.empty())
                flags.push_back({key, family, padding, depth});
            // A key can match one family at most, so the search ends here even if no padding was
            // found.
            break;
        }
    }
    return flags;
}

// One-dimensional layers fall under the flags of their 2D kind. An empty result means that no flag
// concerns the class, and the caller passes over the layer.
std::string FamilyOf(const std::string& className) {
    if (className == "Conv1D" || className == "Conv2D")
        return "conv2d";
    if (className == "SeparableConv2D" || className == "DepthwiseConv2D")
        return "separable_conv2d";
    if (className == "MaxPooling1D" || className == "MaxPooling2D")
        return "max_pooling_2d";
    if (className == "AveragePooling1D" || className == "AveragePooling2D")
        return "average_pooling_2d";
    return {};
}

// Accepts both spellings of a size, so 3 becomes {3} and a list keeps its entries. An absent key
// gives an empty list, which the callers replace by their own default.
std::vector<long long> Sizes(const Json& config, const std::string& key) {
    const Json* value = OptionalMember(config, key);
    if (!value)
        return {};
    return value->is_array() ? SizeList(*value) : std::vector<long long>{IntValue(*value, key)};
}

// Strided windows, or `same` windows of even size, are the shifted ones.
bool HasShiftedWindows(const Json& config) {
    const bool pooling = OptionalMember(config, "pool_size") != nullptr;
    const std::vector<long long> window = Sizes(config, pooling ? "pool_size" : "kernel_size");
    std::vector<long long> strides = Sizes(config, "strides");
    // Without strides a pooling window moves by its own size, while a convolution moves by 1. A
    // pooling of size 2 without strides therefore counts as strided.
    if (strides.empty())
        strides = pooling ? window : std::vector<long long>{1};
    for (const long long s : strides)
        if (s > 1)
            return true;
    const Json* padding = OptionalMember(config, "padding");
    if (!padding || !padding->is_string() || padding->get<std::string>() != "same")
        return false;
    std::vector<long long> dilation = Sizes(config, "dilation_rate");
    // Dilation spreads a window of k cells over (k - 1) * d + 1, and it is this width that must be
    // even. Size 2 undilated covers 2 cells and is shifted; size 2 with dilation 2 covers 3 and is
    // not. Axes without a dilation entry use 1.
    for (std::size_t i = 0; i < window.size(); ++i) {
        const long long d = i < dilation.size() ? dilation[i] : 1;
        if (((window[i] - 1) * d + 1) % 2 == 0)
            return true;
    }
    return false;
}

// The input depth of a convolution from its stored kernels; 0 when unknown.
std::size_t InputDepth(const std::string& name, const std::string& family, const Json& config, const Json& params) {
    const Json* stored = OptionalMember(params, name);
    const Json* weights = stored ? OptionalMember(*stored, family == "conv2d" ? "weights" : "slice_weights") : nullptr;
    if (!weights)
        return 0;
    std::size_t area = 1;
    // Sizes below 1 count as 1, so they cannot turn the divisor into zero.
    for (const long long k : Sizes(config, "kernel_size"))
        area *= static_cast<std::size_t>(k > 0 ? k : 1);
    const Json* filters = OptionalMember(config, "filters");
    if (family == "conv2d")
        area *= filters && filters->is_number_unsigned() ? filters->get<std::size_t>() : 1;
    // The number of stored floats is kernel area times input depth, times filters for "conv2d".
    // With a 3x3 kernel and 8 filters, 144 floats give 144 / 72 = 2.
    return DecodeFloats(*weights).size() / area;
}

bool Applies(const Flag& flag, const std::string& name, const std::string& family, const Json& config,
             const Json& params) {
    if (flag.family != family)
        return false;
    const Json* padding = OptionalMember(config, "padding");
    if (!padding || !padding->is_string() || padding->get<std::string>() != flag.padding)
        return false;
    if (!HasShiftedWindows(config))
        return false;
    if (flag.depth == 0)
        return true;
    const std::size_t depth = InputDepth(name, family, config, params);
    // An unknown depth counts as a match, so a doubtful file is refused rather than run with wrong
    // windows. A flag for depth 2 matches any known depth other than 1.
    return depth == 0 || (flag.depth == 1) == (depth == 1);
}

}  // namespace

bool HasOffsetFlags(const Json& file) {
    if (!file.is_object())
        return false;
    for (const auto& [key, value] : file.items())
        if (value.is_boolean() && IsOffsetFlagKey(key))
            return true;
    return false;
}

void RefuseShiftedWindows(const Json& file) {
    const std::vector<Flag> flags = TrueFlags(file);
    // Without a true flag the function ends before it looks up the architecture.
    if (flags.empty())
        return;
    const Json* params = OptionalMember(file, "trainable_params");
    // Stands in when the file has no weights: InputDepth then finds nothing, returns 0, and flags
    // with a depth are judged by padding and windows alone.
    const Json noParams = Json::object();
    // Every layer entry, nested models and wrapped layers included.
    std::vector<const Json*> pending{&Member(Member(file, "architecture"), "config")};
    while (!pending.empty()) {
        const Json* config = pending.back();
        pending.pop_back();
        const Json* layers = OptionalMember(*config, "layers");
        if (!layers || !layers->is_array())
            continue;
        for (const Json& entry : *layers) {
            const Json* layerConfig = OptionalMember(entry, "config");
            if (!layerConfig)
                continue;
            // Pushed for each entry with a config; those without a "layers" list are dropped when
            // popped. The pointers stay valid because the file is not changed during the walk.
            pending.push_back(layerConfig);
            const Json* wrapped = OptionalMember(*layerConfig, "layer");
            // For a wrapper, class and config come from the inner layer, but the name, and with it
            // the lookup of weights, stays that of the outer entry.
            const Json& layerJson = wrapped && wrapped->is_object() ? *wrapped : entry;
            const Json* className = OptionalMember(layerJson, "class_name");
            const Json* wrappedConfig = OptionalMember(layerJson, "config");
            const Json* name = OptionalMember(entry, "name");
            if (!className || !className->is_string() || !wrappedConfig || !name || !name->is_string())
                continue;
            const std::string family = FamilyOf(className->get<std::string>());
            for (const Flag& flag : flags)
                if (!family.empty() && Applies(flag, name->get<std::string>(), family, *wrappedConfig, params ? *params : noParams))
                    throw std::runtime_error("model files with shifted window offsets are not supported: " + flag.key +
                                             " in layer " + name->get<std::string>());
        }
    }
}

}  // namespace zentrel::dravik
