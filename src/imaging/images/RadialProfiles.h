#pragma once
// Radial measures of a grey image given as a block of W·H bytes, top row
// first: the pixel at offset k has x = k mod W and y = k div W, and its
// distance is taken from the centre ((W - 1)/2, (H - 1)/2). The normalised
// profile is a colony's similarity fingerprint, compared across machines, so
// the distance is one fixed formula (PixelDistance) and the file is built
// without contracting multiplications and additions into fused ones.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

// hypot(dx, dy) without overflow: the larger magnitude times
// sqrt(1 + (smaller/larger)²); 0 for two zeros.
double PixelDistance(double dx, double dy);

// Round(distance of a corner from the centre) + 1.
int32_t RadiusBinCount(int32_t W, int32_t H);

// RadiusBinCount(W, H) entries: entry r is the sum of the greys of the pixels
// whose rounded distance is r, div their number; 0 for radii with no pixel.
TIntVector RadialMeanProfile(const uint8_t* data, int32_t W, int32_t H);

// R = Round(max((W - 1)/2, (H - 1)/2) + 0.25) entries over the pixels whose
// rounded distance is below R: entry r is the mean grey of its pixels (0
// when none); when the entries sum to more than 0 each is divided by the
// sum, so the profile sums to 1.
TSingleVector RadialMeanProfileNorm1(const uint8_t* data, int32_t W, int32_t H);

}  // namespace zentrel
