// Feeds arbitrary bytes to the spot and spot-list readers, then measures,
// orders and writes back what was read. A damaged stream may raise the stream
// error; it must never crash, read outside its storage or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "imaging/spots/CommonClasses.h"

using namespace zentrel;

namespace {

void ReadSpot(const QByteArray& bytes) {
    TMemoryStream stream(bytes);
    TPointList spot;
    try {
        spot.LoadFromStream(stream);
    } catch (const Exception&) {
        return;
    }
    spot.GetRoundness();
    spot.Angle();
    spot.FirstPC();
    TMemoryStream out;
    spot.SaveToStream(out);
}

void ReadSpotList(const QByteArray& bytes) {
    TMemoryStream stream(bytes);
    TSpotList list;
    try {
        list.LoadFromStream(stream);
    } catch (const Exception&) {
        return;
    }
    list.TheBiggestDot();
    list.SortBySuperPar(10.0f);
    list.MergeOverlapped();
    TMemoryStream out;
    list.SaveToStream(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadSpot(bytes);
    ReadSpotList(bytes);
    return 0;
}
