// Camera frames are outside bytes: the plate camera's background frame goes
// through SmoothBackground16, and 8-bit frames are binned by repeated
// halving. Any frame content, size and sigma must give a result inside the
// frame's own buffer. The first bytes choose the sides, the sigma and the
// number of halvings; the rest is the frame.

#include "imaging/fourier/myfft.h"
#include "imaging/images/imagenation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int32_t W = 1 + data[0] % 96, H = 1 + data[1] % 96;
    const double sigma = (data[2] - 16) * 0.75;
    const int32_t halvings = static_cast<int8_t>(data[3]) % 8;
    data += 4;
    size -= 4;

    std::vector<uint16_t> frame(static_cast<size_t>(W) * H, 0);
    std::memcpy(frame.data(), data, std::min(size, frame.size() * sizeof(uint16_t)));
    SmoothBackground16(frame.data(), W, H, sigma);

    std::vector<uint8_t> bytes(static_cast<size_t>(W) * H, 0);
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    ReduceByteImage(bytes.data(), W, H, halvings);
    return 0;
}
