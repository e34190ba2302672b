// Feeds arbitrary bytes to the surface-fit and coordinate-map stream readers
// and uses what they read. A damaged stream may raise the stream error; it must
// never crash, read outside its storage or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "imaging/geometry/Distmap.h"

using namespace zentrel;

namespace {

QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void ReadFit(const QByteArray& bytes) {
    TMemoryStream stream(bytes);
    TSurfaceFit fit;
    try {
        fit.LoadFromStream(stream);
        fit.Calc(0.5, -2.0);
    } catch (const Exception&) {
    }
}

void ReadMap(const QByteArray& bytes) {
    TMemoryStream stream(bytes);
    TMap map;
    try {
        map.LoadFromStream(stream);
    } catch (const Exception&) {
        return;
    }
    map.CoX.Calc(1.0, 2.0);
    map.ForwardTriangulation(PointDouble(1.0, 2.0));
    map.ReverseTriangulation(PointDouble(-3.0, 0.5));
    double a, b, c, d;
    map.GetSrcRect(a, b, c, d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Bytes(data, size);
    ReadFit(bytes);
    ReadMap(bytes);
    return 0;
}
