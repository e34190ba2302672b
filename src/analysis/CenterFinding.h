#pragma once
// Grey-level equalisation of byte images and the finding of a colony image's
// centre from its edge strength.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

class TSampleBitmap;

// Spreads the grey levels of count bytes at data over 0..255 in place: each
// level becomes its running share of the bytes times 255, rounded (ties to
// even). The darkest level present is not moved to 0. Count 0 or less does nothing.
void EqualizeHistogram(uint8_t* data, int64_t count);

// The intensity-weighted centre of M (rows of bytes), rounded with ties to
// even; (0, 0) when every cell is 0.
void FindCentroid(const TByteMatrix& M, int& X, int& Y);

// The centre of the image's edge strength (GradientMagnitude) as X (column)
// and Y (row); with Replace the image's pixels become the edge strength.
void CenterSampleImage(TSampleBitmap& Image, int& X, int& Y, bool Replace);

}  // namespace zentrel
