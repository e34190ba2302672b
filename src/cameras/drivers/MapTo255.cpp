/*
 * Reduces 16-bit samples to bytes, either by a plain shift or through a table built beforehand for
 * the same bit size. Map255TableSize fixes the entry count, both builders fill that many entries,
 * and MapSamplesTo255 goes by the table's own size rather than the bits when it looks a sample up.
 */
#include "cameras/drivers/MapTo255.h"

#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"

namespace zentrel {

namespace {

int TableBits(int bits) { return bits < 1 ? 8 : std::min(bits, 16); }

std::vector<uint8_t> IdentityTable() {
    std::vector<uint8_t> table(256);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    return table;
}

// The samples' top bits. In blocks of a fixed length, which GCC's vectoriser
// turns into vector code at -O2, and the rest one by one.
void ShiftSamples(const uint16_t* __restrict src, uint8_t* __restrict dst, size_t count, int shift) {
    constexpr size_t block = 16;
    size_t i = 0;
    for (; i + block <= count; i += block)
        for (size_t k = 0; k < block; ++k) dst[i + k] = static_cast<uint8_t>(src[i + k] >> shift);
    for (; i < count; ++i) dst[i] = static_cast<uint8_t>(src[i] >> shift);
}

}  // namespace

size_t Map255TableSize(int bits) {
    const int b = TableBits(bits);
    return b <= 8 ? 256 : size_t{1} << b;
}

std::vector<uint8_t> BuildMap255Sinh(int bits) {
    const size_t n = Map255TableSize(bits);
    if (n <= 256) return IdentityTable();
    std::vector<uint8_t> table(n);
    // The middle of the index range: for 10 bits n is 1024 and c is 511.5, so the argument of sinh
    // runs from -3 to 3 and the entries from 0 to 255.
    const double c = (static_cast<double>(n) - 1.0) / 2.0;
    const double scale = std::sinh(3.0);
    for (size_t i = 0; i < n; ++i)
        table[i] = RoundToByte((std::sinh(3.0 * (static_cast<double>(i) - c) / c) / scale + 1.0) * 127.5);
    return table;
}

std::vector<uint8_t> BuildMap255Log(int bits) {
    const size_t n = Map255TableSize(bits);
    if (n <= 256) return IdentityTable();
    std::vector<uint8_t> table(n);
    // Dividing by this brings the last entry to 255: for 12 bits it is log(4095 / 256 + 1), about
    // 2.83.
    const double top = std::log((static_cast<double>(n) - 1.0) / 256.0 + 1.0);
    for (size_t i = 0; i < n; ++i)
        table[i] = RoundToByte(std::log(static_cast<double>(i) / 256.0 + 1.0) * 255.0 / top);
    return table;
}

void MapSamplesTo255(TMapTo255Type type, int bits, const std::vector<uint8_t>& table,
                     const uint16_t* src, uint8_t* dst, size_t count) {
    if (type == mtLinear) {
        // For 12 bits the shift is 4, so 4095 becomes 255.
        ShiftSamples(src, dst, count, std::clamp(bits - 8, 0, 15));
        return;
    }
    if (table.empty()) return;
    const size_t last = table.size() - 1;
    for (size_t i = 0; i < count; ++i) dst[i] = table[std::min<size_t>(src[i], last)];
}

}  // namespace zentrel
