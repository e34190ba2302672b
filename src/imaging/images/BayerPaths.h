#pragma once
// The two forms of the bilinear demosaic of Bayer.h: a portable one, and on
// x86-64 one that does the inner rows with SSE2 (every x86-64 processor has
// it), eight or sixteen pixels at a time, leaving the few last columns of a
// row to the portable form. Both give the same values; DemosaicBayer8 and
// DemosaicBayer16 take the fastest form built, the tests run each.

#include "imaging/images/Bayer.h"

#include <cstdint>
#include <span>

namespace zentrel {

enum class TDemosaicPath { Portable, Sse2 };

// The forms this build has, the portable one first.
std::span<const TDemosaicPath> DemosaicPaths();

// DemosaicBayer16 and DemosaicBayer8 by the given form; a form this build
// lacks does the portable one.
bool DemosaicBayer16(std::span<const uint16_t> raw, int W, int H, std::span<TRGB48> out, TDemosaicPath path);
bool DemosaicBayer8(std::span<const uint8_t> raw, int W, int H, std::span<TRGB48> out, TDemosaicPath path);

// The SSE2 form of one inner row (up, cur and down are the raw rows y - 1, y
// and y + 1; redRow: y even): writes columns 1, 2, ... of out while a whole
// step of pixels fits before column W - 1 and answers the first column it
// left (always odd), from which the portable form finishes the row. Only
// where the build has SSE2.
int DemosaicRowSse2(const uint8_t* up, const uint8_t* cur, const uint8_t* down, bool redRow, int W, TRGB48* out);
int DemosaicRowSse2(const uint16_t* up, const uint16_t* cur, const uint16_t* down, bool redRow, int W,
                    TRGB48* out);

}  // namespace zentrel
