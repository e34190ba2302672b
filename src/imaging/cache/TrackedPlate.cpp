/*
 * Filters a plate's spots into the points that tracking elects from.
 */
#include "imaging/cache/TrackedPlate.h"

namespace zentrel {

TPointDoubleList TTrackedPlate::OkSpotPoints(int32_t ColonyLimit) const {
    const TSpotList& spots = GetSpotList();
    TPointDoubleList points;
    for (int i = 0; i < spots.Count(); ++i) {
        if (ColonyLimit > 0 && points.Count() >= ColonyLimit) break;
        if (!spots[i].Ok) continue;
        TPointDouble p = spots[i].ActualPoint;
        // Skipped spots count too: with only spots 0 and 2 Ok, the second point gets 2.
        p.Index = i;
        points.Add(p);
    }
    return points;
}

}  // namespace zentrel
