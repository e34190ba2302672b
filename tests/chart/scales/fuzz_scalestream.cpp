// Feeds arbitrary bytes to the scale stream reader, then uses whatever scale
// came out: the reader may raise its errors, and neither it nor the
// transforms, the slider mapping and the hash of a damaged scale may crash,
// read outside their storage or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "chart/scales/Scales.h"

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TScale scale;
    try {
        scale.LoadFromStream(stream);
    } catch (const Exception&) {
    }
    for (float x : {-1e30f, -1000.0f, -1.0f, 0.0f, 0.5f, 1.0f, 1000.0f, 1e30f}) {
        scale.InvTransform(scale.Transform(x));
        scale.InvTransform(static_cast<double>(x));
    }
    scale.LinearRangeInfo();
    scale.ParToBarVCL();
    scale.BarToPar(500);
    scale.Hash();
    TMemoryStream out;
    scale.SaveToStream(out);
    return 0;
}
