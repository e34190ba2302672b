/*
 * Combines several input tensors into one, either element by element or by joining them along an
 * axis. Plan works out the result from shapes alone, and Apply computes the values under the same
 * count and shape rules. Shapes are compared over five fixed slots, with the rank carried beside
 * them, so inputs of different rank can meet. The element-wise layer folds its inputs from left to
 * right through Combine, while concatenation copies contiguous blocks.
 */
#include "inference/engine/MergeLayers.h"

#include <algorithm>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

void RequireInputs(std::size_t count, const std::string& name) {
    if (count == 0)
        throw std::runtime_error("layer " + name + " needs at least one input");
}

int LargestRank(const std::vector<Shape>& inputs) {
    int rank = 1;
    for (const Shape& s : inputs)
        rank = std::max(rank, s.rank);
    return rank;
}

std::vector<Shape> ShapesOf(const TensorRefs& inputs) {
    std::vector<Shape> shapes;
    for (const Tensor* t : inputs)
        shapes.push_back(t->shape);
    return shapes;
}

Shape BroadcastShape(const Shape& a, const Shape& b, const std::string& name) {
    Shape shape = a;
    shape.rank = std::max(a.rank, b.rank);
    for (int s = 0; s < 5; ++s) {
        // Slots must be equal unless one side is 1: sizes 4 and 1 combine to 4, sizes 4 and 3 are
        // refused.
        if (a[s] != b[s] && a[s] != 1 && b[s] != 1)
            throw std::runtime_error("layer " + name + " cannot combine " + ShapeText(a) +
                                     " and " + ShapeText(b));
        shape[s] = std::max(a[s], b[s]);
    }
    return shape;
}

// Position in t of the element at the 5 output indices, with size-1 slots
// repeated.
std::size_t BroadcastIndex(const Tensor& t, const std::array<std::size_t, 5>& at) {
    std::size_t index = 0;
    // Slots are folded from the outermost in. For sizes 1,1,1,2,3 and output indices 0,0,4,1,2 the
    // third slot contributes 0 instead of 4, and the result is (0 * 2 + 1) * 3 + 2 = 5.
    for (int s = 0; s < 5; ++s)
        index = index * t.shape[s] + (t.shape[s] == 1 ? 0 : at[s]);
    return index;
}

float Operate(MergeKind kind, float x, float y) {
    switch (kind) {
    case MergeKind::Subtract:
        return x - y;
    case MergeKind::Multiply:
        return x * y;
    case MergeKind::Maximum:
        return std::max(x, y);
    case MergeKind::Minimum:
        return std::min(x, y);
    default:  // Add, and the sums of Average
        return x + y;
    }
}

// With the kind as a template argument, the switch in Operate can be settled at compile time
// instead of for each element.
template <MergeKind Kind>
void CombineSame(Floats& out, const Floats& b) {
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Operate(Kind, out[i], b[i]);
}

Tensor Combine(const Tensor& a, const Tensor& b, MergeKind kind, const std::string& name) {
    // Equal sizes need no index arithmetic, so the values are combined position by position in a
    // copy of a.
    if (a.shape.SameSizes(b.shape)) {
        Tensor out = a;
        // The ranks can differ even when the sizes match; the larger one wins, as in
        // BroadcastShape.
        out.shape.rank = std::max(a.shape.rank, b.shape.rank);
        switch (kind) {
        case MergeKind::Subtract:
            CombineSame<MergeKind::Subtract>(out.values, b.values);
            break;
        case MergeKind::Multiply:
            CombineSame<MergeKind::Multiply>(out.values, b.values);
            break;
        case MergeKind::Maximum:
            CombineSame<MergeKind::Maximum>(out.values, b.values);
            break;
        case MergeKind::Minimum:
            CombineSame<MergeKind::Minimum>(out.values, b.values);
            break;
        default:
            CombineSame<MergeKind::Add>(out.values, b.values);
        }
        return out;
    }
    // The values start out uninitialized, which is fine only because the loop below writes each of
    // them.
    Tensor out = Tensor::Uninitialized(BroadcastShape(a.shape, b.shape, name));
    std::array<std::size_t, 5> at{};
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        std::size_t rest = i;
        // Splits the flat position into slot indices, last slot fastest. For sizes 1,1,2,2,3,
        // position 10 gives 1 (rest 3), then 1 (rest 1), then 1, so the indices are 0,0,1,1,1.
        for (int s = 4; s >= 0; --s) {
            at[s] = rest % out.shape[s];
            rest /= out.shape[s];
        }
        out.values[i] = Operate(kind, a.values[BroadcastIndex(a, at)], b.values[BroadcastIndex(b, at)]);
    }
    return out;
}

}  // namespace

ElementwiseMergeLayer::ElementwiseMergeLayer(std::string name, MergeKind kind)
    : Layer(std::move(name)), FKind(kind) {}

// Has to run before anything reads inputs[0]. Subtraction is limited to two inputs, while the
// other kinds accept one or more.
void ElementwiseMergeLayer::RequireCount(std::size_t count) const {
    RequireInputs(count, Name());
    if (FKind == MergeKind::Subtract && count != 2)
        throw std::runtime_error("layer " + Name() + " subtracts exactly two inputs, given " +
                                 std::to_string(count));
}

Footprint ElementwiseMergeLayer::Plan(const std::vector<Shape>& inputs) const {
    RequireCount(inputs.size());
    Shape shape = inputs[0];
    // Folds in the same order as Apply, so shapes that cannot be combined are already refused at
    // planning.
    for (std::size_t i = 1; i < inputs.size(); ++i)
        shape = BroadcastShape(shape, inputs[i], Name());
    // Each step of the fold makes a new tensor while holding the last.
    return {{shape}, inputs.size() > 2 ? shape.Volume() : 0};
}

Tensors ElementwiseMergeLayer::Apply(const TensorRefs& inputs) const {
    RequireCount(inputs.size());
    // Works on a copy because the inputs are const; a single input comes back with its values
    // unchanged.
    Tensor result = *inputs[0];
    for (std::size_t i = 1; i < inputs.size(); ++i)
        result = Combine(result, *inputs[i], FKind, Name());
    // Combine only sums for Average, and the division happens once at the end so that inputs weigh
    // the same: 2, 4 and 9 give 15 / 3 = 5, whereas averaging pair by pair would give 6.
    if (FKind == MergeKind::Average)
        for (float& v : result.values)
            v /= static_cast<float>(inputs.size());
    return Single(std::move(result));
}

ConcatenateLayer::ConcatenateLayer(std::string name, int axis) : Layer(std::move(name)), FAxis(axis) {}

Shape ConcatenateLayer::OutputShape(const std::vector<Shape>& inputs) const {
    RequireInputs(inputs.size(), Name());
    const int slot = AxisToSlot(FAxis, LargestRank(inputs));
    Shape shape = inputs[0];
    shape.rank = LargestRank(inputs);
    // The joined slot starts at zero because the loop adds the first input too: sizes 3 and 5 give
    // 8. The other slots keep the first input's sizes, which the rest must match.
    shape[slot] = 0;
    for (const Shape& t : inputs) {
        for (int s = 0; s < 5; ++s)
            if (s != slot && t[s] != shape[s])
                throw std::runtime_error("layer " + Name() + " cannot concatenate " + ShapeText(inputs[0]) +
                                         " and " + ShapeText(t));
        shape[slot] += t[slot];
    }
    shape.Volume();
    return shape;
}

Footprint ConcatenateLayer::Plan(const std::vector<Shape>& inputs) const { return {{OutputShape(inputs)}, 0}; }

Tensors ConcatenateLayer::Apply(const TensorRefs& inputs) const {
    const Shape shape = OutputShape(ShapesOf(inputs));
    // OutputShape stored the largest input rank in shape, so the axis resolves to the same slot as
    // it did there.
    const int slot = AxisToSlot(FAxis, shape.rank);
    Tensor output = Tensor::Uninitialized(shape);
    // Each input contributes a block of slot-size x inner values per outer position.
    std::size_t outer = 1, inner = 1;
    for (int s = 0; s < slot; ++s)
        outer *= shape[s];
    for (int s = slot + 1; s < 5; ++s)
        inner *= shape[s];
    float* target = output.values.data();
    // Joining sizes 1,1,2,2,3 and 1,1,2,2,1 along the last slot gives outer 4 and inner 1. Each of
    // the 4 rounds copies 3 values from the first input and 1 from the second.
    for (std::size_t o = 0; o < outer; ++o)
        for (const Tensor* t : inputs) {
            const std::size_t block = t->shape[slot] * inner;
            // copy_n returns the end of what it wrote, so target moves on without gaps and the
            // blocks together fill the uninitialized output.
            target = std::copy_n(t->values.data() + o * block, block, target);
        }
    return Single(std::move(output));
}

}  // namespace zentrel::dravik
