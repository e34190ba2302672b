// Feeds arbitrary bytes to the start-up reader of the colony cache as the
// content of a file named after the room "12 P1": the reader must refuse
// anything that is no room of that name with its reason, and never crash,
// read outside its storage or allocate without bound.

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "imaging/cache/RoomFiles.h"

using namespace zentrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(TCache::RoomFileName("12 P1"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        const auto room = ReadRoomFile(path);
        TMemoryStream out;
        room->SaveToStream(out);
        room->AsPointfList();
    } catch (const Exception&) {
        // A refused file; the cache logs the reason and goes on.
    }
    return 0;
}
