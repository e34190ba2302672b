/*
 * Maps a number within a range to a colour by scaling it to an index into a table built at compile
 * time. RampColor clamps and rounds the value, then reads the table through RampEntry, which
 * clamps the index again.
 */
#include "core/graphics/RampColor.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <array>

namespace zentrel {

namespace {

constexpr TColor Rgb(int red, int green, int blue) {
    return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}

// Neighbouring entries differ by one step in one channel, also where segments meet: entry 127 is
// (0, 0, 255) and entry 128 is (0, 1, 255).
constexpr TColor BuildEntry(int i) {
    if (i <= 127) return Rgb(0, 0, 128 + i);       // navy to blue
    if (i <= 382) return Rgb(0, i - 127, 255);     // blue to cyan
    if (i <= 637) return Rgb(0, 255, 637 - i);     // cyan to green
    if (i <= 892) return Rgb(i - 637, 255, 0);     // green to yellow
    return Rgb(255, 1147 - i, 0);                  // yellow to red
}

constexpr std::array<TColor, RampLength> Ramp = [] {
    std::array<TColor, RampLength> r{};
    for (int i = 0; i < RampLength; ++i) r[i] = BuildEntry(i);
    return r;
}();

}  // namespace

TColor RampEntry(int i) {
    return Ramp[std::clamp(i, 0, RampLength - 1)];
}

TColor RampColor(double Value, double Min, double Max, bool Inverted) {
    if (Min == Max) return Ramp[0];
    const double lo = std::min(Min, Max);
    const double hi = std::max(Min, Max);
    const double v = Value > hi ? hi : (Value >= lo ? Value : lo);  // NaN gives lo
    // Min may exceed Max, as both differences then change sign: 25 in the range 100 .. 0 gives -75
    // * 1147 / -100 = 860.25, entry 860.
    const int f = static_cast<int>(Round((v - Min) * (RampLength - 1) / (Max - Min)));
    return RampEntry(Inverted ? RampLength - 1 - f : f);
}

}  // namespace zentrel
