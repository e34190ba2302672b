/*
 * Groups samples from several plates by position, with each group represented by the mean of its
 * members' coordinates. AddSample looks for the nearest group within tolerance; when that group
 * already holds a sample of the same plate, one of the two is kept and the other is placed again
 * by recursion. Each sample's Chain records the group it was last assigned to, which steers that
 * next search. Add and Replace recompute the mean, so distances shift as members change.
 */
#include "database/windows/SampleLists.h"

#include <algorithm>
#include <cmath>

namespace zentrel {
namespace {

TPointDouble PlatePoint(const TSample& sample) { return {sample.xydr.X, sample.xydr.Y}; }

// Bounds the recursion in AddSample, where samples could otherwise keep displacing each other.
constexpr int MaxPlacementDepth = 10;

}  // namespace

void TSampleList::Add(TSample* sample) {
    FItems.push_back(sample);
    GetAverage();
}

void TSampleList::GetAverage() {
    Average = TPointDouble();
    MaxRadius = 0.0;
    // An empty group keeps the reset values; returning here also avoids dividing by zero.
    if (FItems.empty()) return;
    for (const TSample* sample : FItems) {
        Average.X += sample->xydr.X;
        Average.Y += sample->xydr.Y;
        MaxRadius = std::max(MaxRadius, sample->xydr.D / 2);
    }
    Average.X /= Count();
    Average.Y /= Count();
}

double TSampleList::Distance(const TPointDouble& p) const {
    return std::hypot(p.X - Average.X, p.Y - Average.Y);
}

int TSampleList::ByPlateNum(int32_t PlateNum) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[i]->PlateNum == PlateNum) return i;
    return -1;
}

TSample* TSampleList::Replace(int Ind, TSample* withthis) {
    if (Ind < 0 || Ind >= Count()) return nullptr;
    TSample* old = FItems[Ind];
    FItems[Ind] = withthis;
    GetAverage();
    return old;
}

bool TSampleList::Selected() const {
    return !FItems.empty() &&
           std::all_of(FItems.begin(), FItems.end(), [](const TSample* s) { return s->Checked; });
}

void TSampleList::SetSelected(bool value) {
    for (TSample* sample : FItems) sample->Checked = value;
}

TSampleList& TSampleListList::Append() {
    FItems.push_back(std::make_unique<TSampleList>(Tolerance));
    return *FItems.back();
}

void TSampleListList::NewGroup(TSample* Sample) {
    Append().Add(Sample);
    Sample->Chain = Count() - 1;
}

void TSampleListList::AddSample(TSample* Sample, int Depth) {
    if (Depth >= MaxPlacementDepth) {
        NewGroup(Sample);
        return;
    }
    const TPointDouble p = PlatePoint(*Sample);
    int chosen = -1;
    double nearest = 0.0;
    for (int i = 0; i < Count(); ++i) {
        // Chain names the group that last took or refused this sample, so it is skipped. Earlier
        // groups can be tried again, which is why the depth limit is needed.
        if (i == Sample->Chain || !FItems[i]->Belong(p)) continue;
        const double d = FItems[i]->Distance(p);
        if (chosen < 0 || d < nearest) {
            chosen = i;
            nearest = d;
        }
    }
    if (chosen < 0) {
        NewGroup(Sample);
        return;
    }
    TSampleList& group = *FItems[chosen];
    Sample->Chain = chosen;
    const int same = group.ByPlateNum(Sample->PlateNum);
    if (same < 0) {
        group.Add(Sample);
        return;
    }
    TSample* old = group.Replace(same, Sample);
    // Replace has moved the mean, so old is measured against the group with the newcomer in it.
    // Take old at x 0 beside another plate's sample at 0.6, mean 0.3: a newcomer at 0.5 has
    // nearest 0.2, the new mean is 0.55, and old at 0.55 is displaced. In a one-sample group both
    // distances are equal, so old returns.
    if (group.Distance(PlatePoint(*old)) <= nearest) {
        group.Replace(same, old);
        AddSample(Sample, Depth + 1);
    } else {
        AddSample(old, Depth + 1);
    }
}

TSample* TSampleListList::GetSample(int32_t PlateNum, int SampleInd) const {
    if (SampleInd < 0 || SampleInd >= Count()) return nullptr;
    const TSampleList& group = *FItems[SampleInd];
    const int at = group.ByPlateNum(PlateNum);
    return at < 0 ? nullptr : group[at];
}

int TSampleListList::SelectedCount() const {
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(),
                                          [](const auto& g) { return g->Selected(); }));
}

}  // namespace zentrel
