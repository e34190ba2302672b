// Picture files as plate images over arbitrary bytes (the first byte picks
// the PNG or the bitmap decoder): a picture comes back 8-bit or 24-bit with
// its declared size, anything else as the program's Exception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/instrument/PlatePictures.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const int bits = zentrel::BitmapBitCount(bytes);
    if (bits < 0 || bits > 0xFFFF) std::abort();
    try {
        const QImage image = zentrel::DecodePlatePicture(bytes, data[0] & 1);
        if (image.isNull() || (image.depth() != 8 && image.format() != QImage::Format_RGB888)) std::abort();
    } catch (const zentrel::Exception&) {
    }
    return 0;
}
