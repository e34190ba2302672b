#pragma once
// Convolutions on channels-last images, each (dim5, dim4) slice on its own.
// Weights are kept in the file's layout: (cout, kh, kw, cin) for full and
// transposed convolutions, (cin, kh, kw) for depthwise kernels.

#include "inference/engine/Layer.h"
#include "inference/engine/Window.h"

#include <vector>

namespace zentrel::dravik {

struct ConvGeometry {
    std::size_t kh = 1, kw = 1;  // kernel size
    std::size_t sy = 1, sx = 1;  // strides
    std::size_t dy = 1, dx = 1;  // dilation
    Padding padding = Padding::Valid;
};

// Plain convolution as a matrix product of image patches and kernels; the
// activation, when given, is applied to each stripe of output rows.
Tensor Convolve(const Tensor& input, const ConvGeometry& g, const std::vector<float>& weights,
                std::size_t filters, const std::vector<float>& bias, const Activation& activation = {});

// One kernel per channel; bias may be empty.
Tensor ConvolveDepthwise(const Tensor& input, const ConvGeometry& g,
                         const std::vector<float>& kernels, const std::vector<float>& bias);

class Conv2DLayer : public UnaryLayer {
public:
    Conv2DLayer(std::string name, ConvGeometry g, std::vector<float> weights,
                std::vector<float> bias);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;
    std::size_t WorkingValues(const Shape& input) const override;
    bool TakeActivation(const Activation& activation) override;

private:
    ConvGeometry FGeometry;
    std::vector<float> FWeights;
    std::vector<float> FBias;
    Activation FActivation;
};

class DepthwiseConv2DLayer : public UnaryLayer {
public:
    DepthwiseConv2DLayer(std::string name, ConvGeometry g, std::vector<float> kernels,
                         std::vector<float> bias);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;
    std::size_t WorkingValues(const Shape& input) const override;

private:
    ConvGeometry FGeometry;
    std::vector<float> FKernels;
    std::vector<float> FBias;
};

// Depthwise step without bias, then a 1x1 convolution with bias.
class SeparableConv2DLayer : public UnaryLayer {
public:
    SeparableConv2DLayer(std::string name, ConvGeometry g, std::vector<float> kernels,
                         std::vector<float> pointwise, std::vector<float> bias);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;
    std::size_t WorkingValues(const Shape& input) const override;

private:
    ConvGeometry FGeometry;
    std::vector<float> FKernels;
    std::vector<float> FPointwise;
    std::vector<float> FBias;
};

// Transposed convolution as TensorFlow defines it: every input position
// scatters its kernel onto the output at stride spacing; `same` crops
// floor((k - s) / 2) at the top and left to n * s positions.
class Conv2DTransposeLayer : public UnaryLayer {
public:
    Conv2DTransposeLayer(std::string name, ConvGeometry g, std::vector<float> weights,
                         std::vector<float> bias);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;
    std::size_t WorkingValues(const Shape& input) const override;

private:
    ConvGeometry FGeometry;
    std::vector<float> FWeights;
    std::vector<float> FBias;
};

}  // namespace zentrel::dravik
