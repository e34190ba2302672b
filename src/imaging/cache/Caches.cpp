// TCache: the rooms of the colony cache in their folder, and the program-wide
// instance.

#include "imaging/cache/Caches.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/services/DefaultIniFile.h"
#include "core/streams/Streamtools.h"
#include "core/services/Syslogger.h"
#include "core/text/TextHelpers.h"
#include "imaging/cache/RoomFiles.h"

namespace zentrel {

namespace {

// Owns the program-wide cache; null before CreateGlobalCache and after FreeGlobalCache.
std::unique_ptr<TCache> TheGlobalCache;

void LogCacheError(const QString& text) { Syslog().Log(QStringLiteral("Cache Error ") + text); }

}  // namespace

// Loads the files of the folder in name order, which becomes the order of the rooms until new ones
// are appended. A folder that had to be created holds nothing to load, so the constructor ends
// there; if creating it fails, the cache starts empty and the failure is only logged.
TCache::TCache(const QString& Folder) : FFolder(Folder) {
    QDir dir(FFolder);
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            LogCacheError(QStringLiteral("cannot create the folder %1").arg(FFolder));
        return;
    }
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        LoadRoomFile(dir.filePath(name));
}

void TCache::LoadRoomFile(const QString& fileName) {
    // A file that can't be read costs only its own room: the error is logged and the constructor
    // goes on with the next file.
    try {
        FItems.push_back(ReadRoomFile(fileName));
    } catch (const Exception& e) {
        LogCacheError(QStringLiteral("%1 skipped: %2").arg(fileName, e.Message()));
    }
}

// Takes no lock itself; the callers hold FLock, and must keep holding it while they use the index,
// since Clean can shift the rooms.
int TCache::IndexOfRoom(const QString& room) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->Room == room) return i;
    return -1;
}

// An explicit room name wins; otherwise the key is built from the plate. Bay 3 and name "A" give
// "3 A", bay 3 alone gives "3", the name alone gives "A", and neither gives "Default".
QString TCache::RoomKey(const QString& Room, const TTrackedPlate& Plate) {
    if (!Room.isEmpty()) return Room;
    const QString name = Plate.GetPlateName();
    if (const std::optional<int32_t> bay = Plate.GetBayNumber()) {
        const QString number = QString::number(*bay);
        return name.isEmpty() ? number : number + QLatin1Char(' ') + name;
    }
    return name.isEmpty() ? QStringLiteral("Default") : name;
}

QString TCache::RoomFileName(const QString& key) { return HexCodes(key); }

QString TCache::RoomPath(const TPlateHistory& room) const {
    return QDir(FFolder).filePath(RoomFileName(room.Room));
}

// Finds the room or creates it on first use, adds the plate and writes the room's file at once,
// all under one lock. The points are returned even if writing fails; SaveRoom then logs the error.
TPointDoubleList TCache::Track(const QString& Room, const TTrackedPlate& Plate) {
    std::lock_guard lock(FLock);
    const QString key = RoomKey(Room, Plate);
    int index = IndexOfRoom(key);
    if (index < 0) {
        FItems.push_back(std::make_unique<TPlateHistory>());
        FItems.back()->Room = key;
        index = Count() - 1;
    }
    TPlateHistory& room = *FItems[index];
    TPointDoubleList points = room.Add(Plate);
    SaveRoom(room);
    return points;
}

// Takes no lock, as the overload it calls does so. The number as text is never empty, so the plate
// plays no part in the key.
TPointDoubleList TCache::Track(int Room, const TTrackedPlate& Plate) {
    return Track(QString::number(Room), Plate);
}

bool TCache::SaveRoom(const TPlateHistory& room) const {
    TMemoryStream bytes;
    // The room is laid out in memory first, so the single write can be checked against the full
    // size. A short write skips commit, and the old file stays in place.
    room.SaveToStream(bytes);
    // Written beside the old file and then put in its place, so that a
    // failure never leaves a half-written room.
    QSaveFile file(RoomPath(room));
    if (file.open(QIODevice::WriteOnly) &&
        file.write(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size()) == bytes.Size() &&
        file.commit())
        return true;
    LogCacheError(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    return false;
}

bool TCache::Save(const QString& Room) {
    std::lock_guard lock(FLock);
    const int index = IndexOfRoom(Room);
    // An unknown room has nothing to save and counts as success.
    return index < 0 || SaveRoom(*FItems[index]);
}

bool TCache::Save(int Room) { return Save(QString::number(Room)); }

bool TCache::Save() {
    std::lock_guard lock(FLock);
    bool ok = true;
    // SaveRoom stands before ok, so that one failure does not keep the remaining rooms from being
    // written.
    for (const auto& room : FItems) ok = SaveRoom(*room) && ok;
    return ok;
}

bool TCache::DeleteRoomFile(const TPlateHistory& room) const {
    QFile file(RoomPath(room));
    // A file that is already gone counts as deleted.
    if (!file.exists() || file.remove()) return true;
    LogCacheError(QStringLiteral("cannot delete %1: %2").arg(file.fileName(), file.errorString()));
    return false;
}

bool TCache::Clean(const QString& Room) {
    std::lock_guard lock(FLock);
    const int index = IndexOfRoom(Room);
    if (index < 0) return true;
    // The file goes first. If it can't be deleted, the room stays in memory too, so the cache and
    // the folder still agree.
    if (!DeleteRoomFile(*FItems[index])) return false;
    FItems.erase(FItems.begin() + index);
    return true;
}

bool TCache::Clean(int Room) { return Clean(QString::number(Room)); }

bool TCache::Clean() {
    std::lock_guard lock(FLock);
    // The predicate deletes the file as it decides: rooms whose file could not be removed are
    // kept, and the result is then false.
    std::erase_if(FItems, [this](const auto& room) { return DeleteRoomFile(*room); });
    return FItems.empty();
}

// Writes the version, the number of rooms and then the rooms; LoadFromStream must read them in the
// same order.
void TCache::SaveToStream(TStream& st) const {
    std::lock_guard lock(FLock);
    WriteInt32(st, StreamVersion);
    WriteInt32(st, Count());
    for (const auto& room : FItems) room->SaveToStream(st);
}

void TCache::LoadFromStream(TStream& st) {
    std::lock_guard lock(FLock);
    // Replaces the rooms in memory only; the files in the folder are not touched here.
    FItems.clear();
    ReadInt32(st);  // the version; one layout so far
    const int32_t count = ReadInt32(st);
    if (count < 0) throw EReadError(QStringLiteral("Stream Read Error"));
    for (int32_t i = 0; i < count; ++i) FItems.push_back(TPlateHistory::CreateFromStream(st));
}

// The new cache is built before an earlier one is destroyed. Pointers taken from GlobalCache
// before this call are then no longer valid.
void CreateGlobalCache(const QString& Folder) { TheGlobalCache = std::make_unique<TCache>(Folder); }

void CreateGlobalCache() { CreateGlobalCache(CachePath()); }

void FreeGlobalCache() { TheGlobalCache.reset(); }

TCache* GlobalCache() { return TheGlobalCache.get(); }

}  // namespace zentrel
