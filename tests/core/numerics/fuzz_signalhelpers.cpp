// Runs the signal helpers on short signals of any content: byte 0 gives the
// smoothing sigma in sixteenths, byte 1 the moving-average half-width, the
// rest one signal value per byte. None may read outside the signal.

#include <cstddef>
#include <cstdint>

#include "core/numerics/SignalHelpers.h"

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const double sigma = data[0] / 16.0;
    const int halfWidth = data[1] % 32;
    TDoubleVector y;
    TSingleVector s;
    for (size_t i = 2; i < size; ++i) {
        y.push_back(static_cast<int8_t>(data[i]));
        s.push_back(static_cast<float>(data[i]) - 100.0f);
    }
    GaussianSmooth(y, sigma);
    MovingAverage(y, halfWidth, 2);
    FindPeaks(y);
    OuterProduct(y, y);
    QuickSortSingles(s, 0, static_cast<int32_t>(s.size()) - 1);
    return 0;
}
