#pragma once
// The mappings of 16-bit camera samples to 8-bit values. The two tables are
// built for a pixel format of a given number of significant bits: up to 8
// bits both are the identity on 256 entries; above, each has 2^bits entries,
// the sinh table spreading the ends of the range and the log table the dark
// end. Rounding is half to even.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentrel {

enum TMapTo255Type { mtLinear, mtSinh, mtLog };

// Entry count of both tables for the bit size (sizes above 16 are taken as
// 16, the width of a sample; below 1 as 8).
size_t Map255TableSize(int bits);
std::vector<uint8_t> BuildMap255Sinh(int bits);
std::vector<uint8_t> BuildMap255Log(int bits);

// Maps count samples into dst. mtLinear shifts each sample right by bits - 8
// (not at all for 8 bits or fewer); mtSinh and mtLog look each sample up in
// their table, a sample beyond the table taking its last entry, and do
// nothing when the table is empty.
void MapSamplesTo255(TMapTo255Type type, int bits, const std::vector<uint8_t>& table,
                     const uint16_t* src, uint8_t* dst, size_t count);

}  // namespace zentrel
