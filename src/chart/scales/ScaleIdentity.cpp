// Identity of a scale: the hash of its stored fields and the comparison within
// the default tolerance.

#include "chart/scales/Scales.h"

#include "platform/SameValue.h"

#include <array>
#include <bit>
#include <cstddef>

namespace zentrel {

namespace {

// Eleven doubles take 88 bytes, six floats 24, the type byte 1, Width and order 8 and the last
// five floats 20, which makes 141. A field added to Hash must raise this size too, because Add
// does not check for room.
constexpr size_t ImageSize = 141;
constexpr uint32_t FnvOffsetBasis = 2166136261u;
constexpr uint32_t FnvPrime = 16777619u;

// The fields packed without gaps, little-endian, built value by value so that
// neither padding nor the in-memory size of a field enters the image.
class TImage {
public:
    void Add(uint64_t bits, size_t bytes) {
        // Taking the low byte first fixes the byte order on every machine: 0x01020304 goes in as
        // 04 03 02 01.
        for (size_t i = 0; i < bytes; ++i) FBytes[FSize++] = static_cast<uint8_t>(bits >> (8 * i));
    }
    void Add(double v) { Add(std::bit_cast<uint64_t>(v), 8); }
    void Add(float v) { Add(std::bit_cast<uint32_t>(v), 4); }
    void Add(int32_t v) { Add(static_cast<uint32_t>(v), 4); }
    void Add(uint8_t v) { Add(v, 1); }

    uint32_t Fnv1a() const {
        uint32_t hash = FnvOffsetBasis;
        // Unsigned 32-bit overflow wraps, which is the modulus FNV-1a needs.
        for (size_t i = 0; i < FSize; ++i) hash = (hash ^ FBytes[i]) * FnvPrime;
        return hash;
    }

private:
    std::array<uint8_t, ImageSize> FBytes{};
    size_t FSize = 0;
};

}  // namespace

// The order of the Add calls is part of the result, so moving one changes the hash of an unchanged
// scale. Exact bit patterns are hashed, while SameAs allows a tolerance, so two scales that SameAs
// accepts can still have different hashes.
uint32_t TScale::Hash() const {
    TImage image;
    const TLogicle& l = Logicle;
    for (double v : {l.T, l.W, l.M, l.A, l.NegRange, l.P, l.Ca, l.Cc, l.Cf, l.X0, l.X1}) image.Add(v);
    for (float v : {minval, positivemin1, maxval, NP, decade, negdecades}) image.Add(v);
    image.Add(static_cast<uint8_t>(scaletype));
    image.Add(Width);
    image.Add(order);
    for (float v : {a, b, a1, b1, c}) image.Add(v);
    return image.Fnv1a();
}

bool TScale::SameAs(const TScale& Other) const {
    if (scaletype != Other.scaletype || order != Other.order) return false;
    // The two lists are compared index by index, so a field must stand at the same place in both.
    const float mine[] = {minval, positivemin1, maxval, NP, decade, negdecades, Width, a, b, a1, b1, c};
    const float theirs[] = {Other.minval, Other.positivemin1, Other.maxval, Other.NP, Other.decade,
                            Other.negdecades, Other.Width, Other.a, Other.b, Other.a1, Other.b1, Other.c};
    for (size_t i = 0; i < std::size(mine); ++i)
        if (!SameValue(mine[i], theirs[i])) return false;
    const TLogicle& l = Logicle;
    const TLogicle& o = Other.Logicle;
    const double logicleMine[] = {l.T, l.W, l.M, l.A, l.NegRange, l.P};
    const double logicleTheirs[] = {o.T, o.W, o.M, o.A, o.NegRange, o.P};
    for (size_t i = 0; i < std::size(logicleMine); ++i)
        if (!SameValue(logicleMine[i], logicleTheirs[i])) return false;
    return true;
}

}  // namespace zentrel
