#pragma once
// The polygons an operator draws on a plate image to pick colonies: TSelection
// is one polygon (vertices in image pixels, x = column, y = row, in drawing
// order, closed from the last back to the first), TSelections the set of them.

#include <memory>
#include <vector>

#include "platform/PointTypes.h"

namespace zentrel {

class TSelection {
public:
    int Count() const { return static_cast<int>(FPoints.size()); }
    const TPoint& operator[](int i) const { return FPoints[static_cast<size_t>(i)]; }
    const std::vector<TPoint>& Points() const { return FPoints; }
    int Add(const TPoint& p);
    void Clear() { FPoints.clear(); }

private:
    std::vector<TPoint> FPoints;
};

// Owns its polygons.
class TSelections {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TSelection& operator[](int i) { return *FItems[static_cast<size_t>(i)]; }
    const TSelection& operator[](int i) const { return *FItems[static_cast<size_t>(i)]; }
    // Appends a new empty polygon and returns it.
    TSelection& Add();
    void Delete(int i);
    void Clear() { FItems.clear(); }

    // True when p lies in at least one polygon (a vertex counts as inside);
    // false for an empty set.
    bool IsPointIn(const TPoint& p) const;

private:
    std::vector<std::unique_ptr<TSelection>> FItems;
};

}  // namespace zentrel
