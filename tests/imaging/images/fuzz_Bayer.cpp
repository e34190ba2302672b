// Raw camera frames are outside bytes: the frame size, the mode and the pixel
// data all come from the input. The conversions must stay inside their buffers
// whatever the size claims.

#include "imaging/images/Bayer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int W = int(data[0] % 40) - 2;  // also sizes below 3 and negative ones
    const int H = int(data[1] % 40) - 2;
    const int mode = int(data[2] % 6) - 1;
    const uint8_t flags = data[3];
    data += 4;
    size -= 4;

    std::vector<uint8_t> raw8(data, data + size);
    std::vector<uint16_t> raw16(size / 2);
    if (!raw16.empty()) std::memcpy(raw16.data(), data, raw16.size() * 2);

    const std::size_t pixels = W > 0 && H > 0 ? std::size_t(W) * H : 0;
    // The output is sometimes one pixel short, to check the refusal.
    std::vector<TRGB48> rgb(pixels > 0 && (flags & 1) ? pixels - 1 : pixels);
    if (flags & 2)
        DemosaicBayer16(raw16, W, H, rgb);
    else
        DemosaicBayer8(raw8, W, H, rgb);

    std::vector<uint16_t> grey(pixels);
    RGB48ToGray16(rgb, W, H, grey, mode);

    QImage bmp(1, 1, (flags & 4) ? QImage::Format_BGR888 : QImage::Format_RGB32);
    RGB48ToBitmap(rgb, W, H, bmp, flags & 8, raw16.empty() ? 65535 : raw16[0]);
    Mono8ToBitmap(raw8, W, H, bmp, flags);
    return 0;
}
