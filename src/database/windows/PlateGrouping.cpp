/*
 * Sorts the samples of a plate series into groups, which hold pointers to the plates' own samples,
 * and tags each grouped sample with its plate index and chain. Those indexes are places in the
 * plate list, so SortByIncubationTime has to run before a grouping, not after it.
 */
#include "database/windows/PlateGrouping.h"

#include "analysis/plates/Plate.h"

#include <algorithm>
#include <vector>

namespace zentrel {

void GroupByPosition(const TPlateList& Plates, TSampleListList& Samples) {
    Samples.Clear();
    for (int i = 0; i < Plates.Count(); ++i) {
        const TPlate& plate = *Plates.GetList(i);
        for (int j = 0; j < plate.Count(); ++j) {
            TSample* sample = plate.GetSample(j);
            sample->PlateNum = i;
            sample->Chain = -1;
            Samples.AddSample(sample, 0);
        }
    }
}

// Needs at least one plate. The ticks are cleared first because Purge at the end keeps samples by
// them.
void LinkToLastPlate(TPlateList& Plates, TSampleListList& Samples) {
    Samples.Clear();
    for (int i = 0; i < Plates.Count(); ++i)
        for (int j = 0; j < Plates.GetList(i)->Count(); ++j) Plates.GetList(i)->GetSample(j)->Checked = false;
    const int lastIndex = Plates.Count() - 1;
    const TPlate& last = *Plates.GetList(lastIndex);
    const double tolerance = Samples.Tolerance;
    for (int j = 0; j < last.Count(); ++j) {
        TSample* anchor = last.GetSample(j);
        anchor->PlateNum = lastIndex;
        anchor->Chain = j;
        anchor->Checked = true;
        TSampleList& group = Samples.Append();
        group.Add(anchor);
        for (int k = 0; k < lastIndex; ++k) {
            const TPlate& plate = *Plates.GetList(k);
            const int nearest = plate.FindClosest(anchor->xydr.X, anchor->xydr.Y, tolerance);
            if (nearest < 0) continue;
            TSample* partner = plate.GetSample(nearest);
            // The partner must choose this anchor in return. With anchors at X 0 and 10, a sample
            // at 6 and tolerance 7, anchor 0 finds the sample, but the sample is closer to 10 and
            // joins only that group.
            if (last.FindClosest(partner->xydr.X, partner->xydr.Y, tolerance) != j) continue;
            partner->PlateNum = k;
            partner->Chain = j;
            partner->Checked = true;
            group.Add(partner);
        }
    }
    // Purging waits until all groups exist, since FindClosest returns indexes into the unpurged
    // plates.
    for (int i = 0; i < Plates.Count(); ++i) Plates.GetList(i)->Purge();
}

void SortByIncubationTime(TPlateList& Plates) {
    std::vector<std::unique_ptr<TPlate>> plates;
    // Taking the plates out leaves null slots until the last loop refills them. Equal times keep
    // their order.
    for (int i = 0; i < Plates.Count(); ++i) plates.push_back(Plates.SetList(i, nullptr));
    std::stable_sort(plates.begin(), plates.end(), [](const auto& a, const auto& b) {
        return a->IncubationTime < b->IncubationTime;
    });
    for (int i = 0; i < Plates.Count(); ++i) Plates.SetList(i, std::move(plates[size_t(i)]));
}

double ReadTolerance(QString& Text) {
    bool ok = false;
    const double tolerance = Text.trimmed().toDouble(&ok);
    if (ok) return tolerance;
    Text = QStringLiteral("1.0");
    return 1.0;
}

}  // namespace zentrel
