#pragma once
// A layer of a model graph: its name, the nodes it is called at (one per use,
// so a shared layer has several), the computation, and an optional fused
// activation applied to every output.

#include "inference/engine/Activation.h"
#include "inference/engine/Tensor.h"

#include <memory>
#include <string>
#include <vector>

namespace zentrel::dravik {

// Output `tensor` of node `node` of layer `layer`.
struct Connection {
    std::string layer;
    std::size_t node = 0;
    std::size_t tensor = 0;
};

// The inbound tensors of one call of a layer.
using Node = std::vector<Connection>;

// What one call of a layer needs, worked out from the input shapes alone:
// the shapes of its outputs and the values it holds meanwhile besides its
// inputs and outputs.
struct Footprint {
    std::vector<Shape> outputs;
    std::size_t working = 0;
};

// Sum of the volumes of the shapes.
std::size_t TotalVolume(const std::vector<Shape>& shapes);

class Layer {
public:
    explicit Layer(std::string name) : FName(std::move(name)) {}
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    const std::string& Name() const { return FName; }
    const std::vector<Node>& Nodes() const { return FNodes; }
    void SetNodes(std::vector<Node> nodes) { FNodes = std::move(nodes); }
    void SetActivation(Activation activation);

    // The listed node that a connection's node index refers to.
    virtual std::size_t NodePosition(std::size_t nodeIndex) const { return nodeIndex; }

    Tensors Run(const TensorRefs& inputs) const;
    // Checks the input shapes as Run would and gives its footprint.
    virtual Footprint Plan(const std::vector<Shape>& inputs) const = 0;

protected:
    virtual Tensors Apply(const TensorRefs& inputs) const = 0;
    // A layer that applies the activation itself, while its output is still
    // in the cache, keeps it and returns true.
    virtual bool TakeActivation(const Activation&) { return false; }

private:
    std::string FName;
    std::vector<Node> FNodes;
    Activation FActivation;
};

using LayerPtr = std::unique_ptr<Layer>;

// A layer with exactly one input and one output.
class UnaryLayer : public Layer {
public:
    using Layer::Layer;
    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensors Apply(const TensorRefs& inputs) const final;
    virtual Tensor Transform(const Tensor& input) const = 0;
    virtual Shape OutputShape(const Shape& input) const = 0;
    virtual std::size_t WorkingValues(const Shape&) const { return 0; }

private:
    void RequireOneInput(std::size_t count) const;
};

}  // namespace zentrel::dravik
