/*
 * Holds the drawn polygons and tests points against them. Adding a polygon leaves references to
 * earlier ones valid, as each is its own heap object.
 */
#include "imaging/geometry/SelectionTools.h"

#include <algorithm>

#include "core/numerics/NumericHelpers.h"
#include "platform/Exceptions.h"

namespace zentrel {

int TSelection::Add(const TPoint& p) {
    FPoints.push_back(p);
    return Count() - 1;
}

TSelection& TSelections::Add() {
    FItems.push_back(std::make_unique<TSelection>());
    return *FItems.back();
}

void TSelections::Delete(int i) {
    if (i < 0 || i >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
    FItems.erase(FItems.begin() + i);
}

bool TSelections::IsPointIn(const TPoint& p) const {
    // Stops at the first polygon that contains p, so overlapping polygons do no harm.
    return std::any_of(FItems.begin(), FItems.end(), [&p](const auto& selection) {
        return PointInPolygon(p, selection->Points());
    });
}

}  // namespace zentrel
