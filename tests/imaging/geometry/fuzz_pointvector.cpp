// Feeds arbitrary bytes to the point-vector reader, as a coordinate-map file
// holds such vectors one after another. A damaged stream may raise the stream
// error; it must never crash, read outside its storage or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "imaging/geometry/Points.h"

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TPointDoubleVector points;
    try {
        while (stream.BytesLeft() > 0) {
            ReadPointDoubleVector(stream, points);
            for (const TPointDouble& p : points) PointToStr(p, -3, false);
        }
    } catch (const Exception&) {
    }
    return 0;
}
