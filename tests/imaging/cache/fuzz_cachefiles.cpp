// Feeds arbitrary bytes to the colony cache's readers: a room file (what the
// cache reads at start for every file of its folder), a colony, an
// observation and the whole-cache record; a room that reads is then tracked
// with a scan. A damaged file may raise the stream error; it must never crash,
// read outside its storage or allocate without bound.

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "imaging/cache/Caches.h"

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

// A scan of three spots, one on the origin and one where the seed files keep
// their colony.
class TScan : public TTrackedPlate {
public:
    TScan() {
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10.5, 20.5}, {100.0, 100.0}}) {
            TPointList* spot = FSpots.Add();
            spot->Ok = true;
            spot->xydr.X = x;
            spot->xydr.Y = y;
            spot->xydr.D = 1.5;
        }
    }
    const TSpotList& GetSpotList() const override { return FSpots; }
    int32_t GetColonyLimit() const override { return 2; }
    double GetDPM() const override { return 10.0; }
    TDateTime GetDateTime() const override { return 44261.0; }
    QString GetPlateName() const override { return QString(); }
    std::optional<int32_t> GetBayNumber() const override { return {}; }

private:
    TSpotList FSpots;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static TCache cache(folder.path());
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TPlateHistory room;
    if (Read(room, bytes)) {
        TCache::RoomFileName(room.Room);
        try {
            room.Add(TScan());
        } catch (const Exception&) {
            // Without the program log a failure inside tracking cannot be
            // logged; the fuzzer only looks for crashes.
        }
    }
    TSpotHistory colony;
    if (Read(colony, bytes)) colony.Center();
    TSpotInfo info;
    Read(info, bytes);
    Read(cache, bytes);
    return 0;
}
