#pragma once
// Tensors of the engine: five sizes (dim5, dim4, height, width, depth) with
// depth changing fastest in memory, plus the Keras rank (without the batch
// dimension) that axis arguments are counted against.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zentrel::dravik {

enum Slot { Dim5 = 0, Dim4 = 1, Height = 2, Width = 3, Depth = 4 };

struct Shape {
    std::array<std::size_t, 5> dims{1, 1, 1, 1, 1};
    int rank = 3;

    std::size_t Volume() const;  // throws when the product does not fit
    std::size_t operator[](int slot) const { return dims[slot]; }
    std::size_t& operator[](int slot) { return dims[slot]; }
    bool SameSizes(const Shape& other) const { return dims == other.dims; }
};

// A shape as given by a model file; a size of 0 marks an open dimension.
using ShapePattern = Shape;

// Maps a Keras axis (batch = 0, negative counted from the end) to its slot.
int AxisToSlot(int axis, int rank);

// Reads a JSON-style list of sizes right-aligned into the five slots;
// entries < 0 or missing (null) become 0 (open). Rank is the list length
// capped at 5.
Shape ShapeFromSizes(const std::vector<long long>& sizes);

// True when every fixed size of the pattern equals the shape's size.
bool Fits(const ShapePattern& pattern, const Shape& shape);

// "[3(512, 512, 1)]"-style text; open sizes of a pattern are shown as
// "Nothing", fixed ones of a pattern as "Just n".
std::string ShapeText(const Shape& shape);
std::string PatternText(const ShapePattern& pattern);
std::string ShapesText(const std::vector<Shape>& shapes);
std::string PatternsText(const std::vector<ShapePattern>& patterns);

// Leaves the floats of a resized vector unset, so that layers which write
// every value of their output do not pay for zero-filling it first.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using Floats = std::vector<float, UninitializedAllocator<float>>;

struct Tensor {
    Shape shape;
    Floats values;

    Tensor() = default;
    explicit Tensor(const Shape& s);  // zero-filled
    Tensor(const Shape& s, const std::vector<float>& v);
    Tensor(const Shape& s, Floats v);
    // For layers that write every value of their output.
    static Tensor Uninitialized(const Shape& s);

    // Index of (dim5, dim4, y, x, z) in values.
    std::size_t Index(std::size_t d5, std::size_t d4, std::size_t y, std::size_t x,
                      std::size_t z) const {
        return (((d5 * shape[Dim4] + d4) * shape[Height] + y) * shape[Width] + x) * shape[Depth] + z;
    }
    // Number of (height, width, depth) images: dim5 * dim4.
    std::size_t Images() const { return shape[Dim5] * shape[Dim4]; }
};

using Tensors = std::vector<Tensor>;

// One tensor as a list, moved in (a braced list would copy it).
Tensors Single(Tensor tensor);
// Inputs of a layer, owned by the graph that evaluates it.
using TensorRefs = std::vector<const Tensor*>;

}  // namespace zentrel::dravik
