/*
 * Serves colours by index from five fixed tables. An index beyond the table, or a negative one, is
 * wrapped round its length, so colours repeat once a table is used up. ColorSetColor chooses the
 * table by the shared ColorSetSelector, read afresh at each call, so a change of it affects the
 * next colour asked for.
 */
#include "chart/colours/ColorSets.h"

#include <array>
#include <cstddef>

namespace zentrel {

namespace {

// The ColorBrewer "Paired" codes, stored as red * 65536 + green * 256 + blue and
// used as platform colours as they are (so red and blue show exchanged).
constexpr std::array<TColor, 12> Set12 = {
    0xA6CEE3, 0x1F78B4, 0xB2DF8A, 0x33A02C, 0xFB9A99, 0xE31A1C,
    0xFDBF6F, 0xFF7F00, 0xCAB2D6, 0x6A3D9A, 0xFFFF99, 0xB15928};

// Green-Armytage's colour alphabet, in alphabet order, as platform colours.
constexpr std::array<TColor, 26> Set26 = {
    0xFFA3F0, 0xDC7500, 0x003F99, 0x5C004C, 0x191919, 0x315C00, 0x48CE2B,
    0x99CCFF, 0x808080, 0xB5FF94, 0x007C8F, 0x00CC9D, 0x8800C2, 0x803300,
    0x05A4FF, 0xBBA8FF, 0x006642, 0x1000FF, 0xF2F15E, 0x8F9900, 0x66FFE0,
    0xFF0A74, 0x000099, 0x80FFFF, 0x00FFFF, 0x0550FF};

// A colour's position is its index, so reordering changes what callers get. An entry removed
// without lowering the size leaves a 0, black, at the end.
constexpr std::array<TColor, 7> Set7 = {
    0x2F47FF, 0xFF840B, 0x66D89D, 0x7C4E6F, 0x5FC8F6, 0x56A6FF, 0xD0DD8D};

// Differs from Set28B in the first five entries and the last one.
constexpr std::array<TColor, 28> Set28A = {
    0xFFFFFF, 0xFFFF00, 0x0DBCFF, 0xFF88FF, 0xB0B0FF, 0xFF00FF, 0xE4E4E4,
    0x0000B0, 0x00BABA, 0x00B000, 0xB0B000, 0xFF8484, 0xB000B0, 0xBABABA,
    0x000087, 0x008787, 0x008700, 0x878700, 0xFF4949, 0x870087, 0x878787,
    0x000055, 0x005454, 0x005500, 0x555500, 0xFF0000, 0x550055, 0xFF5454};

constexpr std::array<TColor, 28> Set28B = {
    0x0000FF, 0x00E4E4, 0x00FF00, 0xFFFF00, 0xFFB0B0, 0xFF00FF, 0xE4E4E4,
    0x0000B0, 0x00BABA, 0x00B000, 0xB0B000, 0xFF8484, 0xB000B0, 0xBABABA,
    0x000087, 0x008787, 0x008700, 0x878700, 0xFF4949, 0x870087, 0x878787,
    0x000055, 0x005454, 0x005500, 0x555500, 0xFF0000, 0x550055, 0x085454};

template <std::size_t N>
TColor Entry(const std::array<TColor, N>& set, int i) {
    return set[WrapIndex(i, static_cast<int>(N))] & 0x00FFFFFF;
}

}  // namespace

int WrapIndex(int i, int n) {
    // The remainder takes the sign of i: -1 % 12 is -1 and becomes 11, while 14 gives 2. n must be
    // above 0.
    const int r = i % n;
    return r < 0 ? r + n : r;
}

TColor ColorSet12(int i) { return Entry(Set12, i); }
TColor ColorSet26(int i) { return Entry(Set26, i); }
TColor ColorSet7(int i) { return Entry(Set7, i); }
TColor ColorSet28A(int i) { return Entry(Set28A, i); }
TColor ColorSet28B(int i) { return Entry(Set28B, i); }

TColor ColorSetColor(int i) {
    switch (ColorSetSelector) {
        case 0: return ColorSet12(i);
        case 1: return ColorSet26(i);
        case 2: return ColorSet7(i);
        case 3: return ColorSet28A(i);
        // Taken for 4 and for values outside 0 .. 4, negative ones too.
        default: return ColorSet28B(i);
    }
}

}  // namespace zentrel
