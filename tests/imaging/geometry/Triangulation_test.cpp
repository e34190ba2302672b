/*
 * Checks DelaunayTriangles by properties that do not depend on which diagonal it picks: triangle
 * count, orientation, total area and the set of points used. A triangle is three indices into the
 * caller's own point list, so results are checked against the original input, duplicates included.
 */
#include "imaging/geometry/Triangulation.h"

#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace zentrel {
namespace {

// Half the cross product of the edges from a: positive when a, b, c turn counter-clockwise with y
// upwards. For (0,0), (1,0), (1,1) it gives (1 * 1 - 0 * 1) / 2 = 0.5.
double SignedArea(const std::vector<QPointF>& p, const TTriangle& t) {
    const QPointF a = p[size_t(t[0])], b = p[size_t(t[1])], c = p[size_t(t[2])];
    return ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / 2;
}

struct TriangulationCase {
    const char* name;
    std::vector<QPointF> points;
    size_t triangles;
    double area;
};

TEST(Triangulation, CoversTheConvexHullWithCounterClockwiseTriangles) {
    const TriangulationCase cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 1},
        {"grid 3x3", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}, 8, 4},
        {"duplicate point", {{0, 0}, {4, 0}, {0, 4}, {4, 0}}, 1, 8},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0, 0},
        {"two points", {{0, 0}, {1, 0}}, 0, 0},
        {"not finite", {{0, 0}, {1, 0}, {0, 1}, {NAN, 5}}, 1, 0.5},
    };
    for (const TriangulationCase& c : cases) {
        const std::vector<TTriangle> t = DelaunayTriangles(c.points);
        EXPECT_EQ(t.size(), c.triangles) << c.name;
        double area = 0;
        for (const TTriangle& tri : t) {
            EXPECT_GT(SignedArea(c.points, tri), 0) << c.name;
            area += SignedArea(c.points, tri);
        }
        EXPECT_NEAR(area, c.area, 1e-9) << c.name;
    }
}

TEST(Triangulation, EveryDistinctPointIsACorner) {
    std::vector<QPointF> points;
    for (int i = 0; i < 40; ++i) points.emplace_back(std::cos(i * 2.4) * (1 + i % 7), std::sin(i * 2.4) * (1 + i % 5));
    std::set<int> used;
    for (const TTriangle& t : DelaunayTriangles(points)) used.insert(t.begin(), t.end());
    // Indices are collected in a set, so a corner shared by several triangles counts once.
    EXPECT_EQ(used.size(), points.size());
}

}  // namespace
}  // namespace zentrel
