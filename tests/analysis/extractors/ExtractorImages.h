#pragma once
// Images of the extractor and filter tests: square byte images as vectors,
// with a few painters, and the extraction of one image.

#include "analysis/FeatureData.h"
#include "analysis/FeatureExtractor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentrel::test {

using TImage = std::vector<uint8_t>;
// The side of the sample images the extractors see.
inline constexpr int Side = 512;

inline TImage Painted(int side, const std::function<uint8_t(int x, int y)>& grey) {
    TImage image(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image[size_t(y) * size_t(side) + size_t(x)] = grey(x, y);
    return image;
}

inline TImage Uniform(int side, uint8_t grey) { return TImage(size_t(side) * size_t(side), grey); }

// A disc of the grey about (cx, cy) on black.
inline TImage Disc(int side, double cx, double cy, double radius, uint8_t grey) {
    return Painted(side, [=](int x, int y) {
        return std::hypot(x - cx, y - cy) <= radius ? grey : uint8_t(0);
    });
}

// The texture test image (also made by tests/fixtures/glcm/make_skimage_glcm.py).
inline TImage Texture(int side) {
    return Painted(side, [](int x, int y) {
        return uint8_t((int64_t(x) * x + 3 * int64_t(y) * y + int64_t(x) * y + 17 * x) % 256);
    });
}

// An uneven, unsymmetric colony-like pattern.
inline TImage Blotchy(int side) {
    return Painted(side, [side](int x, int y) {
        const double r = std::hypot(x - side * 0.45, y - side * 0.55) / side;
        const double v = 200.0 * std::exp(-8.0 * r * r) + 40.0 * std::sin(x * 0.07) * std::cos(y * 0.045 + 0.3) +
                         25.0 * std::sin(0.013 * x * y / 8.0);
        return uint8_t(std::clamp(v, 0.0, 255.0));
    });
}

// The image turned a quarter counter-clockwise: an exact pixel permutation.
inline TImage QuarterTurn(const TImage& image, int side) {
    return Painted(side, [&](int x, int y) { return image[size_t(x) * size_t(side) + size_t(side - 1 - y)]; });
}

// The values of one extraction of the image.
inline TDoubleVector Extracted(TFeatureExtractor& e, const TImage& image) {
    TFeatureData fp;
    e.Extraction(image.data(), fp);
    return fp.Data;
}

}  // namespace zentrel::test
