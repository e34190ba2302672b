#pragma once
// The pointer shapes the chart's elements name by the platform's 16-bit cursor
// identifiers, and the Qt shape each one shows as.

#include <Qt>
#include <cstdint>

namespace zentrel {

using TCursor = int16_t;

constexpr TCursor crDefault = 0;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crHSplit = -14;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// The Qt shape of a cursor identifier; unknown identifiers show the arrow.
Qt::CursorShape CursorShapeOf(TCursor cursor);

}  // namespace zentrel
