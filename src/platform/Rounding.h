#pragma once
// Rounding as the program defines it: to the nearest integer, ties to even
// (2.5 gives 2, 3.5 gives 4). Integer division truncates toward zero as in C++.

#include <cmath>
#include <cstdint>

namespace zentrel {

// NaN counts as 0; values beyond the 64-bit range give its ends.
inline int64_t Round(double value) {
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (std::isnan(value)) return 0;
    if (value >= limit) return INT64_MAX;
    if (value < -limit) return INT64_MIN;
    return static_cast<int64_t>(std::nearbyint(value));
}

// Round, then clamped to the 32-bit range.
inline int32_t RoundToInt32(double value) {
    const int64_t rounded = Round(value);
    if (rounded > INT32_MAX) return INT32_MAX;
    if (rounded < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

// Round and clamp to the byte range 0..255.
inline uint8_t RoundToByte(double value) {
    if (!(value > 0.0)) return 0;  // also NaN
    if (value >= 255.0) return 255;
    return static_cast<uint8_t>(std::nearbyint(value));
}

}  // namespace zentrel
