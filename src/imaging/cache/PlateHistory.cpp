// A room of the colony cache: tracking one scan of its plate, and its record.

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/streams/Streamtools.h"
#include "core/services/Syslogger.h"
#include "imaging/cache/Caches.h"

namespace zentrel {

namespace {

// A colony seen for longer than this (hours) is judged by its growth.
constexpr double kMatureHours = 6.0;
// Relative diameter growth per hour at or below which a mature colony is
// banned.
constexpr double kMinRate = 1.0 / 600.0;

// The spot of a point that OkSpotPoints gave.
const TPointList& SpotOf(const TTrackedPlate& Plate, const TPointDouble& p) {
    const TSpotList& spots = Plate.GetSpotList();
    Assert(p.Index >= 0 && p.Index < spots.Count(),
           QStringLiteral("point %1 names no spot of %2").arg(p.Index).arg(spots.Count()));
    return spots[p.Index];
}

// Age and growth rate of a match; bans a mature colony that stopped growing.
// Without a first observation (a room file may hold such a colony), a first
// diameter or a finite growth no growth can be measured: the rate stays 0 and
// the colony is not judged.
void JudgeGrowth(TPair& pair, TSpotHistory& colony, const TSampleCoords& now,
                 TDateTime time) {
    pair.Age = 0.0;
    pair.Rate = 0.0;
    if (colony.Count() == 0) return;
    const TSpotInfo& first = colony[0];
    pair.Age = std::fabs(time - first.Time) * 24.0;
    if (!(first.xydr.D > 0.0)) return;
    if (pair.Age > 0.0) pair.Rate = (now.D / first.xydr.D - 1.0) / pair.Age;
    if (!std::isfinite(pair.Rate)) {
        pair.Rate = 0.0;  // a diameter that is no number: nothing measured
        return;
    }
    colony.Ban = pair.Age > kMatureHours && pair.Rate <= kMinRate;
}

// The order in which matches are elected: not banned before banned; then
// those elected in the previous tracking; then the mature colonies by
// descending rate, then the young ones (whose rate says nothing yet); ties by
// the scan's point order, which is the tour order.
auto ElectionKey(const TPair& pair, const TSpotHistory& colony) {
    const bool mature = pair.Age > kMatureHours;
    return std::make_tuple(colony.Ban, !colony.Elected, !mature, mature ? -pair.Rate : 0.0,
                           pair.p2);
}

}  // namespace

std::unique_ptr<TPlateHistory> TPlateHistory::CreateFromStream(TStream& st) {
    auto room = std::make_unique<TPlateHistory>();
    room->LoadFromStream(st);
    return room;
}

std::vector<TPointF> TPlateHistory::AsPointfList() const {
    std::vector<TPointF> centres;
    centres.reserve(FItems.size());
    for (const auto& colony : FItems) centres.push_back(colony->Center());
    return centres;
}

TPointDoubleList TPlateHistory::Add(const TTrackedPlate& Plate) {
    try {
        return Track(Plate);
    } catch (const Exception& e) {
        Syslog().Log(QStringLiteral("Cache Error ") + e.Message());
        return Plate.OkSpotPoints(std::max(Plate.GetColonyLimit(), 0));
    }
}

TSpotHistory& TPlateHistory::AddColony(TDateTime Time, const TSampleCoords& xydr,
                                       bool Elected) {
    auto colony = std::make_unique<TSpotHistory>();
    colony->Add(Time, xydr);
    colony->Elected = Elected;
    colony->ElectionCount = Elected ? 1 : 0;
    FItems.push_back(std::move(colony));
    return *FItems.back();
}

TPointDoubleList TPlateHistory::Track(const TTrackedPlate& Plate) {
    TPointDoubleList pts = Plate.OkSpotPoints(0);
    if (Plate.GetColonyLimit() < 1) return pts;
    return FItems.empty() ? TrackFirstScan(Plate, pts) : TrackNextScan(Plate, pts);
}

TPointDoubleList TPlateHistory::TrackFirstScan(const TTrackedPlate& Plate,
                                               const TPointDoubleList& pts) {
    const int n = std::min(pts.Count(), Plate.GetColonyLimit());
    TPointDoubleList result;
    for (int i = 0; i < pts.Count(); ++i) {
        AddColony(Plate.GetDateTime(), SpotOf(Plate, pts[i]).xydr, i < n);
        if (i < n) result.Add(pts[i]);
    }
    return result;
}

TPointDoubleList TPlateHistory::TrackNextScan(const TTrackedPlate& Plate,
                                              const TPointDoubleList& pts) {
    const TDateTime time = Plate.GetDateTime();
    const int limit = Plate.GetColonyLimit();
    std::vector<TPointF> scan;
    for (int i = 0; i < pts.Count(); ++i) scan.push_back(SpotOf(Plate, pts[i]).xydr.AsPointF());
    // A colony and a spot match when their centres lie at most 1 mm apart.
    std::vector<TPair> pairs =
        MatchPoints(AsPointfList(), scan, static_cast<float>(Plate.GetDPM()));
    for (TPair& pair : pairs)
        JudgeGrowth(pair, *FItems[pair.p1], SpotOf(Plate, pts[pair.p2]).xydr, time);
    std::stable_sort(pairs.begin(), pairs.end(), [this](const TPair& a, const TPair& b) {
        return ElectionKey(a, *FItems[a.p1]) < ElectionKey(b, *FItems[b.p1]);
    });

    for (const auto& colony : FItems) colony->Elected = false;
    TPointDoubleList result;
    std::vector<bool> matched(pts.Count(), false);
    for (const TPair& pair : pairs) {
        TSpotHistory& colony = *FItems[pair.p1];
        if (result.Count() < limit && !colony.Ban) {
            result.Add(pts[pair.p2]);
            colony.Elected = true;
            ++colony.ElectionCount;
        }
        matched[pair.p2] = true;
        colony.Add(time, SpotOf(Plate, pts[pair.p2]).xydr);
    }
    for (int i = 0; i < pts.Count() && result.Count() < limit; ++i) {
        if (matched[i]) continue;
        AddColony(time, SpotOf(Plate, pts[i]).xydr, true);
        result.Add(pts[i]);
    }
    return result;
}

void TPlateHistory::SaveToStream(TStream& st) const {
    WriteInt32(st, StreamVersion);
    WriteUnicodeString(st, Room);
    WriteInt32(st, Count());
    for (const auto& colony : FItems) colony->SaveToStream(st);
}

void TPlateHistory::LoadFromStream(TStream& st) {
    FItems.clear();
    ReadInt32(st);  // the version; one layout so far
    Room = ReadUnicodeString(st);
    const int32_t count = ReadInt32(st);
    if (count < 0) throw EReadError(QStringLiteral("Stream Read Error"));
    for (int32_t i = 0; i < count; ++i) FItems.push_back(TSpotHistory::CreateFromStream(st));
}

}  // namespace zentrel
