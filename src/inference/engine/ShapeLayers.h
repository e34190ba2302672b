#pragma once
// Layers that move values without computing new ones: Flatten, Reshape,
// UpSampling2D, ZeroPadding2D and Cropping2D.

#include "inference/engine/Layer.h"

#include <vector>

namespace zentrel::dravik {

// Flatten (an empty target) or Reshape (sizes; -1 is inferred).
class ReshapeLayer : public UnaryLayer {
public:
    ReshapeLayer(std::string name, std::vector<long long> target);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    std::vector<long long> FTarget;
};

class UpSampling2DLayer : public UnaryLayer {
public:
    UpSampling2DLayer(std::string name, std::size_t sy, std::size_t sx, bool bilinear);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    std::size_t FSy, FSx;
    bool FBilinear;
};

// Adds (positive margins) or removes (cropping) rows and columns.
struct Margins {
    std::size_t top = 0, bottom = 0, left = 0, right = 0;
};

class ZeroPadding2DLayer : public UnaryLayer {
public:
    ZeroPadding2DLayer(std::string name, Margins margins);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    Margins FMargins;
};

class Cropping2DLayer : public UnaryLayer {
public:
    Cropping2DLayer(std::string name, Margins margins);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    Margins FMargins;
};

}  // namespace zentrel::dravik
