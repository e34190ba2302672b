// Camera buffers handed to the bitmap conversions are outside bytes: the image
// size and the buffer length need not agree. The conversions must stay inside
// both.

#include "core/graphics/mycommon.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int W = data[0] % 33;
    const int H = data[1] % 33;
    const uint8_t flags = data[2];
    data += 3;
    size -= 3;
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint16_t> words(size / 2);
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * 2);

    QImage rgb(W, H, QImage::Format_RGB32);
    WordBufferToBitmap(rgb, words, flags & 1);
    ByteBufferToBitmap(rgb, bytes, (flags & 2) ? 2.2 : 1.0);
    QImage grey = BufferAsGreyBitmap(bytes, W, H);
    ByteBufferToBitmap(grey, bytes, 0.5);
    const QImage colour = PseudoColorCopy(grey);
    BitmapToDoubleMatrix(colour);
    return 0;
}
