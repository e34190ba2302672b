#pragma once
// Groups of samples that lie at the same place on several plates of one
// series: one group per colony place, at most one sample of each plate in a
// group. The groups borrow the samples; the plates own them.

#include <memory>
#include <vector>

#include "analysis/plates/Sample.h"
#include "imaging/geometry/Points.h"

namespace zentrel {

class TSampleList {
public:
    explicit TSampleList(double tolerance) : FTolerance(tolerance) {}

    TPointDouble Average;
    double MaxRadius = 0.0;

    int Count() const { return static_cast<int>(FItems.size()); }
    TSample* operator[](int index) const { return FItems.at(index); }
    void Add(TSample* sample);
    // Recomputes Average and MaxRadius from the samples.
    void GetAverage();
    double Distance(const TPointDouble& p) const;
    bool Belong(const TPointDouble& p) const { return Distance(p) < FTolerance; }
    // The position of the sample of that plate; -1 when none.
    int ByPlateNum(int32_t PlateNum) const;
    // Puts withthis at Ind and gives the sample that was there; nullptr and no
    // change when Ind is out of range.
    TSample* Replace(int Ind, TSample* withthis);
    // True when the group has samples and all of them are checked.
    bool Selected() const;
    void SetSelected(bool value);

private:
    std::vector<TSample*> FItems;
    double FTolerance;
};

class TSampleListList {
public:
    // Distance in plate coordinates below which a sample belongs to a group.
    double Tolerance = 1.0;

    int Count() const { return static_cast<int>(FItems.size()); }
    TSampleList& operator[](int index) const { return *FItems.at(index); }
    void Clear() { FItems.clear(); }
    // Places the sample in the nearest group it belongs to, displacing that
    // group's sample of the same plate when the newcomer fits better; from
    // depth 10 on a new group is made without a search.
    void AddSample(TSample* Sample, int Depth);
    // The sample of group SampleInd from plate PlateNum; nullptr when none.
    TSample* GetSample(int32_t PlateNum, int SampleInd) const;
    int SelectedCount() const;
    // A new, empty group at the end.
    TSampleList& Append();

private:
    void NewGroup(TSample* Sample);

    std::vector<std::unique_ptr<TSampleList>> FItems;
};

}  // namespace zentrel
