#pragma once
// The colony cache: it follows the colonies of a plate across repeated scans
// (time-lapse runs, plates coming back from the plate hotel). Each plate
// identity is a room; a room keeps every colony seen on it with one
// observation per scan. When a new scan has found its spots, the room matches
// them to its colonies (within 1 mm), bans colonies that stopped growing and
// elects the colonies to visit: those elected before, then the fastest
// growing, up to the plate's colony limit, filled up with new colonies.
//
// Each room lives in a file of its own in the cache folder, named after the
// room key in hexadecimal codes; the cache reads every room file when it is
// made and writes a room back after each tracking.
//
// Threads: Track runs on the colony-acquisition thread, Clean and ExportAsText
// on the main thread. The public operations that change or read the rooms
// (Track, Save, Clean, ExportAsText and the whole-cache stream) hold one lock,
// so they never run at the same time. Count, the room accessor and IndexOfRoom
// read without the lock and are meant for a thread that no Track can overlap.

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/PointTypes.h"
#include "core/streams/Streams.h"
#include "imaging/spots/CommonClasses.h"
#include "imaging/geometry/PointLists.h"
#include "imaging/cache/TrackedPlate.h"
#include "platform/DateTime.h"

namespace zentrel {

// One observation of a colony; stored as 52 bytes.
struct TSpotInfo {
    static constexpr int32_t StreamVersion = 1;

    TDateTime Time = 0.0;  // time of the scan
    TSampleCoords xydr;    // the spot in that scan: image pixels, D in mm

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);
};

// One colony: its observations, oldest first, and its election state.
class TSpotHistory {
public:
    static constexpr int32_t StreamVersion = 2;

    static std::unique_ptr<TSpotHistory> CreateFromStream(TStream& st);

    // Appends an observation; returns its position.
    int Add(TDateTime Time, const TSampleCoords& xydr);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TSpotInfo& operator[](int i) const { return FItems[i]; }
    // Mean observed position; (0, 0) without observations.
    TPointF Center() const;
    // Distance from Center to the position of xydr.
    float Dist(const TSampleCoords& xydr) const;

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);

    int32_t ElectionCount = 0;  // trackings in which the colony was elected
    bool Elected = false;       // elected in the latest tracking of its room
    bool Ban = false;           // judged not growing when last matched

private:
    std::vector<TSpotInfo> FItems;
};

// One possible match between a room's colony and a point of the new scan.
struct TPair {
    bool Taken = false;
    int32_t p1 = 0;       // position in the first list (the room's colonies)
    int32_t p2 = 0;       // position in the second list (the scan's points)
    float dist = 0.0f;    // image pixels
    double Age = 0.0;     // hours since the colony's first observation
    double Rate = 0.0;    // relative diameter growth per hour since then
};

// Pairs the points of A with those of B one to one, nearest first, within
// MaxDist; the result holds the chosen pairs by ascending distance.
std::vector<TPair> MatchPoints(const std::vector<TPointF>& A, const std::vector<TPointF>& B,
                               float MaxDist);

// One room: the colonies of one plate identity.
class TPlateHistory {
public:
    static constexpr int32_t StreamVersion = 1;

    static std::unique_ptr<TPlateHistory> CreateFromStream(TStream& st);

    int Count() const { return static_cast<int>(FItems.size()); }
    TSpotHistory& operator[](int i) { return *FItems[i]; }
    const TSpotHistory& operator[](int i) const { return *FItems[i]; }

    // Tracks one scan of the plate in this room; returns the points to visit.
    // A failure is logged ("Cache Error ..."); the room keeps what was done
    // and the plate's first Ok points up to its colony limit are returned.
    TPointDoubleList Add(const TTrackedPlate& Plate);
    // The Center of every colony, in room order.
    std::vector<TPointF> AsPointfList() const;

    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);

    QString Room;  // the room key

private:
    TPointDoubleList Track(const TTrackedPlate& Plate);
    TPointDoubleList TrackFirstScan(const TTrackedPlate& Plate, const TPointDoubleList& pts);
    TPointDoubleList TrackNextScan(const TTrackedPlate& Plate, const TPointDoubleList& pts);
    TSpotHistory& AddColony(TDateTime Time, const TSampleCoords& xydr, bool Elected);

    std::vector<std::unique_ptr<TSpotHistory>> FItems;
};

// The rooms of all plates, each in a file of its own in the cache folder.
class TCache {
public:
    static constexpr int32_t StreamVersion = 1;

    // Reads every file of Folder (not its subfolders) as one room, in name
    // order (ReadRoomFile); a file that is no room of its name is logged and
    // left alone. A missing folder is created.
    explicit TCache(const QString& Folder);

    QString Folder() const { return FFolder; }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TPlateHistory& operator[](int i) const { return *FItems[i]; }
    // Position of the room with exactly this key; -1 when none.
    int IndexOfRoom(const QString& room) const;

    // Tracks a scan of the plate in its room (made when new) and writes the
    // room's file; a failed write is logged and the points are still given.
    TPointDoubleList Track(const QString& Room, const TTrackedPlate& Plate);
    TPointDoubleList Track(int Room, const TTrackedPlate& Plate);

    // Writes a room's file (nothing for an unknown room), or every room's.
    // A file that cannot be written is logged; the result is false then.
    bool Save(const QString& Room);
    bool Save(int Room);
    bool Save();

    // Deletes a room's file and the room (nothing for an unknown room), or
    // every room. A file already gone counts as deleted; a file that cannot
    // be deleted is logged and its room kept. False when any was kept.
    bool Clean(const QString& Room);
    bool Clean(int Room);
    bool Clean();

    // Writes the rooms, colonies and observations as text; raises when the
    // file cannot be written.
    void ExportAsText(const QString& Filename) const;

    // The whole cache in one record (no part of the program stores it).
    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);

    // The key of a plate's room: Room when given; else bay number, blank and
    // plate name for a plate from the hotel; else the plate name; else
    // "Default".
    static QString RoomKey(const QString& Room, const TTrackedPlate& Plate);
    // The room's file name: the key's code units in hexadecimal.
    static QString RoomFileName(const QString& key);

private:
    void LoadRoomFile(const QString& fileName);
    bool SaveRoom(const TPlateHistory& room) const;
    bool DeleteRoomFile(const TPlateHistory& room) const;
    QString RoomPath(const TPlateHistory& room) const;

    QString FFolder;
    std::vector<std::unique_ptr<TPlateHistory>> FItems;
    mutable std::mutex FLock;
};

// The program-wide cache, made at start-up from the cache folder (CachePath
// of the settings module unless given) and freed at shut-down.
void CreateGlobalCache(const QString& Folder);
void CreateGlobalCache();
void FreeGlobalCache();
// The program-wide cache; none before CreateGlobalCache and after FreeGlobalCache.
TCache* GlobalCache();

}  // namespace zentrel
