/*
 * Runs LSTM and GRU cells over a sequence, alone or as a forward and backward pair. RecurrentCell
 * checks its weights once on construction, so that Run can view them as matrices without copying;
 * Plan gives the output shapes and memory that Run will need. RecurrentLayer passes on optional
 * initial states. BidirectionalLayer runs two cells on the same input, turns the backward sequence
 * round and merges the results. In both layers the outputs of Plan and Apply have to agree in
 * number and order.
 */
#include "inference/engine/RecurrentLayers.h"

#include <Eigen/Core>

#include <algorithm>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowVector = Eigen::Matrix<float, 1, Eigen::Dynamic>;
using ConstMatrixMap = Eigen::Map<const RowMatrix>;
using ConstVectorMap = Eigen::Map<const RowVector>;

// Input projections of this many values are computed at once.
constexpr std::size_t BlockBudget = std::size_t(1) << 18;

Eigen::Index Index(std::size_t n) { return static_cast<Eigen::Index>(n); }

// An empty function means a linear activation: the values stay as they are.
void Activate(const Activation& f, float* values, std::size_t count) {
    if (f)
        f(values, count, count);
}

Shape VectorShape(std::size_t n) {
    Shape shape;
    shape[Depth] = n;
    shape.rank = 1;
    return shape;
}

// Steps lie along the width and features along the depth, so one step is a contiguous run of n
// values.
Shape SequenceShape(std::size_t steps, std::size_t n) {
    Shape shape;
    shape[Width] = steps;
    shape[Depth] = n;
    shape.rank = 2;
    return shape;
}

// The state carried from step to step.
struct State {
    RowVector h, c;
};

}  // namespace

// The weights hold one block of units columns per gate, side by side. With 4 gates and 32 units
// the width is 128, and a kernel of 1280 values means 10 input features. Bias must be given in
// full, as Run adds it unconditionally.
RecurrentCell::RecurrentCell(const std::string& name, RecurrentConfig config, RecurrentWeights weights)
    : FName(name), FConfig(std::move(config)), FWeights(std::move(weights)) {
    const std::size_t width = Gates() * FConfig.units;
    // The test for zero units has to come first, since the width would then be zero and the
    // remainder undefined.
    if (FConfig.units == 0 || FWeights.kernel.empty() || FWeights.kernel.size() % width != 0 ||
        FWeights.recurrent.size() != FConfig.units * width)
        throw std::runtime_error("invalid number of weights in layer " + FName);
    if (FWeights.bias.size() != width ||
        (FConfig.resetAfter && FWeights.recurrentBias.size() != width))
        throw std::runtime_error("size of bias does not match in layer " + FName);
}

// With 4 gates and 64 units, 262144 / 256 gives blocks of 1024 steps. A cell wider than the budget
// still gets one step, without which the loop in Run would not advance.
std::size_t RecurrentCell::BlockSteps() const {
    return std::max<std::size_t>(1, BlockBudget / (Gates() * FConfig.units));
}

// The feature count follows from the kernel size, and the input must match it. The other axes must
// be 1: a cell handles one sequence, not a batch.
std::size_t RecurrentCell::Features(const Shape& input) const {
    const std::size_t features = FWeights.kernel.size() / (Gates() * FConfig.units);
    if (input[Dim5] != 1 || input[Dim4] != 1 || input[Height] != 1 || input[Depth] != features)
        throw std::runtime_error("layer " + FName + " expects a sequence of " + std::to_string(features) +
                                 " features but got " + ShapeText(input));
    return features;
}

// Features is called for its check. Outputs are listed in the order in which Run returns them: the
// sequence or last vector, then the states.
Footprint RecurrentCell::Plan(const Shape& input) const {
    Features(input);
    const std::size_t steps = input[Width], units = FConfig.units;
    Footprint footprint;
    footprint.outputs.push_back(FConfig.returnSequences ? SequenceShape(steps, units) : VectorShape(units));
    if (FConfig.returnState)
        footprint.outputs.insert(footprint.outputs.end(), StateCount(), VectorShape(units));
    // One block of projections exists at a time, so this stops growing once the sequence is longer
    // than a block. The second term leaves room for the row buffers and states.
    footprint.working = std::min(steps, BlockSteps()) * Gates() * units + 4 * Gates() * units;
    return footprint;
}

// Multiplies the input by the kernel in blocks, as that part does not depend on the state, then
// goes step by step for the recurrent part, which needs the h of the step before.
Tensors RecurrentCell::Run(const Tensor& input, const TensorRefs& initial) const {
    const std::size_t features = Features(input.shape);
    const std::size_t steps = input.shape[Width], units = FConfig.units, width = Gates() * units;
    const ConstMatrixMap kernel(FWeights.kernel.data(), Index(features), Index(width));
    const ConstMatrixMap recurrent(FWeights.recurrent.data(), Index(units), Index(width));
    const ConstVectorMap bias(FWeights.bias.data(), Index(width));
    // States start at zero unless given; the first initial tensor replaces h and the second c. The
    // values are copied, so the caller's tensors stay unchanged.
    State state{RowVector::Zero(Index(units)), RowVector::Zero(Index(units))};
    for (std::size_t i = 0; i < initial.size(); ++i) {
        if (initial[i]->values.size() != units)
            throw std::runtime_error("layer " + FName + " expects initial states of " + std::to_string(units) +
                                     " values but got " + ShapeText(initial[i]->shape));
        (i == 0 ? state.h : state.c) = ConstVectorMap(initial[i]->values.data(), Index(units));
    }
    Tensor output = Tensor::Uninitialized(FConfig.returnSequences ? SequenceShape(steps, units) : VectorShape(units));
    RowMatrix projected;
    RowVector gates(Index(width)), carried(Index(width));
    const std::size_t block = BlockSteps();
    for (std::size_t k0 = 0; k0 < steps; k0 += block) {
        const std::size_t rows = std::min(block, steps - k0);
        // Input rows [first, first + rows) hold the steps k0 .. k0 + rows - 1
        // of the walk, in reverse order when it goes backwards.
        const std::size_t first = FConfig.goBackwards ? steps - k0 - rows : k0;
        projected.noalias() = ConstMatrixMap(input.values.data() + first * features, Index(rows), Index(features)) * kernel;
        projected.rowwise() += bias;
        for (std::size_t k = k0; k < k0 + rows; ++k) {
            // Going backwards with 10 steps and blocks of 4, the first block projects input rows 6
            // to 9, and step 0 reads its row 3, which is input 9. The last block holds rows 0 and
            // 1, and step 9 ends on input 0.
            const std::size_t row = FConfig.goBackwards ? k0 + rows - 1 - k : k - k0;
            gates = projected.row(Index(row));
            float* g = gates.data();
            // The four LSTM blocks are, in order, input gate, forget gate, candidate and output
            // gate. The gates use the recurrent activation, the candidate the main one.
            if (FConfig.kind == CellKind::LSTM) {
                gates.noalias() += state.h * recurrent;
                Activate(FConfig.recurrentActivation, g, 2 * units);
                Activate(FConfig.activation, g + 2 * units, units);
                Activate(FConfig.recurrentActivation, g + 3 * units, units);
                // The forget gate scales the old cell state and the input gate the candidate. A
                // forget gate of 0.5, old state 4, input gate 1 and candidate 3 give 5.
                for (std::size_t j = 0; j < units; ++j)
                    state.c[Index(j)] = g[units + j] * state.c[Index(j)] + g[j] * g[2 * units + j];
                // Activation works in place, so it runs on a copy: c has to reach the next step
                // unactivated.
                state.h = state.c;
                Activate(FConfig.activation, state.h.data(), units);
                for (std::size_t j = 0; j < units; ++j)
                    state.h[Index(j)] *= g[3 * units + j];
            } else {
                // The three GRU blocks are update gate, reset gate and candidate. The first two
                // must be activated before the candidate is finished, because the reset gate
                // enters into it.
                const Eigen::Index u = Index(units);
                if (FConfig.resetAfter) {
                    // Here the reset gate scales the recurrent product, its own bias included. The
                    // product is therefore formed once for the three blocks and kept apart from
                    // the gates until the reset gate is known.
                    carried.noalias() = state.h * recurrent;
                    carried += ConstVectorMap(FWeights.recurrentBias.data(), Index(width));
                    gates.head(2 * u) += carried.head(2 * u);
                    Activate(FConfig.recurrentActivation, g, 2 * units);
                    gates.tail(u) += gates.segment(u, u).cwiseProduct(carried.tail(u));
                } else {
                    gates.head(2 * u).noalias() += state.h * recurrent.leftCols(2 * u);
                    Activate(FConfig.recurrentActivation, g, 2 * units);
                    // Here the reset gate scales the old state before the multiplication, so the
                    // candidate needs a second product of its own.
                    const RowVector reset = gates.segment(u, u).cwiseProduct(state.h);
                    gates.tail(u).noalias() += reset * recurrent.rightCols(u);
                }
                Activate(FConfig.activation, g + 2 * units, units);
                // The update gate weighs the old state against the candidate: with 0.75, an old
                // value of 2 and a candidate of 6 give 1.5 + 1.5 = 3.
                for (std::size_t j = 0; j < units; ++j)
                    state.h[Index(j)] = g[j] * state.h[Index(j)] + (1.0f - g[j]) * g[2 * units + j];
            }
            // Stored in the order of the walk, so a backward cell writes the result for the last
            // input step first.
            if (FConfig.returnSequences)
                std::copy_n(state.h.data(), units, output.values.data() + k * units);
        }
    }
    // With no steps at all this returns the starting state.
    if (!FConfig.returnSequences)
        std::copy_n(state.h.data(), units, output.values.data());
    Tensors results = Single(std::move(output));
    if (FConfig.returnState) {
        results.emplace_back(VectorShape(units), std::vector<float>(state.h.data(), state.h.data() + units));
        if (FConfig.kind == CellKind::LSTM)
            results.emplace_back(VectorShape(units), std::vector<float>(state.c.data(), state.c.data() + units));
    }
    return results;
}

RecurrentLayer::RecurrentLayer(std::string name, RecurrentCell cell)
    : Layer(std::move(name)), FCell(std::move(cell)) {}

// Initial states come all together or not at all; a partial set is refused.
void RecurrentLayer::RequireInputs(std::size_t count) const {
    if (count != 1 && count != 1 + FCell.StateCount())
        throw std::runtime_error("layer " + Name() + " takes a sequence and optionally " +
                                 std::to_string(FCell.StateCount()) + " initial states, given " +
                                 std::to_string(count) + " inputs");
}

// The sequence alone decides the shapes. Sizes of initial states are checked later, in Run.
Footprint RecurrentLayer::Plan(const std::vector<Shape>& inputs) const {
    RequireInputs(inputs.size());
    return FCell.Plan(inputs[0]);
}

Tensors RecurrentLayer::Apply(const TensorRefs& inputs) const {
    RequireInputs(inputs.size());
    return FCell.Run(*inputs[0], TensorRefs(inputs.begin() + 1, inputs.end()));
}

namespace {

// Turns a sequence round along its steps.
void Reverse(Tensor& sequence) {
    const std::size_t steps = sequence.shape[Width], n = sequence.shape[Depth];
    for (std::size_t a = 0, b = steps; a + 1 < b; ++a, --b)
        std::swap_ranges(sequence.values.begin() + static_cast<std::ptrdiff_t>(a * n),
                         sequence.values.begin() + static_cast<std::ptrdiff_t>((a + 1) * n),
                         sequence.values.begin() + static_cast<std::ptrdiff_t>((b - 1) * n));
}

// Both tensors must have the same sizes, which Plan checks. Concat puts the two halves of a step
// next to each other: with n = 2, row 1 of forward goes to offset 4 and row 1 of backward to 6.
// None is handled by the caller.
Tensor Merged(const Tensor& forward, const Tensor& backward, MergeMode mode) {
    if (mode != MergeMode::Concat) {
        Tensor out = forward;
        for (std::size_t i = 0; i < out.values.size(); ++i) {
            const float b = backward.values[i];
            float& v = out.values[i];
            v = mode == MergeMode::Sum ? v + b : mode == MergeMode::Mul ? v * b : (v + b) / 2.0f;
        }
        return out;
    }
    Shape shape = forward.shape;
    const std::size_t n = shape[Depth];
    shape[Depth] = 2 * n;
    Tensor out = Tensor::Uninitialized(shape);
    for (std::size_t row = 0; row < forward.values.size() / n; ++row) {
        std::copy_n(forward.values.data() + row * n, n, out.values.data() + 2 * row * n);
        std::copy_n(backward.values.data() + row * n, n, out.values.data() + (2 * row + 1) * n);
    }
    return out;
}

}  // namespace

BidirectionalLayer::BidirectionalLayer(std::string name, RecurrentCell forward, RecurrentCell backward,
                                       MergeMode mode)
    : Layer(std::move(name)), FForward(std::move(forward)), FBackward(std::move(backward)), FMode(mode) {
    // Apply merges the first outputs value by value and turns the backward one round on the
    // strength of its own setting, so the two cells must return the same kinds of result.
    if (FForward.ReturnsSequences() != FBackward.ReturnsSequences() ||
        FForward.ReturnsState() != FBackward.ReturnsState())
        throw std::runtime_error("layer " + Name() + " needs forward and backward layers that return alike");
}

void BidirectionalLayer::RequireOneInput(std::size_t count) const {
    if (count != 1)
        throw std::runtime_error("layer " + Name() + " takes one input, given " + std::to_string(count));
}

Footprint BidirectionalLayer::Plan(const std::vector<Shape>& inputs) const {
    RequireOneInput(inputs.size());
    const Footprint forward = FForward.Plan(inputs[0]);
    const Footprint backward = FBackward.Plan(inputs[0]);
    // Required even when nothing is merged.
    if (!forward.outputs[0].SameSizes(backward.outputs[0]))
        throw std::runtime_error("layer " + Name() + " needs forward and backward layers of one size");
    Footprint footprint;
    if (FMode == MergeMode::None) {
        footprint.outputs = {forward.outputs[0], backward.outputs[0]};
    } else {
        Shape merged = forward.outputs[0];
        if (FMode == MergeMode::Concat)
            merged[Depth] *= 2;
        footprint.outputs = {merged};
    }
    footprint.outputs.insert(footprint.outputs.end(), forward.outputs.begin() + 1, forward.outputs.end());
    footprint.outputs.insert(footprint.outputs.end(), backward.outputs.begin() + 1, backward.outputs.end());
    // Both cells' results are still held while the merged tensor is built, so they count as
    // working memory here.
    footprint.working = forward.working + TotalVolume(forward.outputs) + backward.working +
                        TotalVolume(backward.outputs);
    return footprint;
}

Tensors BidirectionalLayer::Apply(const TensorRefs& inputs) const {
    RequireOneInput(inputs.size());
    Tensors forward = FForward.Run(*inputs[0], {});
    Tensors backward = FBackward.Run(*inputs[0], {});
    // Puts step t of both directions at the same place before merging. A single last vector has no
    // steps to turn.
    if (FBackward.ReturnsSequences())
        Reverse(backward[0]);
    Tensors outputs;
    if (FMode == MergeMode::None) {
        outputs.push_back(std::move(forward[0]));
        outputs.push_back(std::move(backward[0]));
    } else {
        outputs.push_back(Merged(forward[0], backward[0], FMode));
    }
    // Forward states come before backward ones, as in Plan; index 0 was used up above.
    for (std::size_t i = 1; i < forward.size(); ++i)
        outputs.push_back(std::move(forward[i]));
    for (std::size_t i = 1; i < backward.size(); ++i)
        outputs.push_back(std::move(backward[i]));
    return outputs;
}

}  // namespace zentrel::dravik
