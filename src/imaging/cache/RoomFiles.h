#pragma once
// Reading the room files of the colony cache's folder at start-up. The folder
// may hold anything: files of another program, a copy of a room under another
// name, a damaged or huge file. A file is a room only when its record has the
// room version this reader knows, its key is not empty and the file's name is
// the file name of that key (TCache::RoomFileName); file names being unique,
// one key then gives one room. A file is never read beyond what a room can
// hold.

#include <QString>
#include <memory>

#include "core/streams/Streams.h"
#include "imaging/cache/Caches.h"

namespace zentrel {

// The largest room file that is read: 64 MiB, far above a plate's colonies
// over a long time-lapse run (10,000 colonies of 100 observations take 52 MB).
constexpr int64_t MaxRoomFileBytes = int64_t(64) << 20;

// The room in the bytes of a file named fileName (without folder); raises
// Exception with the reason when they hold no room of that name.
std::unique_ptr<TPlateHistory> ReadRoomRecord(const QString& fileName, TStream& bytes);
// Opens and reads the file at path; raises Exception with the reason when it
// cannot be read, is larger than MaxRoomFileBytes or holds no room of its name.
std::unique_ptr<TPlateHistory> ReadRoomFile(const QString& path);

}  // namespace zentrel
