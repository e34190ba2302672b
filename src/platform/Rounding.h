#pragma once
// Rounding as the program defines it: to the nearest integer, ties to even
// (2.5 gives 2, 3.5 gives 4). Integer division truncates toward zero as in C++.

#include <cmath>
#include <cstdint>

namespace zentrel {

inline int64_t Round(double value) {
    return static_cast<int64_t>(std::nearbyint(value));
}

// Round and clamp to the 32-bit integer range; a value that is not a number gives 0.
inline int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(std::nearbyint(value));
}

// Round and clamp to the byte range 0..255.
inline uint8_t RoundToByte(double value) {
    if (!(value > 0.0)) return 0;  // also NaN
    if (value >= 255.0) return 255;
    return static_cast<uint8_t>(std::nearbyint(value));
}

}  // namespace zentrel
