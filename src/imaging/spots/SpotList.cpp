// TSpotList: the owning list of a plate image's spots, its searches, merging,
// tour ordering and stream format.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/streams/Streamtools.h"
#include "imaging/spots/CommonClasses.h"
#include "imaging/spots/RecordBlocks.h"

namespace zentrel {

namespace {

// Stands for no known neighbour in SetNeighbourDist and seeds its minima, so that the first real
// distance replaces it.
constexpr float kMaxSingle = std::numeric_limits<float>::max();
// Spots whose nearest neighbour lies farther than this (millimetres) are
// visited first, by score; the crowded ones follow.
constexpr float kIsolatedDist = 4.0f;

// The 24-byte block of a TPointDouble: Index, 4 padding bytes, X, Y.
TRecordBlock<24> PointBlock(const TPointDouble& p) {
    TRecordBlock<24> block;
    block.Put(0, p.Index);
    block.Put(8, p.X);
    block.Put(16, p.Y);
    return block;
}

void SetMerged(TPointList& spot) {
    spot.Radius = spot.EffectiveDiameter() / 2.0;
    const TPointDouble c = spot.MassCenter();
    spot.ActualPoint.X = c.X;
    spot.ActualPoint.Y = c.Y;
}

double Distance(const TPointDouble& a, const TPointDouble& b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

}  // namespace

// The list owns the spot. The returned pointer survives later additions and sorts, which move only
// the owning pointers, but not a Delete, Purge or Clear that removes the spot.
TPointList* TSpotList::Add() {
    FItems.push_back(std::make_unique<TPointList>());
    return FItems.back().get();
}

// i is not checked and must lie between 0 and Count() - 1; the spots behind it move down by one
// index.
void TSpotList::Delete(int i) { FItems.erase(FItems.begin() + i); }

void TSpotList::Clear() { FItems.clear(); }

TPointList* TSpotList::ActiveSpot() const {
    if (ItemIndex < 0 || ItemIndex >= Count()) return nullptr;
    return FItems[ItemIndex].get();
}

// i counts only spots with Ok set: with Ok being no, yes, yes, Selected(1) gives the third spot.
// The && tests Ok first, so i falls only on an Ok spot.
TPointList* TSpotList::Selected(int i) const {
    if (i < 0) return nullptr;
    for (const auto& spot : FItems) {
        if (spot->Ok && i-- == 0) return spot.get();
    }
    return nullptr;
}

int TSpotList::SelectedCount() const {
    return static_cast<int>(
        std::count_if(FItems.begin(), FItems.end(), [](const auto& s) { return s->Ok; }));
}

// Moves the zero point to Origin and turns the Y axis over: with Origin (100, 100) the point (130,
// 80) becomes (30, 20).
TPointDouble TSpotList::Centered(const TPointDouble& p) const {
    return PointDouble(p.X - Origin.X, Origin.Y - p.Y);
}

// Mean of the spot centres, each counting the same whatever its size; the test for an empty list
// avoids 0/0.
TPointDouble TSpotList::PlateMassCenter() const {
    if (FItems.empty()) return PointDouble(0.0, 0.0);
    double sx = 0.0, sy = 0.0;
    for (const auto& spot : FItems) {
        const TPointDouble c = spot->MassCenter();
        sx += c.X;
        sy += c.Y;
    }
    return PointDouble(sx / Count(), sy / Count());
}

// Size is the number of points, not Radius. On equal counts the first spot stays, and -1 means
// that none is rounder than 0.7.
int TSpotList::TheBiggestDot() const {
    int best = -1;
    for (int i = 0; i < Count(); ++i) {
        const TPointList& spot = *FItems[i];
        if (spot.GetRoundness() > 0.7 && (best < 0 || spot.Count() > FItems[best]->Count()))
            best = i;
    }
    return best;
}

// Measures to MassCenter, not to the stored ActualPoint. Without IncludeAll, spots whose Ok is
// false are passed over; -1 means no candidate was found.
int TSpotList::FindClosest(const TPointDouble& p, bool IncludeAll) const {
    int best = -1;
    double bestDist = 2147483647.0;
    for (int i = 0; i < Count(); ++i) {
        const TPointList& spot = *FItems[i];
        if (!IncludeAll && !spot.Ok) continue;
        const double d = Distance(spot.MassCenter(), p);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

int TSpotList::FindClosest(double x, double y, bool IncludeAll) const {
    return FindClosest(PointDouble(x, y), IncludeAll);
}

int TSpotList::FindSpotBySampleIndex(int32_t ind) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->SampleIndex == ind) return i;
    return -1;
}

void TSpotList::DisconnectFromSampleList() {
    for (const auto& spot : FItems) spot->DisconnectFromSampleList();
}

void TSpotList::Purge() {
    std::erase_if(FItems, [](const auto& spot) { return !spot->Ok; });
}

// Merges pairs until no two circles overlap. A merge moves the centre and changes the radius of
// the kept spot, which can create an overlap with a spot already passed, so the scan starts again
// from the beginning after each one. It ends because each merge removes a spot.
bool TSpotList::MergeOverlapped() {
    for (const auto& spot : FItems) SetMerged(*spot);
    bool merged = false;
    bool again = true;
    while (again) {
        again = false;
        for (int i = 0; i + 1 < Count() && !again; ++i) {
            for (int j = i + 1; j < Count(); ++j) {
                TPointList& a = *FItems[i];
                const TPointList& b = *FItems[j];
                // Strictly less: circles that just touch, such as radii 3 and 4 at distance 7,
                // stay apart.
                if (Distance(a.ActualPoint, b.ActualPoint) < a.Radius + b.Radius) {
                    // b refers to the spot that Delete(j) destroys, so its points must be taken
                    // over first.
                    a.Add(b);
                    SetMerged(a);
                    Delete(j);
                    merged = again = true;
                    break;
                }
            }
        }
    }
    return merged;
}

void TSpotList::SetNeighbourDist(float dpm) {
    // Without a scale no distance can be given in millimetres: every spot
    // then counts as having no known neighbour.
    const bool scaled = dpm > 0.0f && std::isfinite(dpm);
    for (const auto& spot : FItems) spot->NeighbourDist = kMaxSingle;
    for (int j = 0; scaled && j < Count(); ++j) {
        for (int k = j + 1; k < Count(); ++k) {
            TPointList& a = *FItems[j];
            TPointList& b = *FItems[k];
            const double dx = a.xydr.X - b.xydr.X, dy = a.xydr.Y - b.xydr.Y;
            // During the pair loop NeighbourDist holds squared pixel distances, which saves a root
            // per pair; the last loop turns them into millimetres.
            const auto d2 = static_cast<float>(dx * dx + dy * dy);
            a.NeighbourDist = std::min(a.NeighbourDist, d2);
            b.NeighbourDist = std::min(b.NeighbourDist, d2);
        }
    }
    minDist = kMaxSingle;
    MaxDist = 0.0f;
    for (const auto& spot : FItems) {
        // A nearest neighbour 50 pixels away is stored as 2500 and becomes 50 / 10 = 5 mm at dpm
        // 10. Unscaled spots skip this and keep kMaxSingle.
        if (scaled) spot->NeighbourDist = std::sqrt(spot->NeighbourDist) / dpm;
        minDist = std::min(minDist, spot->NeighbourDist);
        MaxDist = std::max(MaxDist, spot->NeighbourDist);
    }
}

template <typename Less>
void TSpotList::SortAndNumber(Less less) {
    // Stable, so spots that compare equal keep their previous order; the numbers then run from 0
    // in the new order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&less](const auto& a, const auto& b) { return less(*a, *b); });
    for (int i = 0; i < Count(); ++i) FItems[i]->ActualPoint.Index = i;
}

void TSpotList::SortBySuperPar(float dpm) {
    if (Count() < 2) return;
    SetNeighbourDist(dpm);
    double maxD = 0.0, maxR = 0.0;
    for (const auto& spot : FItems) {
        maxD = std::max(maxD, spot->xydr.D);
        maxR = std::max(maxR, spot->Radius);
    }
    // With all values zero the division below would be 0/0, and a NaN score would break the
    // ordering.
    if (maxD == 0.0) maxD = 1.0;
    if (maxR == 0.0) maxR = 1.0;
    // Large D, small Radius and high R raise the score. With maxD 2 and maxR 10, a spot of D 1,
    // Radius 5 and R 0.8 scores 0.5 + 0.5 + 0.8 = 1.8.
    for (const auto& spot : FItems)
        spot->SuperPar = spot->xydr.D / maxD + (maxR - spot->Radius) / maxR + spot->xydr.R;
    // Isolated spots first, by descending score; then the crowded ones, the
    // least crowded first.
    SortAndNumber([](const TPointList& a, const TPointList& b) {
        const bool aIsolated = a.NeighbourDist > kIsolatedDist;
        const bool bIsolated = b.NeighbourDist > kIsolatedDist;
        if (aIsolated && bIsolated) return a.SuperPar > b.SuperPar;
        // Also settles the mixed case: an isolated spot has the larger distance and so goes before
        // a crowded one.
        return a.NeighbourDist > b.NeighbourDist;
    });
}

void TSpotList::SortByRoundness() {
    if (Count() < 2) return;
    SortAndNumber([](const TPointList& a, const TPointList& b) { return a.xydr.R > b.xydr.R; });
}

void TSpotList::SortByRadius() {
    if (Count() < 2) return;
    SortAndNumber([](const TPointList& a, const TPointList& b) { return a.Radius < b.Radius; });
}

// The order of version, origin, count and spots must match LoadFromStream.
void TSpotList::SaveToStream(TStream& st) const {
    WriteInt32(st, StreamVersion);
    PointBlock(Origin).WriteTo(st);
    WriteInt32(st, Count());
    for (const auto& spot : FItems) spot->SaveToStream(st);
}

void TSpotList::LoadFromStream(TStream& st) {
    const int32_t version = ReadInt32(st);
    // Streams below version 2 hold no origin; the list then keeps the one it has.
    if (version >= 2) {
        TRecordBlock<24> block = PointBlock(Origin);
        block.ReadOver(st);
        block.Get(0, Origin.Index);
        block.Get(8, Origin.X);
        block.Get(16, Origin.Y);
    }
    Clear();
    ItemIndex = -1;
    const int32_t n = ReadInt32(st);
    // The old spots are already gone when this is thrown, so a failed load does not restore the
    // former list.
    if (n < 0) throw EReadError(QStringLiteral("Stream Read Error"));
    for (int32_t i = 0; i < n; ++i) Add()->LoadFromStream(st);
}

}  // namespace zentrel
