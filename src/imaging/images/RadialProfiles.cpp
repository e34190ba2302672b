/*
 * Measures how grey varies with distance from the centre of a byte image. One shared loop rounds
 * each pixel's distance to a whole radius and hands it with the grey to the caller, which sums and
 * counts per radius. The two profiles differ in how far out they reach and in whether the means
 * are truncated or normalised.
 */
#include "imaging/images/RadialProfiles.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// Calls Pixel(rounded distance, grey) for every pixel of the block.
template <typename F>
void ForEachPixelRadius(const uint8_t* data, int32_t W, int32_t H, F Pixel) {
    // With an even side the centre lies between pixels: W = 4 gives cx = 1.5.
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            Pixel(Round(PixelDistance(x - cx, y - cy)), data[static_cast<size_t>(y) * W + x]);
}

}  // namespace

double PixelDistance(double dx, double dy) {
    double larger = std::fabs(dx), smaller = std::fabs(dy);
    if (smaller > larger) std::swap(larger, smaller);
    // Avoids 0/0 in the ratio below.
    if (larger == 0.0) return 0.0;
    const double ratio = smaller / larger;
    return larger * std::sqrt(1.0 + ratio * ratio);
}

int32_t RadiusBinCount(int32_t W, int32_t H) {
    // No pixel lies farther out than a corner, so each rounded distance is a valid index. For 5 x
    // 3 the corner is at 2.24, giving 3 bins.
    return static_cast<int32_t>(Round(PixelDistance((W - 1) / 2.0, (H - 1) / 2.0))) + 1;
}

TIntVector RadialMeanProfile(const uint8_t* data, int32_t W, int32_t H) {
    if (W <= 0 || H <= 0) return {};
    const size_t bins = static_cast<size_t>(RadiusBinCount(W, H));
    std::vector<int64_t> sums(bins, 0), counts(bins, 0);
    ForEachPixelRadius(data, W, H, [&](int64_t r, uint8_t grey) {
        sums[r] += grey;
        ++counts[r];
    });
    TIntVector profile(bins, 0);
    for (size_t r = 0; r < bins; ++r)
        if (counts[r] > 0) profile[r] = static_cast<int32_t>(sums[r] / counts[r]);
    return profile;
}

TSingleVector RadialMeanProfileNorm1(const uint8_t* data, int32_t W, int32_t H) {
    if (W <= 0 || H <= 0) return {};
    // The 0.25 keeps halves off the rounding tie: a longer side of 4 gives 1.75 and R = 2, a side
    // of 5 gives 2.25 and also R = 2. A single pixel gives R = 0 and an empty profile.
    const int64_t R = Round(std::max((W - 1) / 2.0, (H - 1) / 2.0) + 0.25);
    std::vector<int64_t> sums(static_cast<size_t>(R), 0), counts(static_cast<size_t>(R), 0);
    ForEachPixelRadius(data, W, H, [&](int64_t r, uint8_t grey) {
        if (r >= R) return;
        sums[r] += grey;
        ++counts[r];
    });
    TDoubleVector means(static_cast<size_t>(R), 0.0);
    double total = 0.0;
    for (int64_t r = 0; r < R; ++r) {
        if (counts[r] > 0) means[r] = static_cast<double>(sums[r]) / counts[r];
        total += means[r];
    }
    TSingleVector profile(means.size());
    // An all-black image has total 0 and keeps its zeros instead of dividing by 0.
    for (size_t r = 0; r < means.size(); ++r)
        profile[r] = static_cast<float>(total > 0.0 ? means[r] / total : means[r]);
    return profile;
}

}  // namespace zentrel
