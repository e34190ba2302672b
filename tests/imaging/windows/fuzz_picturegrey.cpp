// The filter-test window opens any picture file the operator picks: the
// bytes go through Qt's picture readers and then the grey conversion. A
// damaged or hostile file may give no picture, never a read outside the
// pixel rows or a matrix of another shape.

#include "imaging/windows/FilterTestForm.h"

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace zentrel;

namespace {

// libpng allocates (and clears) what a chunk announces before it reads it:
// a PNG whose chunk claims more bytes than the file holds can only fail,
// after seconds and gigabytes. Such inputs are left out.
bool PngChunksFit(const uint8_t* data, size_t size) {
    if (size < 8 || std::memcmp(data, "\x89PNG", 4) != 0) return true;
    for (size_t p = 8; p + 8 <= size;) {
        const uint64_t length = (uint64_t(data[p]) << 24) | (uint64_t(data[p + 1]) << 16) |
                                (uint64_t(data[p + 2]) << 8) | data[p + 3];
        if (length > size - p - 8) return false;
        p += 12 + length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!PngChunksFit(data, size)) return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(16);
    // The grey conversion is what is ours; PNG and BMP bring it every pixel
    // layout. Qt's JPEG and TIFF decoders allocate beyond the fuzzer's
    // memory limit on some inputs despite the allocation limit.
    const QByteArray format = reader.format();
    if (format != "png" && format != "bmp") return 0;
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() * qint64(picture.height()) > 1 << 20) return 0;
    const TDoubleMatrix grey = PictureGreyValues(picture);
    if (grey.size() != size_t(picture.height())) std::abort();
    for (const TDoubleVector& row : grey)
        if (row.size() != size_t(picture.width())) std::abort();
    return 0;
}
