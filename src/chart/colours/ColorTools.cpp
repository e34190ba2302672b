/*
 * Converts packed colours to HSV and back, scales them and picks random bright ones. RGBToHSV and
 * HSVToRGB hold the arithmetic on single channels; ColorToHSV and HSVToColor only unpack or pack
 * around them. Apart from the random pick, results depend on the arguments alone.
 */
#include "chart/colours/ColorTools.h"

#include "platform/Random.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

uint32_t RandomSaturatedColor() {
    const double r1 = RandomDouble();
    // Two statements fix the order of the draws; as arguments of one call their order would be
    // unspecified.
    const double r2 = RandomDouble();
    return HSVToColor(360.0 * r1, (r2 + 1.0) / 2.0, 1.0);
}

uint32_t ScaleColor(uint32_t Color, double Factor) {
    // Bits 24 to 31 are never copied, so an alpha byte comes out as 0.
    uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        const uint8_t channel = (Color >> shift) & 0xFF;
        result |= uint32_t(RoundToByte(channel * Factor)) << shift;
    }
    return result;
}

void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, double& H, double& S, double& V) {
    const double rr = r / 255.0, gg = g / 255.0, bb = b / 255.0;
    const double mx = std::max({rr, gg, bb});
    const double mn = std::min({rr, gg, bb});
    const double delta = mx - mn;
    V = mx;
    S = mx == 0.0 ? 0.0 : delta / mx;
    if (delta == 0.0) {
        H = -1.0;  // grey or black: no hue
        return;
    }
    if (rr == mx)
        H = (gg - bb) / delta;
    else if (gg == mx)
        H = (bb - rr) / delta + 2.0;
    else
        H = (rr - gg) / delta + 4.0;
    H *= 60.0;
    // Reds leaning to blue come out negative: (255, 0, 255) gives -60, brought to 300.
    if (H < 0.0) H += 360.0;
}

void ColorToHSV(uint32_t colour, double& H, double& S, double& V) {
    RGBToHSV((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, H, S, V);
}

void HSVToRGB(double H, double S, double V, uint8_t& r, uint8_t& g, uint8_t& b) {
    double rr = V, gg = V, bb = V;
    if (S != 0.0) {
        const double sector = std::floor(H / 60.0);
        const double f = H / 60.0 - sector;
        const double p = V * (1.0 - S);
        const double q = V * (1.0 - S * f);
        const double t = V * (1.0 - S * (1.0 - f));
        // The cast is limited to sectors 0 to 4, since converting NaN or a huge double to int is
        // undefined. Sector 5 takes the default branch: hue 300 has f = 0 and q = V, which gives
        // magenta at full saturation.
        const int i = sector >= 0.0 && sector <= 4.0 ? static_cast<int>(sector) : -1;
        switch (i) {
            case 0: rr = V; gg = t; bb = p; break;
            case 1: rr = q; gg = V; bb = p; break;
            case 2: rr = p; gg = V; bb = t; break;
            case 3: rr = p; gg = q; bb = V; break;
            case 4: rr = t; gg = p; bb = V; break;
            default: rr = V; gg = p; bb = q; break;
        }
    }
    r = RoundToByte(rr * 255.0);
    g = RoundToByte(gg * 255.0);
    b = RoundToByte(bb * 255.0);
}

uint32_t HSVToColor(double H, double S, double V) {
    uint8_t r, g, b;
    HSVToRGB(H, S, V, r, g, b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

}  // namespace zentrel
