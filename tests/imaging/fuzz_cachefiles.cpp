// Feeds arbitrary bytes to the colony cache's readers: a room file (what the
// cache reads at start for every file of its folder), a colony, an
// observation and the whole-cache record. A damaged file may raise the stream
// error; it must never crash, read outside its storage or allocate without bound.

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "imaging/Caches.h"

using namespace zentrel;

namespace {

template <typename T>
bool Read(T& record, const QByteArray& bytes) {
    TMemoryStream stream(bytes);
    try {
        record.LoadFromStream(stream);
    } catch (const Exception&) {
        return false;
    }
    TMemoryStream out;
    record.SaveToStream(out);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static TCache cache(folder.path());
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TPlateHistory room;
    if (Read(room, bytes)) {
        room.AsPointfList();
        TCache::RoomFileName(room.Room);
    }
    TSpotHistory colony;
    if (Read(colony, bytes)) colony.Center();
    TSpotInfo info;
    Read(info, bytes);
    Read(cache, bytes);
    return 0;
}
