/*
 * Implements shapes and the tensors built on them. Sizes sit right-aligned in five slots, and the
 * rank tells how many of them count as axes; AxisToSlot, ShapeFromSizes and the text functions all
 * rest on that alignment. Volume is the common size check, which the tensor constructors and
 * Uninitialized go through before they accept or allocate values.
 */
#include "inference/engine/Tensor.h"

#include <sstream>
#include <stdexcept>

namespace zentrel::dravik {

namespace {

// Tensors beyond this many values are refused before they are allocated.
constexpr std::size_t MaxVolume = std::size_t(1) << 28;

// Prints the last `rank` slots: sizes (1, 1, 4, 6, 3) of rank 3 give "3(4, 6, 3)".
std::string SizesText(const Shape& shape, bool pattern) {
    std::ostringstream text;
    text << shape.rank << "(";
    for (int i = 5 - shape.rank; i < 5; ++i) {
        if (i > 5 - shape.rank)
            text << ", ";
        if (!pattern)
            text << shape[i];
        else if (shape[i] == 0)
            text << "Nothing";
        else
            text << "Just " << shape[i];
    }
    text << ")";
    return text.str();
}

template <typename F>
std::string ListText(const std::vector<Shape>& shapes, F one) {
    std::string text = "[";
    for (std::size_t i = 0; i < shapes.size(); ++i)
        text += (i ? ", " : "") + one(shapes[i]);
    return text + "]";
}

}  // namespace

std::size_t Shape::Volume() const {
    std::size_t volume = 1;
    for (std::size_t d : dims) {
        // Dividing the limit tests the product before it is formed, so the multiplication cannot
        // overflow; a zero size skips the division.
        if (d != 0 && volume > MaxVolume / d)
            throw std::runtime_error("tensor too large: " + ShapeText(*this));
        volume *= d;
    }
    return volume;
}

int AxisToSlot(int axis, int rank) {
    // For rank 3, axis -1 becomes 3 and lands in slot 4 (depth), while axis 1 lands in slot 2
    // (height). The batch axis 0 is refused, as it has no slot.
    const int keras = axis < 0 ? rank + axis + 1 : axis;
    if (keras < 1 || keras > rank)
        throw std::runtime_error("invalid axis " + std::to_string(axis) + " for rank " +
                                 std::to_string(rank));
    return keras - rank + 4;
}

Shape ShapeFromSizes(const std::vector<long long>& sizes) {
    Shape shape;
    const std::size_t n = sizes.size() < 5 ? sizes.size() : 5;
    shape.rank = static_cast<int>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Counts from the end of the list, so of more than five sizes the leading ones are
        // dropped.
        const long long size = sizes[sizes.size() - n + i];
        shape[static_cast<int>(5 - n + i)] = size < 0 ? 0 : static_cast<std::size_t>(size);
    }
    // An empty list yields a single value: rank 1 with all sizes 1.
    if (shape.rank == 0)
        shape.rank = 1;
    return shape;
}

bool Fits(const ShapePattern& pattern, const Shape& shape) {
    for (int i = 0; i < 5; ++i)
        if (pattern[i] != 0 && pattern[i] != shape[i])
            return false;
    return true;
}

std::string ShapeText(const Shape& shape) { return SizesText(shape, false); }
std::string PatternText(const ShapePattern& pattern) { return SizesText(pattern, true); }
std::string ShapesText(const std::vector<Shape>& shapes) { return ListText(shapes, ShapeText); }
std::string PatternsText(const std::vector<ShapePattern>& patterns) {
    return ListText(patterns, PatternText);
}

Tensors Single(Tensor tensor) {
    Tensors list;
    list.push_back(std::move(tensor));
    return list;
}

Tensor::Tensor(const Shape& s) : shape(s), values(s.Volume(), 0.0f) {}

Tensor::Tensor(const Shape& s, const std::vector<float>& v) : Tensor(s, Floats(v.begin(), v.end())) {}

Tensor::Tensor(const Shape& s, Floats v) : shape(s), values(std::move(v)) {
    if (values.size() != shape.Volume())
        throw std::runtime_error("tensor " + ShapeText(shape) + " given " +
                                 std::to_string(values.size()) + " values");
}

Tensor Tensor::Uninitialized(const Shape& s) {
    Tensor tensor;
    tensor.shape = s;
    // The allocator of Floats leaves the new values unset, so the caller must write each one
    // before it is read.
    tensor.values.resize(s.Volume());
    return tensor;
}

}  // namespace zentrel::dravik
