/*
 * Checks the conversion of colours to hue, saturation and value and back, the scaling of
 * brightness, random bright colours and the fixed palettes. Colours are plain numbers with red in
 * the high byte of the lower three. The palette functions take any index and wrap it round their
 * length, so the tests look at both negative indices and those past the end.
 */
#include "chart/colours/ColorSets.h"
#include "chart/colours/ColorTools.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentrel {
namespace {

// Expected result for one colour. H is in degrees, with -1 for black, white and greys, which have
// no hue; S and V run from 0 to 1.
struct HsvCase {
    uint32_t colour;  // red * 65536 + green * 256 + blue
    double H, S, V;
};

TEST(ColorTools, RGBToHSVTable) {
    // In 0xFF0080 red is the largest channel and blue 128, so the hue lies 60 * 128 / 255 = 30.1
    // degrees before 360, at about 329.9.
    const HsvCase cases[] = {
        {0xFF0000, 0, 1, 1},        {0x00FF00, 120, 1, 1},      {0x0000FF, 240, 1, 1},
        {0xFFFF00, 60, 1, 1},       {0x00FFFF, 180, 1, 1},      {0xFF00FF, 300, 1, 1},
        {0x000000, -1, 0, 0},       {0x808080, -1, 0, 128 / 255.0},
        {0xFFFFFF, -1, 0, 1},       {0xFF0080, 360 - 60 * 128 / 255.0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        double H, S, V;
        ColorToHSV(c.colour | 0xFF000000u, H, S, V);  // the alpha byte is ignored
        EXPECT_NEAR(H, c.H, 1e-9);
        EXPECT_NEAR(S, c.S, 1e-9);
        EXPECT_NEAR(V, c.V, 1e-9);
        // For greys this passes the hue -1 back in, which works because a saturation of 0 leaves V
        // alone to decide the colour.
        EXPECT_EQ(HSVToColor(H, S, V), c.colour);  // round trip
    }
}

TEST(ColorTools, HSVToRGBSectors) {
    struct Case { double H; uint32_t colour; };
    // Half saturation, full value: p = 0.5, f = 0.5 in the middle of each sector.
    const Case cases[] = {{30, 0xFFBF80}, {90, 0xBFFF80}, {150, 0x80FFBF}, {210, 0x80BFFF},
                          {270, 0xBF80FF}, {330, 0xFF80BF}, {-30, 0xFF80BF}, {390, 0xFF80BF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.H);
        EXPECT_EQ(HSVToColor(c.H, 0.5, 1.0), c.colour);
    }
    EXPECT_EQ(HSVToColor(-1, 0, 0.5), 0x808080u);  // no saturation: grey of V
}

TEST(ColorTools, ScaleColor) {
    EXPECT_EQ(ScaleColor(0x808080, 0.5), 0x404040u);
    EXPECT_EQ(ScaleColor(0x050301, 0.5), 0x020200u);  // 2.5 -> 2, 1.5 -> 2, 0.5 -> 0
    for (uint32_t c : {0u, 0x123456u, 0xFFFFFFu, 0xA6CEE3u}) EXPECT_EQ(ScaleColor(c, 1), c);
    // 0x80 * 2 = 256 no longer fits in a byte and would carry into the next channel without the
    // limit; 0x10 simply becomes 0x20.
    EXPECT_EQ(ScaleColor(0x80FF10, 2), 0xFFFF20u);  // channels stop at 255
}

TEST(ColorTools, RandomSaturatedColorIsBrightAndSaturated) {
    // A fixed seed makes the 200 colours the same in each run, so a failure can be repeated.
    SetRandomSeed(7);
    for (int i = 0; i < 200; ++i) {
        const uint32_t c = RandomSaturatedColor();
        double H, S, V;
        ColorToHSV(c, H, S, V);
        EXPECT_EQ(c >> 24, 0u);
        EXPECT_TRUE(((c >> 16) & 0xFF) == 255 || ((c >> 8) & 0xFF) == 255 || (c & 0xFF) == 255);
        // Channels are whole numbers, which can push the saturation slightly under one half: with
        // 255 and 128 it is 127 / 255 = 0.498. One step of 1 / 255 is allowed for that.
        EXPECT_GE(S, 0.5 - 1.0 / 255);
    }
}

TEST(ColorSets, PaletteValues) {
    struct Case { TColor (*set)(int); int index; TColor colour; };
    // Indices outside a palette wrap in both directions: -27 in the 26 colours is entry 25, and -1
    // in the 28 is entry 27.
    const Case cases[] = {
        {ColorSetColor, 0, 0x0000FF}, {ColorSetColor, 28, 0x0000FF}, {ColorSetColor, -1, 0x085454},
        {ColorSetColor, 5, 0xFF00FF}, {ColorSet26, -27, 0x0550FF},   {ColorSet26, 25, 0x0550FF},
        {ColorSet26, 0, 0xFFA3F0},    {ColorSet12, 0, 0xA6CEE3},     {ColorSet12, 11, 0xB15928},
        {ColorSet12, 12, 0xA6CEE3},   {ColorSet7, 6, 0xD0DD8D},      {ColorSet7, -7, 0x2F47FF},
        {ColorSet28A, 0, 0xFFFFFF},   {ColorSet28A, 27, 0xFF5454},   {ColorSet28B, 27, 0x085454},
        {ColorSet28B, 3, 0xFFFF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.set(c.index), c.colour);
    }
    // The two sets of 28 share these entries and differ only in the first five and the last.
    for (int i = 5; i <= 26; ++i) EXPECT_EQ(ColorSet28A(i), ColorSet28B(i)) << i;
}

// Every stored palette value, 101 in all, in index order.
TEST(ColorSets, EveryPaletteValue) {
    struct Palette { TColor (*set)(int); const char* name; std::vector<TColor> colours; };
    const Palette palettes[] = {
        {ColorSet12, "ColorSet12",
         {0xA6CEE3, 0x1F78B4, 0xB2DF8A, 0x33A02C, 0xFB9A99, 0xE31A1C, 0xFDBF6F,
          0xFF7F00, 0xCAB2D6, 0x6A3D9A, 0xFFFF99, 0xB15928}},
        {ColorSet26, "ColorSet26",
         {0xFFA3F0, 0xDC7500, 0x003F99, 0x5C004C, 0x191919, 0x315C00, 0x48CE2B,
          0x99CCFF, 0x808080, 0xB5FF94, 0x007C8F, 0x00CC9D, 0x8800C2, 0x803300,
          0x05A4FF, 0xBBA8FF, 0x006642, 0x1000FF, 0xF2F15E, 0x8F9900, 0x66FFE0,
          0xFF0A74, 0x000099, 0x80FFFF, 0x00FFFF, 0x0550FF}},
        {ColorSet7, "ColorSet7",
         {0x2F47FF, 0xFF840B, 0x66D89D, 0x7C4E6F, 0x5FC8F6, 0x56A6FF, 0xD0DD8D}},
        {ColorSet28A, "ColorSet28A",
         {0xFFFFFF, 0xFFFF00, 0x0DBCFF, 0xFF88FF, 0xB0B0FF, 0xFF00FF, 0xE4E4E4,
          0x0000B0, 0x00BABA, 0x00B000, 0xB0B000, 0xFF8484, 0xB000B0, 0xBABABA,
          0x000087, 0x008787, 0x008700, 0x878700, 0xFF4949, 0x870087, 0x878787,
          0x000055, 0x005454, 0x005500, 0x555500, 0xFF0000, 0x550055, 0xFF5454}},
        {ColorSet28B, "ColorSet28B",
         {0x0000FF, 0x00E4E4, 0x00FF00, 0xFFFF00, 0xFFB0B0, 0xFF00FF, 0xE4E4E4,
          0x0000B0, 0x00BABA, 0x00B000, 0xB0B000, 0xFF8484, 0xB000B0, 0xBABABA,
          0x000087, 0x008787, 0x008700, 0x878700, 0xFF4949, 0x870087, 0x878787,
          0x000055, 0x005454, 0x005500, 0x555500, 0xFF0000, 0x550055, 0x085454}},
    };
    size_t count = 0;
    for (const Palette& p : palettes) {
        for (size_t i = 0; i < p.colours.size(); ++i)
            EXPECT_EQ(p.set(int(i)), p.colours[i]) << p.name << " " << i;
        // The index one past the end must give the first colour again, which also proves that the
        // palette is no longer than its list here.
        EXPECT_EQ(p.set(int(p.colours.size())), p.colours[0]) << p.name;  // wraps round
        count += p.colours.size();
    }
    // 12 + 26 + 7 + 28 + 28 = 101, a guard against a palette dropped from the table above.
    EXPECT_EQ(count, 101u);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(ColorSetColor(i), ColorSet28B(i)) << i;
}

// A plain C++ remainder would give -1 for the first case. An exact negative multiple such as -14
// has to give 0, not 7, to stay a valid index.
TEST(ColorSets, WrapIndex) {
    EXPECT_EQ(WrapIndex(-1, 7), 6);
    EXPECT_EQ(WrapIndex(-14, 7), 0);
    EXPECT_EQ(WrapIndex(15, 7), 1);
}

}  // namespace
}  // namespace zentrel
