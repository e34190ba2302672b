#pragma once
// Max and average pooling over height and width, and the global forms.

#include "inference/engine/Layer.h"
#include "inference/engine/Window.h"

namespace zentrel::dravik {

enum class PoolKind { Max, Average };

struct PoolGeometry {
    std::size_t ph = 1, pw = 1;  // pool size
    std::size_t sy = 1, sx = 1;  // strides
    Padding padding = Padding::Valid;
};

// Max ignores padded cells; average divides by the number of real cells.
class Pooling2DLayer : public UnaryLayer {
public:
    Pooling2DLayer(std::string name, PoolKind kind, PoolGeometry g);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    PoolKind FKind;
    PoolGeometry FGeometry;
};

// Reduces every axis but depth; keepDims keeps the rank with sizes 1.
class GlobalPoolingLayer : public UnaryLayer {
public:
    GlobalPoolingLayer(std::string name, PoolKind kind, bool keepDims);

protected:
    Tensor Transform(const Tensor& input) const override;
    Shape OutputShape(const Shape& input) const override;

private:
    PoolKind FKind;
    bool FKeepDims;
};

}  // namespace zentrel::dravik
