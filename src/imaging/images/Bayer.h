#pragma once
// Conversion of raw camera frames: bilinear demosaicing of 8-bit and 16-bit
// Bayer frames into 48-bit colour, the reduction of 48-bit colour to 16-bit
// grey, the drawing of 48-bit colour and 8-bit grey into 24-bit images, and
// small colour-record helpers.
//
// A raw frame is W * H values, top row first, rows directly after each other;
// a TRGB48 buffer holds W * H records in the same order. The functions keep no
// state and may run on any thread; the caller provides every buffer. Buffers
// too small for W * H are refused (nothing is written).

#include "core/graphics/ColorTypes.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <span>

namespace zentrel {

// One pixel of a 24-bit image, in memory order.
struct TRGB24 {
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    friend bool operator==(const TRGB24&, const TRGB24&) = default;
};

// One pixel of 48-bit colour: three 16-bit words, no gap.
struct TRGB48 {
    uint16_t Blue = 0;
    uint16_t Green = 0;
    uint16_t Red = 0;

    // The low byte of each channel.
    explicit operator TRGB24() const;
    // Each channel Round(channel * b) (ties to even), kept in 16 bits.
    friend TRGB48 operator*(const TRGB48& a, double b);
    // Each channel minus b, kept in 16 bits (wrapping).
    friend TRGB48 operator-(const TRGB48& a, int32_t b);
    friend bool operator==(const TRGB48&, const TRGB48&) = default;
};
static_assert(sizeof(TRGB24) == 3 && sizeof(TRGB48) == 6, "pixel records have no gaps");

// Bilinear demosaic of a mosaic with red at even rows and even columns, blue at
// odd rows and odd columns and green elsewhere. W and H must be at least 3;
// answers false and writes nothing otherwise or when a buffer is too small.
bool DemosaicBayer16(std::span<const uint16_t> raw, int W, int H, std::span<TRGB48> out);
bool DemosaicBayer8(std::span<const uint8_t> raw, int W, int H, std::span<TRGB48> out);

// Grey of every pixel by Mode: 0 the largest channel; 1 the mean (truncated);
// 2 (largest + smallest) div 2; 3 Round(0.08 Blue + 0.71 Green + 0.21 Red).
// Any other Mode writes nothing.
void RGB48ToGray16(std::span<const TRGB48> buf, int W, int H, std::span<uint16_t> out, int Mode);

// Sizes the image to W x H (its format kept) and, when it is 24-bit
// (QImage::Format_BGR888), draws the buffer scaled so that the largest channel
// of the non-key pixels becomes 254; pixels whose three channels all equal Key
// get the low byte of Key in all three bytes. SwapRB puts red first in memory.
void RGB48ToBitmap(std::span<const TRGB48> buf, int W, int H, QImage& bitmap, bool SwapRB,
                   uint16_t Key);

// Nothing when H = 0; otherwise the image becomes 24-bit, W x H, and grey v is
// drawn as v / 255 of each channel of Color (a platform colour).
void Mono8ToBitmap(std::span<const uint8_t> data, int W, int H, QImage& bitmap, TColor Color);

// The top 8 of the Bits bits of each channel, packed as red * 65536 +
// green * 256 + blue (the layout AddColorToSum reads); 8 <= Bits <= 16.
uint32_t RGB48ToColor(const TRGB48& c, int Bits);

using TColorSum = std::array<uint32_t, 3>;

// Adds byte 0, 1 and 2 of the colour to sums 0, 1 and 2 (blue, green, red of
// an RGB48ToColor result).
void AddColorToSum(TColorSum& sums, uint32_t colour);
// Blue = sums[0] div count, Green = sums[1] div count, Red = sums[2] div count;
// black when count is 0 (a sum over no pixels).
TRGB48 DivideColorSum(const TColorSum& sums, uint32_t count);

}  // namespace zentrel
