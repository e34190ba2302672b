#pragma once
// TSortSampleList: the samples of a plate in a chosen order, for the colony
// grid and the plate report. The list does not own its samples.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentrel {

class TSample;

enum class TSortOrder {
    soNone, soNumber, soClass, soProbability, soX, soY, soDiameter, soRoundness, soCenterX, soCenterY
};

class TSortSampleList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TSample* operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
    void Add(TSample* Sample) { FItems.push_back(Sample); }

    // Stores both and sorts; samples that compare equal may end in any order.
    void Sort(TSortOrder Order, bool Descending);
    // 1 when Item1's key is larger, -1 when smaller, 0 when equal; turned
    // with Desc. soNone compares every pair as equal. An undefined value
    // (NaN) counts as smaller than every number and equal to another NaN.
    int Compare(const TSample& Item1, const TSample& Item2) const;

    bool Desc = false;
    TSortOrder SortOrder = TSortOrder::soNone;

private:
    std::vector<TSample*> FItems;
};

}  // namespace zentrel
