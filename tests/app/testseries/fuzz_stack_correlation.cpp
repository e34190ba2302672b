// Camera frames of any content through the image stack's correlation: the
// bytes are the pixels' values, 128 frames one after the other (at most 64
// pixels each). Every written value stays a byte, a kept pixel's lag 0 is
// 255 and the per-lag figures keep their order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/testseries/StackCorrelation.h"

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t pixels = std::min<size_t>(size / StackFrameCount, 64);
    std::vector<std::vector<uint8_t>> frames(StackFrameCount);
    std::vector<uint8_t*> buffers;
    for (size_t k = 0; k < frames.size(); ++k) {
        frames[k].assign(data + k * pixels, data + (k + 1) * pixels);
        buffers.push_back(frames[k].data());
    }
    const TStackCorrelation result = CorrelateStack(buffers, int64_t(pixels));
    if (result.KeptLags.size() != result.KeptPixels.size() * StackFcsLags) __builtin_trap();
    for (size_t i = 0; i < result.KeptPixels.size(); ++i) {
        if (result.KeptLags[i * StackFcsLags] != 255.0f) __builtin_trap();
        for (int j = 0; j < StackFcsLags; ++j) {
            const float v = result.KeptLags[i * StackFcsLags + size_t(j)];
            if (!(v >= 0.0f && v <= 255.0f)) __builtin_trap();
        }
        if (frames[0][size_t(result.KeptPixels[i])] != 255) __builtin_trap();
    }
    for (int k = 0; k < StackFrameCount; ++k) {
        const double mean = result.Mean[size_t(k)], lo = result.Min[size_t(k)], hi = result.Max[size_t(k)];
        if (result.KeptCount() > 0 && !(lo <= mean + 1e-9 && mean <= hi + 1e-9)) __builtin_trap();
        if (result.KeptCount() == 0 && !(mean == 0 && lo == 255 && hi == 0)) __builtin_trap();
    }
    return 0;
}
