// Grey-image streams come from files and database records: the stored width
// and height, the pixel block and the compressed pixel block are all outside
// bytes. A damaged stream may raise the stream error, never read or write
// outside its buffers. The first byte picks the reader.

#include "core/streams/Streams.h"
#include "imaging/images/ULumoBitmap.h"

#include <cstddef>
#include <cstdint>

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool compressed = data[0] & 1;
    const int side = data[1] % 64;
    const int other = data[2] % 64;
    TMemoryStream st(QByteArray(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3)));
    TSampleBitmap image;
    try {
        if (compressed) {
            image.Assign(TByteMatrix(side, TByteVector(other, 0)));
            image.LoadFromZStream(st);
        } else {
            image.LoadFromStream(st);
        }
        TMemoryStream out;
        image.SaveToStream(out);
        const TByteMatrix m = image.GetByteMatrix();
        image.Assign(m);
    } catch (const EStreamError&) {
    }
    return 0;
}
