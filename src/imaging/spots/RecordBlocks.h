#pragma once
// A fixed-size block of bytes in which a stored record is laid out as it lies
// in memory on the original platform (little-endian, with alignment padding).
// Padding positions are always written as 0, so equal records give equal
// bytes. Reading a block takes what the stream still holds: bytes past its end
// keep what the block held before, which is the record's previous value when
// the block was filled from it.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/streams/Streams.h"

namespace zentrel {

static_assert(std::endian::native == std::endian::little,
              "stored records are copied as little-endian memory");

template <size_t N>
class TRecordBlock {
public:
    template <typename T>
    void Put(size_t offset, const T& value) {
        static_assert(std::is_arithmetic_v<T>);
        std::memcpy(FBytes.data() + offset, &value, sizeof(T));
    }
    template <typename T>
    void Get(size_t offset, T& value) const {
        static_assert(std::is_arithmetic_v<T>);
        std::memcpy(&value, FBytes.data() + offset, sizeof(T));
    }

    void WriteTo(TStream& stream) const { stream.WriteBuffer(FBytes.data(), N); }
    void ReadOver(TStream& stream) { stream.Read(FBytes.data(), N); }

private:
    std::array<uint8_t, N> FBytes{};
};

}  // namespace zentrel
