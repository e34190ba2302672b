#pragma once
// Measures of simulated camera frames for the optics tests: means, counts
// and weighted centres computed plainly from the pixels.

#include <cmath>
#include <cstdint>

#include "SimFrame.h"
#include "SimGeometry.h"

namespace zentrel::test {

inline double FrameMean(const sim::TSimFrame& f) {
    double sum = 0;
    for (uint16_t v : f.Pixels) sum += v;
    return f.Pixels.empty() ? 0 : sum / double(f.Pixels.size());
}

inline double FrameSum(const sim::TSimFrame& f) { return FrameMean(f) * double(f.Pixels.size()); }

inline int CountAtTop(const sim::TSimFrame& f) {
    const uint16_t top = uint16_t((1u << f.Bits) - 1);
    int n = 0;
    for (uint16_t v : f.Pixels) n += v == top;
    return n;
}

struct TCentre {
    double X = 0, Y = 0, Weight = 0;
};

// The centre of the pixels within radius of (x, y), weighted by their value
// above background; the whole frame when radius is 0.
inline TCentre WeightedCentre(const sim::TSimFrame& f, double x = 0, double y = 0, double radius = 0,
                              double background = 0) {
    TCentre c;
    double sx = 0, sy = 0;
    for (int j = 0; j < f.Height; ++j)
        for (int i = 0; i < f.Width; ++i) {
            if (radius > 0 && std::hypot(i - x, j - y) > radius) continue;
            const double w = f.At(i, j) - background;
            if (w <= 0) continue;
            sx += w * i;
            sy += w * j;
            c.Weight += w;
        }
    if (c.Weight > 0) c.X = sx / c.Weight, c.Y = sy / c.Weight;
    return c;
}

// The reference model of the plate camera: where world point (wx, wy) mm
// lands on the sensor (scale, turn, radial distortion about the centre).
inline void PlatePixel(const sim::TSimCameraOptics& o, double wx, double wy, double& x, double& y) {
    const double c = std::cos(o.Rotation), s = std::sin(o.Rotation);
    const double ux = o.DPM * (c * wx + s * wy), uy = o.DPM * (s * wx - c * wy);
    const double f = 1 + o.Distortion * (ux * ux + uy * uy);
    x = (o.Width - 1) / 2.0 + ux * f;
    y = (o.Height - 1) / 2.0 + uy * f;
}

}  // namespace zentrel::test
