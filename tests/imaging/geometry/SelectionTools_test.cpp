#include <gtest/gtest.h>

#include "imaging/geometry/SelectionTools.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

void AddPolygon(TSelections& set, std::initializer_list<TPoint> vertices) {
    TSelection& polygon = set.Add();
    for (const TPoint& p : vertices) polygon.Add(p);
}

}  // namespace

TEST(Selections, IsPointIn) {
    TSelections set;
    EXPECT_FALSE(set.IsPointIn({0, 0})) << "an empty set contains no point";

    AddPolygon(set, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    AddPolygon(set, {{20, 0}, {30, 0}, {30, 10}, {20, 10}});
    AddPolygon(set, {{25, 5}, {40, 5}, {40, 15}, {25, 15}});  // overlaps the second
    const struct {
        TPoint p;
        bool inside;
    } cases[] = {
        {{5, 5}, true},     // inside the first
        {{22, 5}, true},    // inside the second
        {{15, 5}, false},   // between the two disjoint squares
        {{27, 7}, true},    // inside two overlapping polygons
        {{40, 15}, true},   // a vertex
        {{10, 10}, true},   // a vertex on an otherwise excluded edge
        {{10, 5}, false},   // right edge
        {{35, 20}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(set.IsPointIn(c.p), c.inside) << c.p.X << "," << c.p.Y;

    set.Delete(0);
    EXPECT_FALSE(set.IsPointIn({5, 5}));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_THROW(set.Delete(2), Exception);
}
