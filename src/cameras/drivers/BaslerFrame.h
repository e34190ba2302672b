#pragma once
// The work on a Basler frame once it is in the grey buffer: demosaicing a
// Bayer frame into the colour buffer (and the largest channel back into the
// grey buffer), widening 8-bit samples to 16 bits in place, counting the
// saturated samples, the software flips and the clockwise quarter turn.
// Pure functions over the buffers they are given; a frame the buffers cannot
// hold is refused before anything is written.

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/images/Bayer.h"

namespace zentrel {

struct TBaslerFrameLayout {
    int Width = 0;
    int Height = 0;
    int PixelSize = 1;  // bytes per raw sample: 1 or 2
    int BitSize = 8;    // significant bits of a two-byte or colour frame
    bool Colour = false;
    bool FlipX = false;
    bool FlipY = false;
    bool Rotate = false;  // quarter turn clockwise by the index table
};

struct TBaslerFrameBuffers {
    std::span<uint16_t> Grey;        // the raw frame on entry (bytes or words), grey samples on exit
    std::span<TRGB48> Colour;        // colour frames only
    std::span<uint8_t> FlipRow;      // one row of the widest pixel
    std::span<uint8_t> RotationCopy; // a copy of the grey or colour frame
    std::span<const uint32_t> RotationIndex;  // source pixel of each turned pixel
};

struct TBaslerFrameResult {
    bool Done = false;  // false: the buffers cannot hold the frame; nothing written
    uint16_t Maxvalue = 255;
    uint32_t Overflowcount = 0;
};

TBaslerFrameResult FinishBaslerFrame(const TBaslerFrameLayout& L, const TBaslerFrameBuffers& B);

// Output pixel x * H + (H - 1 - y) comes from input row y, column x.
std::vector<uint32_t> QuarterTurnIndex(int Width, int Height);

}  // namespace zentrel
