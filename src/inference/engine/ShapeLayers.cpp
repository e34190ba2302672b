/*
 * Implements the layers that rearrange, repeat, pad or cut the values of one input tensor. Each
 * layer works out and checks its result shape in OutputShape, and its Transform calls that first,
 * so a shape that cannot be served throws before values are moved. Transform then fills a tensor
 * of that shape, relying on depth changing fastest in memory and width next. Padding and cropping
 * share CopyWindow, and bilinear up-sampling takes its source positions from BlendAt. The layers
 * keep just their settings from construction, so one run leaves nothing behind for the next.
 */
#include "inference/engine/ShapeLayers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

// Copies the rows/columns [y0, y0 + h) x [x0, x0 + w) of the input image at
// the target offset (ty, tx) of the output image, for every image.
void CopyWindow(const Tensor& input, Tensor& output, std::size_t y0, std::size_t x0,
                std::size_t h, std::size_t w, std::size_t ty, std::size_t tx) {
    // Pixels of a row are adjacent, so one copy of w * c floats moves a whole window row. With
    // dim5 given as 0, `image` may run past Dim4 in Index and still land on the right image, so
    // one counter covers all dim5 * dim4 of them. The caller must keep both windows inside their
    // tensors.
    const std::size_t c = input.shape[Depth];
    for (std::size_t image = 0; image < input.Images(); ++image)
        for (std::size_t y = 0; y < h; ++y)
            std::copy_n(input.values.data() + input.Index(0, image, y0 + y, x0, 0), w * c,
                        output.values.data() + output.Index(0, image, ty + y, tx, 0));
}

// Bilinear source position with half-pixel centres, clamped at the edges.
struct Blend {
    // The two neighbouring source rows or columns; they are equal at the far edge, where the
    // weight then has no effect.
    std::size_t low = 0, high = 0;
    float weight = 0;  // share of high
};

// Maps output position o back to the source axis of n positions. With scale 2 and n = 4, o = 1
// gives 1.5 / 2 - 0.5 = 0.25, so positions 0 and 1 are mixed with a quarter of the second. o = 0
// gives -0.25 and is clamped to 0; o = 7 gives 3.25, where low and high are both 3. n must be at
// least 1, or n - 1 would wrap round.
Blend BlendAt(std::size_t o, std::size_t scale, std::size_t n) {
    const float source = std::max(0.0f, (static_cast<float>(o) + 0.5f) / static_cast<float>(scale) - 0.5f);
    const auto low = std::min(static_cast<std::size_t>(source), n - 1);
    return {low, std::min(low + 1, n - 1), source - static_cast<float>(low)};
}

}  // namespace

ReshapeLayer::ReshapeLayer(std::string name, std::vector<long long> target)
    : UnaryLayer(std::move(name)), FTarget(std::move(target)) {
    // ShapeFromSizes keeps just the last five sizes, so a longer target would lose its leading
    // ones without notice.
    if (FTarget.size() > 5)
        throw std::runtime_error("layer " + Name() + " reshapes to more than 5 dimensions");
}

Tensor ReshapeLayer::Transform(const Tensor& input) const {
    // Both shapes use the same memory order, so the values are taken over in sequence and only the
    // sizes change.
    return Tensor(OutputShape(input.shape), input.values);
}

Shape ReshapeLayer::OutputShape(const Shape& input) const {
    const std::size_t volume = input.Volume();
    // Flatten gives rank 1, with all values along depth.
    if (FTarget.empty())
        return ShapeFromSizes({static_cast<long long>(volume)});
    std::vector<long long> sizes = FTarget;
    long long known = 1;
    auto open = sizes.end();
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        // The first negative size becomes the open one. A second negative, a zero or a size above
        // the volume throws, since none of them can lead to a matching shape.
        if (*it < 0 && open == sizes.end())
            open = it;
        else if (*it <= 0 || *it > static_cast<long long>(volume))
            throw std::runtime_error("layer " + Name() + " cannot reshape " + ShapeText(input));
        else
            known *= *it;
    }
    // With 96 values and the target [-1, 4, 8], `known` is 32 and the open size becomes 3.
    if (open != sizes.end() && known > 0)
        *open = static_cast<long long>(volume) / known;
    Shape shape = ShapeFromSizes(sizes);
    // Also catches an open size that did not divide evenly: 100 values over 32 give 3 as well, but
    // 3 * 4 * 8 is 96, not 100.
    if (shape.Volume() != volume)
        throw std::runtime_error("layer " + Name() + " cannot reshape " + ShapeText(input) +
                                 " to " + ShapeText(shape));
    return shape;
}

PermuteLayer::PermuteLayer(std::string name, std::vector<int> dims)
    : UnaryLayer(std::move(name)), FDims(std::move(dims)) {
    // Once sorted, a permutation reads 1, 2, ..., n. Duplicates and gaps show up as a mismatch:
    // [1, 1, 3] fails at its second entry.
    std::vector<int> sorted = FDims;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != static_cast<int>(i) + 1 || sorted.size() > 5)
            throw std::runtime_error("layer " + Name() + " needs a permutation of the axes 1 to n");
}

Shape PermuteLayer::OutputShape(const Shape& input) const {
    // The count must match the rank, because AxisToSlot counts the axes against it. Slots in front
    // of the rank keep the input's sizes.
    if (static_cast<int>(FDims.size()) != input.rank)
        throw std::runtime_error("layer " + Name() + " cannot permute " + ShapeText(input));
    Shape shape = input;
    for (int axis = 1; axis <= input.rank; ++axis)
        shape[AxisToSlot(axis, input.rank)] = input[AxisToSlot(FDims[axis - 1], input.rank)];
    return shape;
}

Tensor PermuteLayer::Transform(const Tensor& input) const {
    const Shape& in = input.shape;
    Tensor output = Tensor::Uninitialized(OutputShape(in));
    // Step in the input values for one step along each output slot.
    std::array<std::size_t, 5> inStride{}, step{};
    inStride[4] = 1;
    for (int s = 3; s >= 0; --s)
        inStride[s] = inStride[s + 1] * in[s + 1];
    // Starting from the input's strides covers the slots in front of the rank, which are not
    // permuted.
    step = inStride;
    for (int axis = 1; axis <= in.rank; ++axis)
        step[AxisToSlot(axis, in.rank)] = inStride[AxisToSlot(FDims[axis - 1], in.rank)];
    const Shape& out = output.shape;
    float* target = output.values.data();
    // The loops follow the output's memory order, so `target` just moves forward and writes each
    // value once, as the uninitialized tensor needs.
    for (std::size_t a = 0; a < out[0]; ++a)
        for (std::size_t b = 0; b < out[1]; ++b)
            for (std::size_t y = 0; y < out[2]; ++y)
                for (std::size_t x = 0; x < out[3]; ++x) {
                    const float* source =
                        input.values.data() + a * step[0] + b * step[1] + y * step[2] + x * step[3];
                    for (std::size_t z = 0; z < out[4]; ++z)
                        *target++ = source[z * step[4]];
                }
    return output;
}

UpSampling2DLayer::UpSampling2DLayer(std::string name, std::size_t sy, std::size_t sx, bool bilinear, int rank)
    : UnaryLayer(std::move(name)), FSy(sy), FSx(sx), FBilinear(bilinear), FRank(rank) {}

Shape UpSampling2DLayer::OutputShape(const Shape& input) const {
    Shape shape = input;
    shape[Height] *= FSy;
    shape[Width] *= FSx;
    shape.rank = FRank;
    // Called for its check alone: it throws when the enlarged tensor goes over the size limit.
    shape.Volume();
    return shape;
}

Tensor UpSampling2DLayer::Transform(const Tensor& input) const {
    const Shape& in = input.shape;
    const Shape shape = OutputShape(in);
    Tensor output = Tensor::Uninitialized(shape);
    const std::size_t c = in[Depth];
    for (std::size_t image = 0; image < input.Images(); ++image)
        for (std::size_t y = 0; y < shape[Height]; ++y)
            for (std::size_t x = 0; x < shape[Width]; ++x) {
                float* target = output.values.data() + output.Index(0, image, y, x, 0);
                // Nearest neighbour: the integer division repeats each source pixel, so with a
                // factor of 2 the output rows 0 and 1 read row 0, and 2 and 3 read row 1.
                if (!FBilinear) {
                    std::copy_n(input.values.data() + input.Index(0, image, y / FSy, x / FSx, 0), c, target);
                    continue;
                }
                const Blend by = BlendAt(y, FSy, in[Height]), bx = BlendAt(x, FSx, in[Width]);
                const auto at = [&](std::size_t iy, std::size_t ix) {
                    return input.values.data() + input.Index(0, image, iy, ix, 0);
                };
                const float *a = at(by.low, bx.low), *b = at(by.low, bx.high);
                const float *d = at(by.high, bx.low), *e = at(by.high, bx.high);
                // Blends along width in the upper and lower row first, then between the two along
                // height. With a = 0, b = 4 and a width weight of 0.25, `top` is 1.
                for (std::size_t z = 0; z < c; ++z) {
                    const float top = a[z] + (b[z] - a[z]) * bx.weight;
                    const float bottom = d[z] + (e[z] - d[z]) * bx.weight;
                    target[z] = top + (bottom - top) * by.weight;
                }
            }
    return output;
}

ZeroPadding2DLayer::ZeroPadding2DLayer(std::string name, Margins margins)
    : UnaryLayer(std::move(name)), FMargins(margins) {}

Shape ZeroPadding2DLayer::OutputShape(const Shape& input) const {
    Shape shape = input;
    shape[Height] += FMargins.top + FMargins.bottom;
    shape[Width] += FMargins.left + FMargins.right;
    return shape;
}

Tensor ZeroPadding2DLayer::Transform(const Tensor& input) const {
    const Shape& in = input.shape;
    // The zero-filling constructor is needed here, because CopyWindow writes just the inner window
    // and the margins keep their zeros.
    Tensor output(OutputShape(in));
    CopyWindow(input, output, 0, 0, in[Height], in[Width], FMargins.top, FMargins.left);
    return output;
}

Cropping2DLayer::Cropping2DLayer(std::string name, Margins margins)
    : UnaryLayer(std::move(name)), FMargins(margins) {}

Shape Cropping2DLayer::OutputShape(const Shape& in) const {
    // Must come before the subtractions, which are unsigned and would wrap round. A height of 10
    // with margins of 5 and 5 is refused, since nothing would be left; 4 and 5 leave one row.
    if (FMargins.top + FMargins.bottom >= in[Height] || FMargins.left + FMargins.right >= in[Width])
        throw std::runtime_error("layer " + Name() + " crops away all of " + ShapeText(in));
    Shape shape = in;
    shape[Height] -= FMargins.top + FMargins.bottom;
    shape[Width] -= FMargins.left + FMargins.right;
    return shape;
}

Tensor Cropping2DLayer::Transform(const Tensor& input) const {
    const Shape shape = OutputShape(input.shape);
    // Can stay unset, because the window copied below covers the whole output.
    Tensor output = Tensor::Uninitialized(shape);
    CopyWindow(input, output, FMargins.top, FMargins.left, shape[Height], shape[Width], 0, 0);
    return output;
}

}  // namespace zentrel::dravik
