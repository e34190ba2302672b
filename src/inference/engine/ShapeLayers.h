#pragma once
// Layers that move values without computing new ones: Flatten, Reshape,
// Permute, up-sampling, zero padding and cropping (the 1-D forms work along
// width).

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

// Reorders the axes: output axis i is input axis dims[i - 1] (Keras axes).
class PermuteLayer : public UnaryLayer {
public:
    PermuteLayer(std::string name, std::vector<int> dims);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    std::vector<int> FDims;
};

// The result has the given Keras rank (3 for UpSampling2D, 2 for 1-D).
class UpSampling2DLayer : public UnaryLayer {
public:
    UpSampling2DLayer(std::string name, std::size_t sy, std::size_t sx, bool bilinear, int rank);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    std::size_t FSy, FSx;
    bool FBilinear;
    int FRank;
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
