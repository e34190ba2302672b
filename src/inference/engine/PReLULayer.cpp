/*
 * Scales the non-positive values of a tensor by learned factors. AlphaShape derives the shape of
 * the factors from the input and checks their number; OutputShape and Transform both go through
 * it, so a mismatch throws before any factor is read.
 */
#include "inference/engine/PReLULayer.h"

#include <stdexcept>

namespace zentrel::dravik {

PReLULayer::PReLULayer(std::string name, std::vector<float> alpha, std::vector<int> sharedAxes)
    : UnaryLayer(std::move(name)), FAlpha(std::move(alpha)), FSharedAxes(std::move(sharedAxes)) {}

// With axes 1 and 2 shared, a 4x4x8 input needs 1x1x8 = 8 factors.
Shape PReLULayer::AlphaShape(const Shape& input) const {
    Shape alphaShape = input;
    for (int axis : FSharedAxes)
        alphaShape[AxisToSlot(axis, input.rank)] = 1;
    if (alphaShape.Volume() != FAlpha.size())
        throw std::runtime_error("layer " + Name() + " has " + std::to_string(FAlpha.size()) +
                                 " alpha values for input " + ShapeText(input));
    return alphaShape;
}

Shape PReLULayer::OutputShape(const Shape& input) const {
    // Called for its check alone; the shape itself is unchanged.
    AlphaShape(input);
    return input;
}

Tensor PReLULayer::Transform(const Tensor& input) const {
    const Shape alphaShape = AlphaShape(input.shape);
    Tensor output = input;
    std::size_t i = 0;
    for (std::size_t a = 0; a < input.shape[0]; ++a)
        for (std::size_t b = 0; b < input.shape[1]; ++b)
            for (std::size_t y = 0; y < input.shape[2]; ++y)
                for (std::size_t x = 0; x < input.shape[3]; ++x)
                    for (std::size_t z = 0; z < input.shape[4]; ++z, ++i) {
                        const std::size_t at[5] = {a, b, y, x, z};
                        // Row-major index into the factors, in which a slot of size 1 adds
                        // nothing, so positions along a shared axis read the same factor.
                        std::size_t k = 0;
                        for (int s = 0; s < 5; ++s)
                            k = k * alphaShape[s] + (alphaShape[s] == 1 ? 0 : at[s]);
                        if (output.values[i] <= 0)
                            output.values[i] *= FAlpha[k];
                    }
    return output;
}

}  // namespace zentrel::dravik
