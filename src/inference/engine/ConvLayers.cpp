/*
 * Slides kernels over channels-last images and turns each output position into a vector of filter
 * results. The full convolution copies windows into a patch matrix and leaves the arithmetic to
 * one matrix product per stripe of output rows, while the depthwise and transposed forms add
 * products straight into an output that starts at zero. The layer classes wrap these routines:
 * constructors check that weight counts divide evenly, and OutputShape checks the input's depth
 * against them. Transform calls OutputShape before touching values, because the loops index
 * weights by that depth. WorkingValues mirrors the temporary buffers the same layer's Transform
 * allocates.
 */
#include "inference/engine/ConvLayers.h"

#include "inference/engine/MatrixProduct.h"

#include <Eigen/Core>

#include <algorithm>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowVector = Eigen::Matrix<float, 1, Eigen::Dynamic>;

// Patch matrices are filled for a stripe of output rows at a time, so their
// size stays near this many floats whatever the image size.
constexpr std::size_t PatchBudget = std::size_t(1) << 20;

// Placement of the window along both image axes; `out` is the number of output positions and
// `before` the padding ahead of the first input value.
struct Plane {
    AxisWindow rows, cols;
};

Plane PlacePlane(const Shape& input, const ConvGeometry& g) {
    return {PlaceWindow(input[Height], g.kh, g.sy, g.dy, g.padding),
            PlaceWindow(input[Width], g.kw, g.sx, g.dx, g.padding)};
}

// Only height, width and depth change; the leading slots carry over, so the output has as many
// images as the input.
Shape ConvOutputShape(const Shape& input, const Plane& plane, std::size_t depth) {
    Shape shape = input;
    shape[Height] = plane.rows.out;
    shape[Width] = plane.cols.out;
    shape[Depth] = depth;
    return shape;
}

// Input row or column of kernel tap t at output position o; false outside.
bool Source(std::size_t o, std::size_t t, std::size_t s, std::size_t d, std::size_t before,
            std::size_t n, std::size_t& at) {
    // With stride 1, dilation 1, before 1 and n 5, output 1 and tap 2 give 3 and read input 2.
    // Output 0 with tap 0 gives 0, which is padding, and output 4 with tap 2 gives 6, one past the
    // last input.
    const std::size_t shifted = o * s + t * d;
    if (shifted < before || shifted - before >= n)
        return false;
    at = shifted - before;
    return true;
}

// Copies n floats inline; most copies here are a few floats long.
void CopyFloats(const float* source, std::size_t n, float* target) {
    Eigen::Map<Eigen::VectorXf>(target, static_cast<Eigen::Index>(n)) =
        Eigen::Map<const Eigen::VectorXf>(source, static_cast<Eigen::Index>(n));
}

// Output columns [first, last) whose undilated window row lies inside the
// input row, so that its kw taps are one contiguous run of values.
struct Interior {
    std::size_t first = 0, last = 0;
};

// A dilated window has gaps and an input narrower than the kernel holds no full window, so both
// give an empty range and every column goes through FillTaps. The width test also keeps the
// unsigned width - kw below from wrapping.
Interior InteriorColumns(const ConvGeometry& g, const Plane& plane, std::size_t width) {
    if (g.dx != 1 || width < g.kw)
        return {};
    // Rounds before / sx up to the first column that starts at or after input column 0. For width
    // 5, kw 3, sx 1, before 1 and out 5, first is 1 and last is min(5, 3 + 1) = 4, so columns 1 to
    // 3 are copied whole while 0 and 4 are filled tap by tap.
    const std::size_t first = (plane.cols.before + g.sx - 1) / g.sx;
    const std::size_t last = std::min(plane.cols.out, (width - g.kw + plane.cols.before) / g.sx + 1);
    // The cap at `out` can leave last below first; the max turns that into an empty range.
    return {first, std::max(first, last)};
}

// Writes the taps of kernel row ky for output column x from input row `row`
// (null when the kernel row falls into the padding).
void FillTaps(const float* row, const Shape& in, const ConvGeometry& g, const Plane& plane, std::size_t x,
              float* patch) {
    const std::size_t cin = in[Depth];
    // The patch pointer advances for padded taps too, so each tap keeps its fixed place and
    // padding reads as zeros.
    for (std::size_t kx = 0; kx < g.kw; ++kx, patch += cin) {
        std::size_t ix = 0;
        if (row && Source(x, kx, g.sx, g.dx, plane.cols.before, in[Width], ix))
            CopyFloats(row + ix * cin, cin, patch);
        else
            std::fill_n(patch, cin, 0.0f);
    }
}

// Writes the patches of output rows [y0, y0 + rows) of one image into m,
// one kernel row at a time along each output row.
void FillPatches(const float* image, const Shape& in, const ConvGeometry& g, const Plane& plane,
                 std::size_t y0, std::size_t rows, RowMatrix& m) {
    // Expects m to be sized to rows * outW by k already. Every float of it is written, by copy or
    // as zero, so nothing left over from an earlier stripe survives.
    const std::size_t cin = in[Depth];
    const std::size_t outW = plane.cols.out;
    const std::size_t run = g.kw * cin;
    const std::size_t k = g.kh * run;
    const Interior interior = InteriorColumns(g, plane, in[Width]);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t ky = 0; ky < g.kh; ++ky) {
            std::size_t iy = 0;
            const float* row = Source(y0 + r, ky, g.sy, g.dy, plane.rows.before, in[Height], iy)
                                   ? image + iy * in[Width] * cin
                                   : nullptr;
            // Patch (r, x) is matrix row r * outW + x and its kernel row ky starts ky * run floats
            // in. Stepping by k therefore reaches the same kernel row of the next column's patch.
            float* patch = m.data() + r * outW * k + ky * run;
            for (std::size_t x = 0; x < outW; ++x, patch += k) {
                if (row && x >= interior.first && x < interior.last)
                    CopyFloats(row + (x * g.sx - plane.cols.before) * cin, run, patch);
                else
                    FillTaps(row, in, g, plane, x, patch);
            }
        }
}

// Output rows whose patches are filled at once.
std::size_t StripeRows(std::size_t outW, std::size_t k) {
    // With outW 224 and k 576 a row takes 129024 floats, so 8 rows fit the budget. A single row
    // larger than the budget still gives 1, since a stripe of 0 would keep Convolve's row loop
    // from advancing; the inner max avoids dividing by zero.
    return std::max<std::size_t>(1, PatchBudget / std::max<std::size_t>(1, outW * k));
}

// The patch stripe and the transposed kernels that Convolve holds.
std::size_t ConvolveWorking(const Shape& input, const ConvGeometry& g, std::size_t filters) {
    // Counts a full stripe even if the image has fewer output rows or Convolve needs no patches,
    // so this is an upper bound.
    const std::size_t k = g.kh * g.kw * input[Depth];
    const std::size_t outW = PlacePlane(input, g).cols.out;
    return StripeRows(outW, k) * outW * k + k * filters;
}

// Dilation does not matter here, as the only tap has index 0. Padding is not covered, so Convolve
// tests it separately.
bool IsPointwise(const ConvGeometry& g) {
    return g.kh == 1 && g.kw == 1 && g.sy == 1 && g.sx == 1;
}

// The count must be a multiple of the bias size, one bias value per channel. The early return
// matters because an empty bias would make the outer step 0 and the loop endless.
void AddBias(float* values, std::size_t count, const std::vector<float>& bias) {
    if (bias.empty())
        return;
    for (std::size_t i = 0; i < count; i += bias.size())
        for (std::size_t o = 0; o < bias.size(); ++o)
            values[i + o] += bias[o];
}

// Derives the input depth from the weight count: 864 weights for 32 filters of 3x3 give 864 / 288
// = 3. A zero on either side is refused, which also rejects an empty bias where its length is the
// filter count.
std::size_t KernelInputDepth(std::size_t weights, std::size_t perChannel, const std::string& name) {
    if (perChannel == 0 || weights == 0 || weights % perChannel != 0)
        throw std::runtime_error("invalid number of weights in layer " + name);
    return weights / perChannel;
}

void CheckDepth(const Shape& input, std::size_t depth, const std::string& name) {
    if (input[Depth] != depth)
        throw std::runtime_error("layer " + name + " expects depth " + std::to_string(depth) +
                                 " but got " + std::to_string(input[Depth]));
}

// An empty bias means none and passes; otherwise there must be one value per channel.
void CheckBias(const std::vector<float>& bias, std::size_t count, const std::string& name) {
    if (!bias.empty() && bias.size() != count)
        throw std::runtime_error("size of bias does not match in layer " + name);
}

}  // namespace

Tensor Convolve(const Tensor& input, const ConvGeometry& g, const std::vector<float>& weights,
                std::size_t filters, const std::vector<float>& bias, const Activation& activation) {
    const std::size_t cin = input.shape[Depth];
    const std::size_t k = g.kh * g.kw * cin;
    // The bias cannot be left out here: its length must equal the filter count, because each
    // result row is first set to it.
    if (bias.size() != filters || weights.size() != filters * k)
        throw std::runtime_error("invalid number of weights for a convolution");
    const Plane plane = PlacePlane(input.shape, g);
    // Clearing is unnecessary, since each stripe overwrites its result rows with the bias before
    // the product is added.
    Tensor output = Tensor::Uninitialized(ConvOutputShape(input.shape, plane, filters));
    // Kernels as a k x filters matrix, the right-hand side of the product.
    const RowMatrix kernels = Eigen::Map<const RowMatrix>(weights.data(), static_cast<Eigen::Index>(filters),
                                                          static_cast<Eigen::Index>(k)).transpose();
    const std::size_t inPlane = input.shape[Height] * input.shape[Width] * cin;
    const std::size_t outW = plane.cols.out;
    const std::size_t outPlane = plane.rows.out * outW * filters;
    const std::size_t stripe = StripeRows(outW, k);
    // Lives outside the loops so that Eigen keeps the buffer while successive stripes have the
    // same size.
    RowMatrix patches;
    for (std::size_t image = 0; image < input.Images(); ++image) {
        const float* in = input.values.data() + image * inPlane;
        float* out = output.values.data() + image * outPlane;
        for (std::size_t y0 = 0; y0 < plane.rows.out; y0 += stripe) {
            // The last stripe takes what is left: 20 output rows with a stripe of 8 run as 8, 8
            // and 4.
            const std::size_t rows = std::min(stripe, plane.rows.out - y0);
            const auto pixels = static_cast<Eigen::Index>(rows * outW);
            Eigen::Map<RowMatrix> result(out + y0 * outW * filters, pixels,
                                         static_cast<Eigen::Index>(filters));
            // Starting from the bias and adding the product spares a pass
            // that would first clear the result.
            result.rowwise() = Eigen::Map<const RowVector>(bias.data(), static_cast<Eigen::Index>(filters));
            // For an unpadded 1x1 kernel at stride 1 each patch is just the pixel's own depth
            // vector, so the input already is the patch matrix and no copy is made. The offset
            // counts input pixels by outW, which holds because both grids coincide in that case.
            const float* lhs = in + y0 * outW * cin;
            if (!IsPointwise(g) || plane.rows.before != 0 || plane.cols.before != 0) {
                patches.resize(pixels, static_cast<Eigen::Index>(k));
                FillPatches(in, input.shape, g, plane, y0, rows, patches);
                lhs = patches.data();
            }
            MultiplyAdd(lhs, kernels.data(), result.data(), rows * outW, k, filters);
            // A stripe consists of whole depth vectors, so an activation that works along the last
            // axis, such as softmax, sees complete groups. An empty function leaves the values
            // linear.
            if (activation)
                activation(result.data(), static_cast<std::size_t>(result.size()), filters);
        }
    }
    return output;
}

// Expects c * kh * kw kernel values, which the layers below establish through their OutputShape
// before calling. Channels never mix: each output channel sums only its own input channel.
Tensor ConvolveDepthwise(const Tensor& input, const ConvGeometry& g,
                         const std::vector<float>& kernels, const std::vector<float>& bias) {
    const std::size_t c = input.shape[Depth];
    const Plane plane = PlacePlane(input.shape, g);
    Tensor output(ConvOutputShape(input.shape, plane, c));
    // Taps reordered to (ky, kx, c) so the innermost loop runs along depth.
    std::vector<float> taps(kernels.size());
    // With 2x2 kernels and 3 channels, tap 2 of channel 1 moves from index 1 * 4 + 2 = 6 to 2 * 3
    // + 1 = 7.
    for (std::size_t ch = 0; ch < c; ++ch)
        for (std::size_t t = 0; t < g.kh * g.kw; ++t)
            taps[t * c + ch] = kernels[ch * g.kh * g.kw + t];
    const std::size_t inPlane = input.shape[Height] * input.shape[Width] * c;
    const std::size_t outPlane = plane.rows.out * plane.cols.out * c;
    for (std::size_t image = 0; image < input.Images(); ++image) {
        const float* in = input.values.data() + image * inPlane;
        float* out = output.values.data() + image * outPlane;
        for (std::size_t y = 0; y < plane.rows.out; ++y)
            for (std::size_t x = 0; x < plane.cols.out; ++x) {
                float* target = out + (y * plane.cols.out + x) * c;
                for (std::size_t ky = 0; ky < g.kh; ++ky) {
                    std::size_t iy = 0;
                    // Skipping a kernel row outside the image equals multiplying by zero padding,
                    // because the target only accumulates.
                    if (!Source(y, ky, g.sy, g.dy, plane.rows.before, input.shape[Height], iy))
                        continue;
                    for (std::size_t kx = 0; kx < g.kw; ++kx) {
                        std::size_t ix = 0;
                        if (!Source(x, kx, g.sx, g.dx, plane.cols.before, input.shape[Width], ix))
                            continue;
                        const float* source = in + (iy * input.shape[Width] + ix) * c;
                        const float* tap = taps.data() + (ky * g.kw + kx) * c;
                        for (std::size_t ch = 0; ch < c; ++ch)
                            target[ch] += source[ch] * tap[ch];
                    }
                }
            }
    }
    // Added once after all taps are summed; inside the tap loops it would be counted once per tap.
    AddBias(output.values.data(), output.values.size(), bias);
    return output;
}

Conv2DLayer::Conv2DLayer(std::string name, ConvGeometry g, std::vector<float> weights,
                         std::vector<float> bias)
    : UnaryLayer(std::move(name)), FGeometry(g), FWeights(std::move(weights)), FBias(std::move(bias)) {
    // Called only for its check; the depth is derived again in OutputShape. The members are used
    // because the parameters have been moved from.
    KernelInputDepth(FWeights.size(), FBias.size() * g.kh * g.kw, Name());
}

// The number of filters is the bias length, and the depth the weights imply must match the
// input's.
Shape Conv2DLayer::OutputShape(const Shape& input) const {
    const std::size_t filters = FBias.size();
    CheckDepth(input, KernelInputDepth(FWeights.size(), filters * FGeometry.kh * FGeometry.kw, Name()), Name());
    return ConvOutputShape(input, PlacePlane(input, FGeometry), filters);
}

std::size_t Conv2DLayer::WorkingValues(const Shape& input) const {
    return ConvolveWorking(input, FGeometry, FBias.size());
}

Tensor Conv2DLayer::Transform(const Tensor& input) const {
    // The shape is discarded; the call makes a depth mismatch fail with the layer's name instead
    // of Convolve's general message.
    OutputShape(input.shape);
    return Convolve(input, FGeometry, FWeights, FBias.size(), FBias, FActivation);
}

// The stored function is handed to Convolve on each Transform and runs stripe by stripe. A later
// call replaces the earlier activation.
bool Conv2DLayer::TakeActivation(const Activation& activation) {
    FActivation = activation;
    return true;
}

DepthwiseConv2DLayer::DepthwiseConv2DLayer(std::string name, ConvGeometry g,
                                           std::vector<float> kernels, std::vector<float> bias)
    : UnaryLayer(std::move(name)), FGeometry(g), FKernels(std::move(kernels)), FBias(std::move(bias)) {
    // The kernel count fixes the number of channels. Rejecting a zero kernel size here also keeps
    // the division in OutputShape valid.
    CheckBias(FBias, KernelInputDepth(FKernels.size(), g.kh * g.kw, Name()), Name());
}

Shape DepthwiseConv2DLayer::OutputShape(const Shape& input) const {
    CheckDepth(input, FKernels.size() / (FGeometry.kh * FGeometry.kw), Name());
    return ConvOutputShape(input, PlacePlane(input, FGeometry), input[Depth]);
}

// Size of the reordered copy of the kernels, the one buffer ConvolveDepthwise needs besides its
// output.
std::size_t DepthwiseConv2DLayer::WorkingValues(const Shape&) const { return FKernels.size(); }

Tensor DepthwiseConv2DLayer::Transform(const Tensor& input) const {
    OutputShape(input.shape);
    return ConvolveDepthwise(input, FGeometry, FKernels, FBias);
}

SeparableConv2DLayer::SeparableConv2DLayer(std::string name, ConvGeometry g,
                                           std::vector<float> kernels, std::vector<float> pointwise,
                                           std::vector<float> bias)
    : UnaryLayer(std::move(name)), FGeometry(g), FKernels(std::move(kernels)),
      FPointwise(std::move(pointwise)), FBias(std::move(bias)) {
    const std::size_t cin = KernelInputDepth(FKernels.size(), g.kh * g.kw, Name());
    // Refuses empty pointwise weights and an empty bias; without it, both being empty would pass
    // the next test as 0 == cin * 0.
    KernelInputDepth(FPointwise.size(), FBias.size(), Name());
    // 288 kernel values of size 3x3 give 32 channels, so 64 filters need 32 * 64 = 2048 pointwise
    // weights.
    if (FPointwise.size() != cin * FBias.size())
        throw std::runtime_error("invalid number of weights in layer " + Name());
}

Shape SeparableConv2DLayer::OutputShape(const Shape& input) const {
    CheckDepth(input, FKernels.size() / (FGeometry.kh * FGeometry.kw), Name());
    return ConvOutputShape(input, PlacePlane(input, FGeometry), FBias.size());
}

// The depthwise result, then the pointwise product over it.
std::size_t SeparableConv2DLayer::WorkingValues(const Shape& input) const {
    // The intermediate keeps the input's depth; only the pointwise step changes it to the filter
    // count.
    const Shape spread = ConvOutputShape(input, PlacePlane(input, FGeometry), input[Depth]);
    return FKernels.size() + spread.Volume() + ConvolveWorking(spread, ConvGeometry{}, FBias.size());
}

Tensor SeparableConv2DLayer::Transform(const Tensor& input) const {
    OutputShape(input.shape);
    // No bias is passed here, so it enters once, in the pointwise step. The geometry's strides,
    // dilation and padding are used up here as well, and the second step runs with the default 1x1
    // geometry.
    const Tensor spread = ConvolveDepthwise(input, FGeometry, FKernels, {});
    return Convolve(spread, ConvGeometry{}, FPointwise, FBias.size(), FBias);
}

Conv2DTransposeLayer::Conv2DTransposeLayer(std::string name, ConvGeometry g,
                                           std::vector<float> weights, std::vector<float> bias)
    : UnaryLayer(std::move(name)), FGeometry(g), FWeights(std::move(weights)), FBias(std::move(bias)) {
    KernelInputDepth(FWeights.size(), FBias.size() * g.kh * g.kw, Name());
    // Transform spaces kernel taps one output position apart and has no dilation term.
    if (g.dy != 1 || g.dx != 1)
        throw std::runtime_error("Conv2DTranspose supports dilation 1 only");
}

Shape Conv2DTransposeLayer::OutputShape(const Shape& input) const {
    const ConvGeometry& g = FGeometry;
    const std::size_t cout = FBias.size();
    CheckDepth(input, KernelInputDepth(FWeights.size(), cout * g.kh * g.kw, Name()), Name());
    const bool same = g.padding == Padding::Same;
    Shape shape = input;
    // Seven input rows at stride 2 with a kernel of 3 give 14 rows for same padding and 6 * 2 + 3
    // = 15 otherwise.
    shape[Height] = same ? input[Height] * g.sy : (input[Height] - 1) * g.sy + g.kh;
    shape[Width] = same ? input[Width] * g.sx : (input[Width] - 1) * g.sx + g.kw;
    shape[Depth] = cout;
    shape.Volume();
    return shape;
}

// The products of one image's positions with every kernel tap.
std::size_t Conv2DTransposeLayer::WorkingValues(const Shape& input) const {
    // Weights divided by the input depth is cout * kh * kw, the column count of the product matrix
    // in Transform. It covers one image, as the buffer is reused for the next.
    return input[Height] * input[Width] * FWeights.size() / std::max<std::size_t>(1, input[Depth]);
}

Tensor Conv2DTransposeLayer::Transform(const Tensor& input) const {
    const ConvGeometry& g = FGeometry;
    const std::size_t cout = FBias.size();
    const Shape shape = OutputShape(input.shape);
    const std::size_t cin = input.shape[Depth];
    const std::size_t h = input.shape[Height], w = input.shape[Width];
    const bool same = g.padding == Padding::Same;
    const std::size_t outH = shape[Height], outW = shape[Width];
    // A kernel of 4 at stride 2 crops 1 and a kernel of 3 crops 0. Where the stride is at least
    // the kernel size nothing is cropped, and the guard keeps the unsigned difference from
    // wrapping.
    const std::size_t top = same && g.kh > g.sy ? (g.kh - g.sy) / 2 : 0;
    const std::size_t left = same && g.kw > g.sx ? (g.kw - g.sx) / 2 : 0;
    Tensor output(shape);
    // One matrix row per filter and tap, holding its cin weights.
    const Eigen::Map<const RowMatrix> kernels(FWeights.data(), static_cast<Eigen::Index>(cout * g.kh * g.kw),
                                              static_cast<Eigen::Index>(cin));
    RowMatrix spread;
    for (std::size_t image = 0; image < input.Images(); ++image) {
        const Eigen::Map<const RowMatrix> in(input.values.data() + image * h * w * cin,
                                             static_cast<Eigen::Index>(h * w), static_cast<Eigen::Index>(cin));
        // Row p holds what input position p contributes to every filter and tap. Writing without a
        // temporary is allowed because spread is not an operand of the product.
        spread.noalias() = in * kernels.transpose();
        float* out = output.values.data() + image * outH * outW * cout;
        for (std::size_t p = 0; p < h * w; ++p)
            for (std::size_t ky = 0; ky < g.kh; ++ky) {
                const std::size_t oy = (p / w) * g.sy + ky;
                // With 7 rows, stride 2, kernel 4 and top 1, row 0 tap 0 lands at 0 and is
                // cropped, while row 6 tap 3 lands at 15, which is 14 after the crop and outside
                // the 14 output rows.
                if (oy < top || oy - top >= outH)
                    continue;
                for (std::size_t kx = 0; kx < g.kw; ++kx) {
                    const std::size_t ox = (p % w) * g.sx + kx;
                    if (ox < left || ox - left >= outW)
                        continue;
                    float* target = out + ((oy - top) * outW + (ox - left)) * cout;
                    // Windows of neighbouring positions overlap when the kernel exceeds the
                    // stride, so contributions are added. The column index follows the weight
                    // layout: filter 1, ky 2, kx 0 of a 3x3 kernel is (3 + 2) * 3 = 15.
                    for (std::size_t o = 0; o < cout; ++o)
                        target[o] += spread(static_cast<Eigen::Index>(p),
                                            static_cast<Eigen::Index>((o * g.kh + ky) * g.kw + kx));
                }
            }
    }
    // Comes after the scatter, so overlapping windows do not add the bias repeatedly.
    AddBias(output.values.data(), output.values.size(), FBias);
    return output;
}

}  // namespace zentrel::dravik
