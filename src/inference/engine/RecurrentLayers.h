#pragma once
// Recurrent layers over a sequence (rank 2: steps along width, features along
// depth): LSTM and GRU in Keras's weight layout (gates i, f, c, o and z, r, h
// side by side in one kernel), and Bidirectional, which runs a sequence
// through a forward and a backward layer and merges the two.

#include "inference/engine/Layer.h"

#include <vector>

namespace zentrel::dravik {

enum class CellKind { LSTM, GRU };

struct RecurrentConfig {
    CellKind kind = CellKind::LSTM;
    std::size_t units = 0;
    Activation activation;           // empty: linear
    Activation recurrentActivation;  // empty: linear
    bool returnSequences = false;
    bool returnState = false;
    bool goBackwards = false;
    bool resetAfter = false;  // GRU: reset gate applied after the recurrent product
};

struct RecurrentWeights {
    std::vector<float> kernel;         // (features, gates * units)
    std::vector<float> recurrent;      // (units, gates * units)
    std::vector<float> bias;           // gates * units
    std::vector<float> recurrentBias;  // gates * units, GRU with reset after only
};

// One direction of a recurrent layer. The steps run in a loop; the input
// projections are computed a block of steps at a time, so a long sequence
// holds only its input, its output and one block.
class RecurrentCell {
public:
    RecurrentCell(const std::string& name, RecurrentConfig config, RecurrentWeights weights);

    std::size_t StateCount() const { return FConfig.kind == CellKind::LSTM ? 2 : 1; }
    bool ReturnsSequences() const { return FConfig.returnSequences; }
    bool ReturnsState() const { return FConfig.returnState; }

    // The output (every step, or the last) followed by the final states;
    // `initial` holds StateCount() states or none (zeros).
    Tensors Run(const Tensor& input, const TensorRefs& initial) const;
    Footprint Plan(const Shape& input) const;

private:
    std::size_t Gates() const { return FConfig.kind == CellKind::LSTM ? 4 : 3; }
    std::size_t BlockSteps() const;
    std::size_t Features(const Shape& input) const;

    std::string FName;
    RecurrentConfig FConfig;
    RecurrentWeights FWeights;
};

// LSTM, GRU and their CuDNN forms. Inputs: the sequence, optionally followed
// by the initial states. Outputs: the output, then the states when asked.
class RecurrentLayer : public Layer {
public:
    RecurrentLayer(std::string name, RecurrentCell cell);
    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensors Apply(const TensorRefs& inputs) const override;

private:
    void RequireInputs(std::size_t count) const;

    RecurrentCell FCell;
};

enum class MergeMode { Concat, Sum, Mul, Ave, None };

// The backward cell runs the sequence from its end; its output sequence is
// turned round again before the two are merged. Outputs: the merged output
// (or both, for MergeMode::None), then the forward and the backward states
// when asked.
class BidirectionalLayer : public Layer {
public:
    BidirectionalLayer(std::string name, RecurrentCell forward, RecurrentCell backward, MergeMode mode);
    Footprint Plan(const std::vector<Shape>& inputs) const override;

protected:
    Tensors Apply(const TensorRefs& inputs) const override;

private:
    void RequireOneInput(std::size_t count) const;

    RecurrentCell FForward;
    RecurrentCell FBackward;
    MergeMode FMode;
};

}  // namespace zentrel::dravik
