/*
 * Turns a room file into a room in two steps: the file is copied into memory under a size limit,
 * then its record is checked and loaded, each refusal being an exception.
 */
#include "imaging/cache/RoomFiles.h"

#include <QFileInfo>

#include "core/streams/Streamtools.h"

namespace zentrel {

std::unique_ptr<TPlateHistory> ReadRoomRecord(const QString& fileName, TStream& bytes) {
    const int64_t start = bytes.Position();
    const int32_t version = ReadInt32(bytes);
    // Checked here because TPlateHistory::LoadFromStream reads the version and ignores it.
    if (version != TPlateHistory::StreamVersion)
        throw Exception(QStringLiteral("room version %1 is unknown").arg(version));
    // Back to the record's start, since CreateFromStream reads the version again.
    bytes.SetPosition(start);
    std::unique_ptr<TPlateHistory> room = TPlateHistory::CreateFromStream(bytes);
    if (room->Room.isEmpty()) throw Exception(QStringLiteral("the room has no key"));
    const QString expected = TCache::RoomFileName(room->Room);
    if (fileName != expected)
        throw Exception(QStringLiteral("the room \"%1\" belongs in the file %2")
                            .arg(room->Room, expected));
    return room;
}

std::unique_ptr<TPlateHistory> ReadRoomFile(const QString& path) {
    TFileStream file(path, TFileMode::fmOpenRead);
    // Tested before the copy, so an oversized file takes no memory; exactly 67,108,864 bytes still
    // pass.
    if (file.Size() > MaxRoomFileBytes)
        throw Exception(QStringLiteral("%1 bytes are more than a room can hold (%2)")
                            .arg(file.Size())
                            .arg(MaxRoomFileBytes));
    TMemoryStream bytes;
    bytes.LoadFromStream(file);
    return ReadRoomRecord(QFileInfo(path).fileName(), bytes);
}

}  // namespace zentrel
