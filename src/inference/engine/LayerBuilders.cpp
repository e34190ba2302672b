/*
 * Maps Keras layer class names to functions that build the matching engine layer from its JSON
 * config and stored weights. LayerBuilders hands out the table; a caller looks up the class name
 * and calls the builder with the layer's name, config and build context. Builders check the config
 * through shared readers for geometry, axes, margins and bias, fetch arrays with context.Weights,
 * and throw on settings the engine does not support. One-dimensional layers reuse the 2-D classes
 * with height 1, and both normalizations and rescaling are reduced to one scale-and-shift layer.
 */
#include "inference/engine/LayerBuilders.h"

#include "inference/engine/ConvLayers.h"
#include "inference/engine/DenseLayers.h"
#include "inference/engine/MergeLayers.h"
#include "inference/engine/PReLULayer.h"
#include "inference/engine/PoolingLayers.h"
#include "inference/engine/ShapeLayers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

void RequireChannelsLast(const Json& config) {
    const Json* format = OptionalMember(config, "data_format");
    // A config without data_format passes, so layers that do not write the key are accepted as
    // channels-last.
    if (format && format->get<std::string>() != "channels_last")
        throw std::runtime_error("only channels_last data format supported");
}

// Window sizes of a 2-D layer (an int for both axes, or two), or of a 1-D
// layer (an int or a list of one), which works along width.
std::pair<std::size_t, std::size_t> WindowPair(const Json& config, const std::string& key, int dims) {
    const Json& value = Member(config, key);
    if (dims == 1 && value.is_array() && value.size() != 1)
        throw std::runtime_error(key + " must have one entry");
    // SizePair would spread a plain integer over both axes, so 1-D integers are handled here: 3
    // gives {1, 3}, not {3, 3}. A list of one can go on to SizePair, which also puts 1 in front.
    if (dims == 1 && !value.is_array())
        return {1, PositiveSize(value, key)};
    return SizePair(config, key);
}

// Causal padding exists for 1-D convolutions only.
Padding ReadPadding(const Json& config, bool causalAllowed) {
    const Padding padding = PaddingByName(StringMember(config, "padding").c_str());
    // The padding name is parsed first, so this rejects only a valid mode used with the wrong kind
    // of layer.
    if (padding == Padding::Causal && !causalAllowed)
        throw std::runtime_error("causal padding is only supported in Conv1D");
    return padding;
}

ConvGeometry ReadConvGeometry(const Json& config, int dims = 2) {
    RequireChannelsLast(config);
    ConvGeometry g;
    std::tie(g.kh, g.kw) = WindowPair(config, "kernel_size", dims);
    std::tie(g.sy, g.sx) = WindowPair(config, "strides", dims);
    // Without the key, dy and dx keep the initial values of ConvGeometry. Kernel size and strides
    // have no such default and throw when missing.
    if (OptionalMember(config, "dilation_rate"))
        std::tie(g.dy, g.dx) = WindowPair(config, "dilation_rate", dims);
    g.padding = ReadPadding(config, dims == 1);
    // The test looks across axes: a stride of 2 along height with a dilation of 2 along width is
    // refused as well.
    if ((g.sy > 1 || g.sx > 1) && (g.dy > 1 || g.dx > 1))
        throw std::runtime_error("strides and dilation above 1 cannot be combined");
    return g;
}

void RequireOne(const Json& config, const std::string& key) {
    const Json* value = OptionalMember(config, key);
    // An absent or null key passes and counts as 1.
    if (value && IntValue(*value, key) != 1)
        throw std::runtime_error(key + " must be 1");
}

// The stored bias, or zeros when the layer has none.
std::vector<float> Bias(const std::string& name, const Json& config, const BuildContext& context,
                        std::size_t count) {
    // Layers get a full bias array either way, so they need no separate case for a missing bias.
    // An absent use_bias means true, and then the stored array must exist with exactly count
    // values.
    if (!BoolMember(config, "use_bias", true))
        return std::vector<float>(count, 0.0f);
    std::vector<float> bias = context.Weights(name, "bias");
    if (bias.size() != count)
        throw std::runtime_error("size of bias does not match in layer " + name);
    return bias;
}

// Conv1D is a Conv2D of kernel height 1 on (1, width) images; its kernels
// are stored (filters, width, depth) as Conv2D's are (filters, 1, width, depth).
LayerBuilder Convolution(int dims) {
    // The returned builder keeps its own copy of dims, so one function serves both the Conv1D and
    // Conv2D entries of the table.
    return [dims](const std::string& name, const Json& config, const BuildContext& context) -> LayerPtr {
        RequireOne(config, "groups");
        const ConvGeometry g = ReadConvGeometry(config, dims);
        const std::size_t filters = PositiveSize(Member(config, "filters"), "filters");
        // The filter count from the config is used here only to check or create the bias; the
        // kernel array goes to the layer along with the geometry.
        return std::make_unique<Conv2DLayer>(name, g, context.Weights(name, "weights"),
                                             Bias(name, config, context, filters));
    };
}

std::size_t DepthwiseChannels(const std::vector<float>& kernels, const ConvGeometry& g) {
    // Depthwise kernels hold one window per channel, so the channel count follows from the array:
    // 288 values with a 3x3 window give 288 / 9 = 32 channels. A remainder means that the weights
    // do not fit the kernel size.
    if (kernels.size() % (g.kh * g.kw) != 0)
        throw std::runtime_error("invalid number of weights");
    return kernels.size() / (g.kh * g.kw);
}

LayerPtr BuildDepthwiseConv2D(const std::string& name, const Json& config, const BuildContext& context) {
    RequireOne(config, "depth_multiplier");
    const ConvGeometry g = ReadConvGeometry(config);
    std::vector<float> kernels = context.Weights(name, "slice_weights");
    // The channel count must be taken before the kernels are moved into the layer. The config is
    // not asked for it, and the bias needs it as its length.
    const std::size_t channels = DepthwiseChannels(kernels, g);
    return std::make_unique<DepthwiseConv2DLayer>(name, g, std::move(kernels),
                                                  Bias(name, config, context, channels));
}

LayerPtr BuildSeparableConv2D(const std::string& name, const Json& config, const BuildContext& context) {
    RequireOne(config, "depth_multiplier");
    const ConvGeometry g = ReadConvGeometry(config);
    const std::size_t filters = PositiveSize(Member(config, "filters"), "filters");
    // The two stages have separate arrays, slice_weights for the depthwise step and stack_weights
    // for the pointwise one. There is a single bias, sized by the output filters.
    return std::make_unique<SeparableConv2DLayer>(
        name, g, context.Weights(name, "slice_weights"), context.Weights(name, "stack_weights"),
        Bias(name, config, context, filters));
}

LayerPtr BuildConv2DTranspose(const std::string& name, const Json& config, const BuildContext& context) {
    // An explicit null counts as absent and is accepted; a given value is refused, even when it
    // would change nothing.
    if (OptionalMember(config, "output_padding"))
        throw std::runtime_error("Conv2DTranspose with output_padding is not supported");
    const ConvGeometry g = ReadConvGeometry(config);
    // With a stride larger than the kernel, neighbouring kernel placements would leave output
    // positions that none of them covers.
    if (g.sy > g.kh || g.sx > g.kw)
        throw std::runtime_error("Conv2DTranspose needs strides no larger than the kernel");
    const std::size_t filters = PositiveSize(Member(config, "filters"), "filters");
    return std::make_unique<Conv2DTransposeLayer>(name, g, context.Weights(name, "weights"),
                                                  Bias(name, config, context, filters));
}

LayerPtr BuildDense(const std::string& name, const Json& config, const BuildContext& context) {
    // As with convolution filters, units fixes the expected length of the bias; a stored bias of
    // another length throws.
    const std::size_t units = PositiveSize(Member(config, "units"), "units");
    return std::make_unique<DenseLayer>(name, context.Weights(name, "weights"),
                                        Bias(name, config, context, units));
}

PoolGeometry ReadPoolGeometry(const Json& config, int dims) {
    RequireChannelsLast(config);
    PoolGeometry g;
    std::tie(g.ph, g.pw) = WindowPair(config, "pool_size", dims);
    // Without strides the windows sit side by side: the stride equals the pool size. A 1-D pool of
    // 2 gives window {1, 2} and stride {1, 2}, so height stays untouched.
    if (OptionalMember(config, "strides"))
        std::tie(g.sy, g.sx) = WindowPair(config, "strides", dims);
    else
        std::tie(g.sy, g.sx) = std::pair{g.ph, g.pw};
    g.padding = ReadPadding(config, false);
    return g;
}

LayerBuilder Pooling(PoolKind kind, int dims) {
    return [kind, dims](const std::string& name, const Json& config, const BuildContext&) -> LayerPtr {
        return std::make_unique<Pooling2DLayer>(name, kind, ReadPoolGeometry(config, dims));
    };
}

LayerBuilder GlobalPooling(PoolKind kind) {
    return [kind](const std::string& name, const Json& config, const BuildContext&) -> LayerPtr {
        // The 1-D and 2-D global pooling entries share this builder, since no window size has to
        // be read. keepdims defaults to false.
        RequireChannelsLast(config);
        return std::make_unique<GlobalPoolingLayer>(name, kind, BoolMember(config, "keepdims", false));
    };
}

// A Keras axis given as an int or a list of one int.
int SingleAxis(const Json& config, const std::string& key, int fallback) {
    const Json* value = OptionalMember(config, key);
    // The fallback applies to an absent or null key only. An empty list is not a default; it
    // throws below, as does a list of two or more axes.
    if (!value)
        return fallback;
    if (value->is_array()) {
        if (value->size() != 1)
            throw std::runtime_error(key + " must name exactly one axis");
        return static_cast<int>(IntValue((*value)[0], key));
    }
    return static_cast<int>(IntValue(*value, key));
}

std::vector<float> OptionalWeights(const std::string& name, const std::string& key, bool present,
                                   const BuildContext& context, std::size_t count, float fallback) {
    // When the config says that the array is not used, the store is not asked for it and a neutral
    // constant takes its place. Otherwise the array must match count, so callers can index it
    // alongside their other arrays.
    if (!present)
        return std::vector<float>(count, fallback);
    std::vector<float> values = context.Weights(name, key);
    if (values.size() != count)
        throw std::runtime_error("size of " + key + " does not match in layer " + name);
    return values;
}

LayerPtr BuildBatchNormalization(const std::string& name, const Json& config, const BuildContext& context) {
    // The length of the mean sets the channel count that variance, gamma and beta are checked
    // against.
    const std::vector<float> mean = context.Weights(name, "moving_mean");
    const std::vector<float> variance = OptionalWeights(name, "moving_variance", true, context, mean.size(), 0);
    // With scale off gamma is 1, and with center off beta is 0, so the formula below needs no
    // special cases.
    const std::vector<float> gamma =
        OptionalWeights(name, "gamma", BoolMember(config, "scale", true), context, mean.size(), 1);
    const std::vector<float> beta =
        OptionalWeights(name, "beta", BoolMember(config, "center", true), context, mean.size(), 0);
    const double epsilon = NumberMember(config, "epsilon", 0.001);
    std::vector<float> scale(mean.size()), shift(mean.size());
    for (std::size_t i = 0; i < mean.size(); ++i) {
        // gamma * (x - mean) / sqrt(variance + epsilon) + beta is rewritten as scale * x + shift.
        // With gamma 2, beta 1, mean 3, variance 4 and epsilon 0 the factor is 1 and the shift is
        // 1 - 3 = -2, so x = 5 gives 3 both ways. The factor stays in double until both results
        // are formed, to keep rounding error out of the shift.
        const double factor = gamma[i] / std::sqrt(static_cast<double>(variance[i]) + epsilon);
        scale[i] = static_cast<float>(factor);
        shift[i] = static_cast<float>(beta[i] - mean[i] * factor);
    }
    return std::make_unique<AffineLayer>(name, SingleAxis(config, "axis", -1), scale, shift);
}

LayerPtr BuildNormalization(const std::string& name, const Json& config, const BuildContext& context) {
    const std::vector<float> mean = context.Weights(name, "mean");
    const std::vector<float> variance = OptionalWeights(name, "variance", true, context, mean.size(), 0);
    const bool invert = BoolMember(config, "invert", false);
    std::vector<float> scale(mean.size()), shift(mean.size());
    for (std::size_t i = 0; i < mean.size(); ++i) {
        // The floor of 1e-7 keeps a channel of zero variance from dividing by zero.
        const double spread = std::max(std::sqrt(static_cast<double>(variance[i])), 1e-7);
        // Forward is (x - mean) / spread, inverted is x * spread + mean. With mean 10 and variance
        // 4, forward has scale 0.5 and shift -5, so 14 becomes 2; inverted has scale 2 and shift
        // 10, so 2 becomes 14 again.
        scale[i] = static_cast<float>(invert ? spread : 1.0 / spread);
        shift[i] = static_cast<float>(invert ? mean[i] : -mean[i] / spread);
    }
    const Json* axis = OptionalMember(config, "axis");
    // An empty axis list means one mean and variance for the whole input. SingleAxis would throw
    // on it, so it is replaced by -1 first; an absent or null axis also ends up as -1.
    const bool noAxis = axis && axis->is_array() && axis->empty();
    return std::make_unique<AffineLayer>(name, noAxis ? -1 : SingleAxis(config, "axis", -1), scale, shift);
}

LayerPtr BuildRescaling(const std::string& name, const Json& config, const BuildContext&) {
    // One-element arrays carry a single factor and offset for the whole input. scale is required
    // and throws when missing, while offset defaults to 0.
    return std::make_unique<AffineLayer>(name, -1,
                                         std::vector<float>{static_cast<float>(NumberMember(config, "scale"))},
                                         std::vector<float>{static_cast<float>(NumberMember(config, "offset", 0))});
}

LayerPtr Identity(const std::string& name, const Json&, const BuildContext&) {
    // Dropout, noise and similar layers act during training only, so at inference they pass their
    // input on. Their config is not read, and unusual settings in it raise no error.
    return std::make_unique<IdentityLayer>(name);
}

LayerPtr WithActivation(const std::string& name, std::function<float(float)> f) {
    // The identity layer does no computation of its own; the function runs as its activation, by
    // way of Layer::SetActivation.
    auto layer = std::make_unique<IdentityLayer>(name);
    layer->SetActivation(Elementwise(std::move(f)));
    return layer;
}

LayerPtr BuildActivation(const std::string& name, const Json& config, const BuildContext& context) {
    auto layer = std::make_unique<IdentityLayer>(name);
    // The dialect goes along with the name, so the context has a say in which function an
    // activation name selects.
    layer->SetActivation(ActivationByName(StringMember(config, "activation"), context.dialect));
    return layer;
}

LayerPtr BuildSoftmax(const std::string& name, const Json& config, const BuildContext&) {
    // Only the literal -1, alone or in a list of one, is accepted. A positive index is refused
    // even if it names the last axis, since the input rank is not known here.
    if (SingleAxis(config, "axis", -1) != -1)
        throw std::runtime_error("Softmax supports axis -1 only");
    auto layer = std::make_unique<IdentityLayer>(name);
    layer->SetActivation(Softmax);
    return layer;
}

LayerPtr BuildReLU(const std::string& name, const Json& config, const BuildContext&) {
    // A missing or null max_value becomes infinity, which turns the cap off without a separate
    // branch.
    const float top = static_cast<float>(NumberMember(config, "max_value", std::numeric_limits<double>::infinity()));
    const float slope = static_cast<float>(NumberMember(config, "negative_slope", 0));
    const float threshold = static_cast<float>(NumberMember(config, "threshold", 0));
    return WithActivation(name, [=](float x) {
        // The cap is tested first, so it wins over the threshold. With top 6, slope 0.1 and
        // threshold 1, an input of 8 gives 6, 3 stays 3, and -1 gives 0.1 * (-1 - 1) = -0.2.
        return x >= top ? top : x >= threshold ? x : slope * (x - threshold);
    });
}

LayerPtr BuildLeakyReLU(const std::string& name, const Json& config, const BuildContext&) {
    // The slope may be stored under either key; negative_slope wins if both are there, and 0.3
    // applies if neither is.
    const float slope = static_cast<float>(
        NumberMember(config, OptionalMember(config, "negative_slope") ? "negative_slope" : "alpha", 0.3));
    return WithActivation(name, [=](float x) { return x > 0 ? x : slope * x; });
}

LayerPtr BuildELU(const std::string& name, const Json& config, const BuildContext&) {
    const float alpha = static_cast<float>(NumberMember(config, "alpha", 1.0));
    // The two branches meet at 0. With alpha 1 an input of -1 gives about -0.632, and large
    // negative inputs approach -alpha.
    return WithActivation(name, [=](float x) { return x >= 0 ? x : alpha * (std::exp(x) - 1.0f); });
}

LayerPtr BuildPReLU(const std::string& name, const Json& config, const BuildContext& context) {
    std::vector<int> shared;
    // A single integer is wrapped in an array so that one loop handles both forms. The range
    // expression yields a temporary, which the loop keeps alive until it ends.
    if (const Json* axes = OptionalMember(config, "shared_axes"))
        for (const Json& axis : axes->is_array() ? *axes : Json::array({*axes}))
            shared.push_back(static_cast<int>(IntValue(axis, "shared_axes")));
    return std::make_unique<PReLULayer>(name, context.Weights(name, "alpha"), shared);
}

LayerBuilder Merge(MergeKind kind) {
    return [kind](const std::string& name, const Json&, const BuildContext&) -> LayerPtr {
        // The kind alone decides the computation; the config is not consulted.
        return std::make_unique<ElementwiseMergeLayer>(name, kind);
    };
}

LayerPtr BuildConcatenate(const std::string& name, const Json& config, const BuildContext&) {
    return std::make_unique<ConcatenateLayer>(name, SingleAxis(config, "axis", -1));
}

LayerPtr BuildFlatten(const std::string& name, const Json& config, const BuildContext&) {
    RequireChannelsLast(config);
    // An empty target is how flattening is asked of ReshapeLayer, which is why BuildReshape must
    // refuse one.
    return std::make_unique<ReshapeLayer>(name, std::vector<long long>{});
}

LayerPtr BuildReshape(const std::string& name, const Json& config, const BuildContext&) {
    std::vector<long long> target = SizeList(Member(config, "target_shape"));
    // Passed on, an empty target would be taken as a flatten. Open entries arrive from SizeList as
    // -1 and are left for the layer to resolve.
    if (target.empty())
        throw std::runtime_error("Reshape needs a target_shape");
    return std::make_unique<ReshapeLayer>(name, target);
}

LayerPtr BuildUpSampling2D(const std::string& name, const Json& config, const BuildContext&) {
    RequireChannelsLast(config);
    const auto [sy, sx] = SizePair(config, "size");
    const Json* mode = OptionalMember(config, "interpolation");
    // A missing or null mode means nearest. Other names are refused below, because the flag passed
    // to the layer can tell only bilinear from not bilinear.
    const std::string interpolation = mode ? mode->get<std::string>() : "nearest";
    if (interpolation != "nearest" && interpolation != "bilinear")
        throw std::runtime_error("unsupported interpolation: " + interpolation);
    return std::make_unique<UpSampling2DLayer>(name, sy, sx, interpolation == "bilinear", 3);
}

// Repeats every step along width; the result keeps rank 2.
LayerPtr BuildUpSampling1D(const std::string& name, const Json& config, const BuildContext&) {
    // WindowPair puts 1 in front for a 1-D size, so the repeat count is its second value. The
    // layer is the 2-D one with a height factor of 1.
    return std::make_unique<UpSampling2DLayer>(name, 1, WindowPair(config, "size", 1).second, false, 2);
}

std::size_t Margin(const Json& value) {
    const long long n = IntValue(value, "margin");
    // Zero is a valid margin, unlike the sizes read by PositiveSize, so this has a check of its
    // own. Negative values must be stopped before the cast, which would turn them into huge sizes.
    if (n < 0 || n > (1LL << 20))
        throw std::runtime_error("invalid margin: " + std::to_string(n));
    return static_cast<std::size_t>(n);
}

// An int, [rows, cols] (symmetric) or [[top, bottom], [left, right]].
Margins ReadMargins(const Json& config, const std::string& key) {
    RequireChannelsLast(config);
    const Json& value = Member(config, key);
    if (!value.is_array()) {
        const std::size_t m = Margin(value);
        return {m, m, m, m};
    }
    if (value.size() != 2)
        throw std::runtime_error(key + " must have two entries");
    // Each axis is read on its own, so the forms may be mixed: [1, 2] gives top and bottom 1, left
    // and right 2, while [[1, 0], 2] gives 1, 0, 2, 2.
    const auto pair = [](const Json& axis) {
        if (!axis.is_array())
            return std::pair{Margin(axis), Margin(axis)};
        if (axis.size() != 2)
            throw std::runtime_error("a margin pair must have two entries");
        return std::pair{Margin(axis[0]), Margin(axis[1])};
    };
    const auto [top, bottom] = pair(value[0]);
    const auto [left, right] = pair(value[1]);
    return {top, bottom, left, right};
}

// An int (both ends), [start, end] or [[start], [end]] along width.
Margins ReadMargins1D(const Json& config, const std::string& key) {
    const Json& value = Member(config, key);
    if (!value.is_array()) {
        const std::size_t m = Margin(value);
        return {0, 0, m, m};
    }
    if (value.size() != 2)
        throw std::runtime_error(key + " must have two entries");
    // Here the two entries are the ends of one axis, not two axes: [1, 2] gives {0, 0, 1, 2},
    // where ReadMargins would give {1, 1, 2, 2}. The leading zeros leave height untouched.
    const auto one = [](const Json& end) {
        if (!end.is_array())
            return Margin(end);
        if (end.size() != 1)
            throw std::runtime_error("a margin must have one entry");
        return Margin(end[0]);
    };
    return {0, 0, one(value[0]), one(value[1])};
}

LayerBuilder ZeroPadding(int dims) {
    return [dims](const std::string& name, const Json& config, const BuildContext&) -> LayerPtr {
        // Padding and cropping share the margin readers and differ in the key and the layer built,
        // so a change to the accepted forms affects both.
        return std::make_unique<ZeroPadding2DLayer>(
            name, dims == 1 ? ReadMargins1D(config, "padding") : ReadMargins(config, "padding"));
    };
}

LayerBuilder Cropping(int dims) {
    return [dims](const std::string& name, const Json& config, const BuildContext&) -> LayerPtr {
        return std::make_unique<Cropping2DLayer>(
            name, dims == 1 ? ReadMargins1D(config, "cropping") : ReadMargins(config, "cropping"));
    };
}

LayerPtr BuildPermute(const std::string& name, const Json& config, const BuildContext&) {
    std::vector<int> dims;
    // SizeList serves as the check that dims is a list of integers; whether they form a valid
    // permutation is not tested here.
    for (const long long d : SizeList(Member(config, "dims")))
        dims.push_back(static_cast<int>(d));
    return std::make_unique<PermuteLayer>(name, dims);
}

}  // namespace

const std::map<std::string, LayerBuilder>& LayerBuilders() {
    // The table is built on the first call, and C++ makes that initialization thread-safe. Later
    // calls return the same map, so references to its entries stay valid while the program runs.
    static const std::map<std::string, LayerBuilder> builders = [] {
    std::map<std::string, LayerBuilder> table = {
        {"InputLayer", Identity},
        {"Identity", Identity},
        {"Dropout", Identity},
        {"SpatialDropout1D", Identity},
        {"SpatialDropout2D", Identity},
        {"SpatialDropout3D", Identity},
        {"AlphaDropout", Identity},
        {"GaussianDropout", Identity},
        {"GaussianNoise", Identity},
        {"ActivityRegularization", Identity},
        {"Masking", Identity},
        {"Conv1D", Convolution(1)},
        {"Conv2D", Convolution(2)},
        {"DepthwiseConv2D", BuildDepthwiseConv2D},
        {"SeparableConv2D", BuildSeparableConv2D},
        {"Conv2DTranspose", BuildConv2DTranspose},
        {"Dense", BuildDense},
        {"Flatten", BuildFlatten},
        {"Reshape", BuildReshape},
        {"MaxPooling1D", Pooling(PoolKind::Max, 1)},
        {"AveragePooling1D", Pooling(PoolKind::Average, 1)},
        {"MaxPooling2D", Pooling(PoolKind::Max, 2)},
        {"AveragePooling2D", Pooling(PoolKind::Average, 2)},
        {"GlobalMaxPooling1D", GlobalPooling(PoolKind::Max)},
        {"GlobalAveragePooling1D", GlobalPooling(PoolKind::Average)},
        {"GlobalMaxPooling2D", GlobalPooling(PoolKind::Max)},
        {"GlobalAveragePooling2D", GlobalPooling(PoolKind::Average)},
        {"BatchNormalization", BuildBatchNormalization},
        {"Normalization", BuildNormalization},
        {"Rescaling", BuildRescaling},
        {"Activation", BuildActivation},
        {"Softmax", BuildSoftmax},
        {"ReLU", BuildReLU},
        {"LeakyReLU", BuildLeakyReLU},
        {"ELU", BuildELU},
        {"PReLU", BuildPReLU},
        {"Add", Merge(MergeKind::Add)},
        {"Subtract", Merge(MergeKind::Subtract)},
        {"Multiply", Merge(MergeKind::Multiply)},
        {"Average", Merge(MergeKind::Average)},
        {"Maximum", Merge(MergeKind::Maximum)},
        {"Minimum", Merge(MergeKind::Minimum)},
        {"Concatenate", BuildConcatenate},
        {"Permute", BuildPermute},
        {"UpSampling1D", BuildUpSampling1D},
        {"UpSampling2D", BuildUpSampling2D},
        {"ZeroPadding1D", ZeroPadding(1)},
        {"ZeroPadding2D", ZeroPadding(2)},
        {"Cropping1D", Cropping(1)},
        {"Cropping2D", Cropping(2)},
    };
    // The sequence builders must be added while the table is still a local, because the finished
    // map is const.
    AddSequenceBuilders(table);
    return table;
    }();
    return builders;
}

}  // namespace zentrel::dravik
