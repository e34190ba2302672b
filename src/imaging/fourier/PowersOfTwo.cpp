/*
 * Small power-of-two helpers on 32-bit integers.
 */
#include "imaging/fourier/PowersOfTwo.h"

#include "core/numerics/NumericTools.h"

#include <bit>

namespace zentrel {

int32_t NextPow2(int32_t n) {
    return NextPowerOfTwo(n);
}

int32_t FloorLog2(int32_t n) {
    // For n = 10, binary 1010, the bit width is 4 and the result 3.
    return static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(n))) - 1;
}

}  // namespace zentrel
