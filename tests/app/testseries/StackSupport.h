#pragma once
// What the image-stack tests share: a pixel's scaled correlation worked out
// the plain way (every lag summed directly, no transform), and a stack of
// 128 frames made of one series of values per pixel.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/testseries/StackCorrelation.h"

namespace zentrel::test {

struct TPlainCorrelation {
    bool Kept = false;
    std::vector<double> Scaled;  // 255 at lag 0, min(255, 255 |r_j|) elsewhere
};

inline TPlainCorrelation PlainCorrelation(const std::vector<double>& x) {
    const size_t n = x.size();
    std::vector<double> c(n, 0.0);
    for (size_t j = 0; j < n; ++j)
        for (size_t k = 0; k < n; ++k) c[j] += x[k] * x[(k + j) % n];
    TPlainCorrelation result;
    result.Scaled.assign(n, 255.0);
    if (c[0] == 0) return result;  // correlates to 1 everywhere: constant
    if (!(c[1] / c[0] > 0.5)) return result;
    bool allEqual = true;
    for (size_t j = 1; j < n; ++j) {
        result.Scaled[j] = std::min(255.0, 255.0 * std::abs(c[j] / c[0]));
        allEqual = allEqual && result.Scaled[j] == 255.0;
    }
    result.Kept = !allEqual;
    return result;
}

// The values of one pixel over the frames, by frame index.
using TPixelSeries = std::function<uint8_t(int64_t Pixel, int Frame)>;

inline std::vector<std::vector<uint8_t>> MakeStack(int64_t Pixels, const TPixelSeries& Series) {
    std::vector<std::vector<uint8_t>> frames(StackFrameCount, std::vector<uint8_t>(size_t(Pixels)));
    for (int k = 0; k < StackFrameCount; ++k)
        for (int64_t p = 0; p < Pixels; ++p) frames[size_t(k)][size_t(p)] = Series(p, k);
    return frames;
}

inline std::vector<double> SeriesOf(const std::vector<std::vector<uint8_t>>& Frames, int64_t Pixel) {
    std::vector<double> x;
    for (const auto& frame : Frames) x.push_back(frame[size_t(Pixel)]);
    return x;
}

}  // namespace zentrel::test
