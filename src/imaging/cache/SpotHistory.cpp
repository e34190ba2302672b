// The colony cache's observations and colonies with their stream records, and
// the one-to-one matching of colonies to the points of a new scan.

#include <algorithm>
#include <cmath>

#include "core/streams/Streamtools.h"
#include "imaging/cache/Caches.h"

namespace zentrel {

void TSpotInfo::SaveToStream(TStream& st) const {
    WriteInt32(st, StreamVersion);
    WriteDateTime(st, Time);
    WriteSampleCoords(st, xydr);
}

void TSpotInfo::LoadFromStream(TStream& st) {
    ReadInt32(st);  // the version; one layout so far
    LoadDateTime(st, Time);
    LoadSampleCoords(st, xydr);
}

std::unique_ptr<TSpotHistory> TSpotHistory::CreateFromStream(TStream& st) {
    auto colony = std::make_unique<TSpotHistory>();
    colony->LoadFromStream(st);
    return colony;
}

int TSpotHistory::Add(TDateTime Time, const TSampleCoords& xydr) {
    FItems.push_back({Time, xydr});
    return Count() - 1;
}

TPointF TSpotHistory::Center() const {
    if (FItems.empty()) return {};
    double sx = 0.0, sy = 0.0;
    for (const TSpotInfo& info : FItems) {
        sx += info.xydr.X;
        sy += info.xydr.Y;
    }
    return {static_cast<float>(sx / Count()), static_cast<float>(sy / Count())};
}

float TSpotHistory::Dist(const TSampleCoords& xydr) const {
    const TPointF c = Center();
    return static_cast<float>(std::hypot(c.X - xydr.X, c.Y - xydr.Y));
}

void TSpotHistory::SaveToStream(TStream& st) const {
    WriteInt32(st, StreamVersion);
    WriteInt32(st, ElectionCount);
    WriteByte(st, Elected ? 1 : 0);
    WriteByte(st, Ban ? 1 : 0);
    WriteInt32(st, Count());
    for (const TSpotInfo& info : FItems) info.SaveToStream(st);
}

void TSpotHistory::LoadFromStream(TStream& st) {
    FItems.clear();
    ElectionCount = 0;
    Elected = false;
    Ban = false;
    const int32_t version = ReadInt32(st);
    if (version >= 2) {
        ElectionCount = ReadInt32(st);
        Elected = ReadByte(st) != 0;
        Ban = ReadByte(st) != 0;
    }
    const int32_t count = ReadInt32(st);
    if (count < 0) throw EReadError(QStringLiteral("Stream Read Error"));
    for (int32_t i = 0; i < count; ++i) {
        // Each observation begins with a version; at the end of the stream
        // that read fails, so a damaged count ends the reading.
        TSpotInfo info;
        info.LoadFromStream(st);
        FItems.push_back(info);
    }
}

std::vector<TPair> MatchPoints(const std::vector<TPointF>& A, const std::vector<TPointF>& B,
                               float MaxDist) {
    std::vector<TPair> pairs;
    for (size_t i = 0; i < A.size(); ++i) {
        for (size_t j = 0; j < B.size(); ++j) {
            const auto d = static_cast<float>(std::hypot(A[i].X - B[j].X, A[i].Y - B[j].Y));
            if (d <= MaxDist)
                pairs.push_back({false, static_cast<int32_t>(i), static_cast<int32_t>(j), d});
        }
    }
    // Equal distances keep the order in which the pairs were noted.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const TPair& a, const TPair& b) { return a.dist < b.dist; });
    std::vector<TPair> result;
    std::vector<bool> usedA(A.size()), usedB(B.size());
    for (const TPair& pair : pairs) {
        if (usedA[pair.p1] || usedB[pair.p2]) continue;
        usedA[pair.p1] = usedB[pair.p2] = true;
        TPair chosen = pair;
        chosen.Taken = true;
        result.push_back(chosen);
    }
    return result;
}

}  // namespace zentrel
