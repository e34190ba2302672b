#pragma once
// Powers of two for sizing Fourier transforms and halvings.

#include <cstdint>

namespace zentrel {

// The smallest power of two that is at least n; 1 for n <= 1. Raises
// Exception for n above 2^30, whose power of two does not fit in 32 bits.
int32_t NextPow2(int32_t n);

// The index of the highest set bit of n taken as an unsigned 32-bit number:
// floor(log2 n) for n > 0, -1 for 0 and 31 for a negative n.
int32_t FloorLog2(int32_t n);

}  // namespace zentrel
