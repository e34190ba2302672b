#pragma once
// The PixeLINK driver's turning of a grabbed frame into 16-bit samples in
// place: one-byte samples widened, two-byte samples (most significant byte
// first) swapped into the machine's order. Each returns how many samples
// reached the largest value.

#include <cstddef>
#include <cstdint>

namespace zentrel {

// The first `count` bytes of the buffer become its first `count` samples,
// widened from the last to the first so no byte is read after it was
// overwritten; 255s are counted.
uint32_t WidenPxlBytes(uint16_t* buffer, size_t count);

// Each of `count` samples is byte-swapped and shifted right by 16 - bits
// (bits 1..16, others taken as 16); samples of 2^bits - 1 are counted.
uint32_t SwapPxlSamples(uint16_t* buffer, size_t count, int bits);

}  // namespace zentrel
