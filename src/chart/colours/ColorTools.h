#pragma once
// Colour functions: random saturated colours, brightness scaling and the HSV
// conversions used by the colour bars and the palettes.
//
// Colours here carry three 8-bit channels in their low 24 bits, in the packed
// layout red * 65536 + green * 256 + blue (a TAlphaColor without its alpha).
// Hue is in degrees, 0 <= H < 360, and -1 for grey and black; S and V in 0 .. 1.

#include "core/graphics/ColorTypes.h"

#include <cstdint>

namespace zentrel {

// A fully bright colour of random hue and a saturation of at least 0.5.
uint32_t RandomSaturatedColor();

// Each channel multiplied by Factor, rounded (ties to even) and clamped to 0 .. 255.
uint32_t ScaleColor(uint32_t Color, double Factor);

void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, double& H, double& S, double& V);
// Reads red from bits 16-23, green from 8-15 and blue from 0-7.
void ColorToHSV(uint32_t colour, double& H, double& S, double& V);
void HSVToRGB(double H, double S, double V, uint8_t& r, uint8_t& g, uint8_t& b);
// HSVToRGB packed as red * 65536 + green * 256 + blue.
uint32_t HSVToColor(double H, double S, double V);

}  // namespace zentrel
