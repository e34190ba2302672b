#pragma once
// The fixed 1148-entry colour ramp from navy through blue, cyan, green and
// yellow to red, as platform colours. The ramp is constant data.

#include "core/graphics/ColorTypes.h"

namespace zentrel {

constexpr int RampLength = 1148;

// Entry i of the ramp; i is clamped into 0 .. RampLength - 1.
TColor RampEntry(int i);

// The ramp colour of Value in the range Min .. Max: entry 0 when Min = Max;
// otherwise Value is clamped into the range and mapped linearly onto the
// entries (rounded, ties to even), read from the red end when Inverted.
TColor RampColor(double Value, double Min, double Max, bool Inverted);

}  // namespace zentrel
