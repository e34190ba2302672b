#pragma once
// What the Basler driver reads off a pylon pixel-type code: the significant
// bits a frame of that type carries, the bits per sample the driver widens
// and maps with, whether the type is a Bayer mosaic or colour, and the image
// format the program sees. Types are told apart by their names in the
// binding's table ("Bayer..8" covers the four arrangements of that depth).

#include <cstdint>

#include "cameras/drivers/VideoDevice.h"

namespace zentrel {

// Significant bits of the type (8 .. 48), 0 for a type the table lacks.
int BaslerMaxPixelBitSize(int32_t Code);
// Bits per sample: 10, 12 or 16 for the deeper grey and Bayer types, else 8.
int BaslerPixelBitSize(int32_t Code);
bool IsBayerType(int32_t Code);
// A type without the monochrome flag, or a Bayer mosaic.
bool IsColourType(int32_t Code);
TImageFormat BaslerImageFormat(int32_t Code);

}  // namespace zentrel
