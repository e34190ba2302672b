#pragma once
// Grouping the samples of a plate series into places: by position across all
// plates, or by mutual nearest pairs with the last plate's colonies.

#include "analysis/plates/PlateList.h"
#include "database/windows/SampleLists.h"

namespace zentrel {

// Empties the groups and places every sample of every plate, plate by plate,
// each with PlateNum its plate's index.
void GroupByPosition(const TPlateList& Plates, TSampleListList& Samples);

// Empties the groups, makes one group per sample of the last plate and adds
// to it the sample of every other plate that is its mutual nearest within the
// tolerance; every other sample is unchecked and purged from its plate.
void LinkToLastPlate(TPlateList& Plates, TSampleListList& Samples);

// Orders the plates by incubation time, earliest first.
void SortByIncubationTime(TPlateList& Plates);

// The grouping tolerance from its field's text; a text that is no number
// gives 1 and is reset to "1.0".
double ReadTolerance(QString& Text);

}  // namespace zentrel
