#pragma once
// Rounding for work per pixel: Round (platform/Rounding.h) calls nearbyint,
// which without SSE4.1 is a call into the maths library and cost most of a
// plate frame.

namespace zentrel {

// value (0 <= value < 2^51) rounded to the nearest integer, ties to even, in
// the default rounding mode: adding and taking away 1.5 * 2^52 leaves it.
inline double RoundSmall(double value) {
    constexpr double shifter = 6755399441055744.0;
    return (value + shifter) - shifter;
}

}  // namespace zentrel
