#pragma once
// The two 32-bit colour layouts of the program.
//
// TColor, the platform colour: red in bits 0-7, green in 8-15, blue in 16-23
// (0x00BBGGRR). The chart, its elements, the palettes and the colour ramp use it.
// TAlphaColor, the colour with alpha: blue in bits 0-7, green in 8-15, red in
// 16-23, alpha in 24-31 (0xAARRGGBB, the layout of Qt's QRgb). The gamma colour
// bars and the HSV conversions use it. Colours become QColor only at painting.

#include <QColor>
#include <cstdint>

namespace zentrel {

using TColor = uint32_t;
using TAlphaColor = uint32_t;

inline uint8_t RedOf(TColor c) { return c & 0xFF; }
inline uint8_t GreenOf(TColor c) { return (c >> 8) & 0xFF; }
inline uint8_t BlueOf(TColor c) { return (c >> 16) & 0xFF; }

inline TColor MakeColor(uint8_t red, uint8_t green, uint8_t blue) {
    return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}

// Exchanges the low and the third byte: TColor <-> TAlphaColor without alpha.
inline uint32_t SwapRedBlue(uint32_t c) {
    return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
}

// The opaque QColor of a platform colour (its top byte ignored).
inline QColor ToQColor(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The opaque QColor of a colour with alpha, its alpha byte ignored.
inline QColor AlphaColorToQColor(TAlphaColor c) { return QColor::fromRgb(c | 0xFF000000u); }

}  // namespace zentrel
