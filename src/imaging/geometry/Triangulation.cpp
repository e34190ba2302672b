/*
 * Builds a Delaunay triangulation by inserting points one at a time. DistinctPoints chooses the
 * points to insert; each then removes the triangles whose circumcircle holds it and is joined to
 * the border of the hole. The work starts from one large helper triangle, whose corners are
 * appended after the caller's points and filtered out at the end.
 */
#include "imaging/geometry/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace zentrel {

namespace {

// Twice the signed area of a, b, c: positive when they run counter-clockwise, 0 when they lie on
// one line.
double Cross(const QPointF& a, const QPointF& b, const QPointF& c) {
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

// p inside the circumcircle of the counter-clockwise triangle a, b, c.
bool InCircumcircle(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& p) {
    // The sign of this determinant is right only for counter-clockwise corners. A point on the
    // circle itself does not count as inside: (0,0), (1,0), (0,1) with p = (1,1) gives exactly 0.
    const double ax = a.x() - p.x(), ay = a.y() - p.y();
    const double bx = b.x() - p.x(), by = b.y() - p.y();
    const double cx = c.x() - p.x(), cy = c.y() - p.y();
    return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
               (cx * cx + cy * cy) * (ax * by - bx * ay) >
           0;
}

TTriangle CounterClockwise(const std::vector<QPointF>& p, TTriangle t) {
    if (Cross(p[size_t(t[0])], p[size_t(t[1])], p[size_t(t[2])]) < 0) std::swap(t[1], t[2]);
    return t;
}

// The indexes of the finite points not equal to an earlier one.
std::vector<int> DistinctPoints(const std::vector<QPointF>& points) {
    std::vector<int> order;
    // NaN must be gone before sorting, since it would break the ordering that std::sort requires.
    for (int i = 0; i < int(points.size()); ++i)
        if (std::isfinite(points[size_t(i)].x()) && std::isfinite(points[size_t(i)].y())) order.push_back(i);
    // Ties in both coordinates go by index, so among identical points the earliest comes first and
    // is the one unique keeps.
    auto less = [&](int a, int b) {
        const QPointF &p = points[size_t(a)], &q = points[size_t(b)];
        return p.x() != q.x() ? p.x() < q.x() : p.y() != q.y() ? p.y() < q.y() : a < b;
    };
    std::sort(order.begin(), order.end(), less);
    order.erase(std::unique(order.begin(), order.end(),
                            [&](int a, int b) { return points[size_t(a)] == points[size_t(b)]; }),
                order.end());
    return order;
}

}  // namespace

std::vector<TTriangle> DelaunayTriangles(const std::vector<QPointF>& points) {
    const std::vector<int> distinct = DistinctPoints(points);
    if (distinct.size() < 3) return {};
    std::vector<QPointF> p = points;
    double minX = p[size_t(distinct[0])].x(), maxX = minX, minY = p[size_t(distinct[0])].y(), maxY = minY;
    for (int i : distinct) {
        minX = std::min(minX, p[size_t(i)].x());
        maxX = std::max(maxX, p[size_t(i)].x());
        minY = std::min(minY, p[size_t(i)].y());
        maxY = std::max(maxY, p[size_t(i)].y());
    }
    // Twenty times the larger extent, so points spread over 4 by 2 give 80 and the helper corners
    // lie well outside them.
    const double span = std::max({maxX - minX, maxY - minY, 1e-300}) * 20;
    const QPointF mid((minX + maxX) / 2, (minY + maxY) / 2);
    // The helper corners take indexes s to s + 2, so the caller's points keep their own indexes
    // and v < s tells them apart.
    const int s = int(p.size());
    p.push_back(mid + QPointF(-span, -span));
    p.push_back(mid + QPointF(span, -span));
    p.push_back(mid + QPointF(0, span));
    std::vector<TTriangle> triangles{{s, s + 1, s + 2}};
    for (int i : distinct) {
        std::map<std::pair<int, int>, int> edges;
        std::vector<TTriangle> kept;
        for (const TTriangle& t : triangles) {
            if (!InCircumcircle(p[size_t(t[0])], p[size_t(t[1])], p[size_t(t[2])], p[size_t(i)])) {
                kept.push_back(t);
                continue;
            }
            // minmax orders the two ends, so an edge counts as the same from either of its
            // triangles.
            for (int e = 0; e < 3; ++e) ++edges[std::minmax(t[size_t(e)], t[size_t((e + 1) % 3)])];
        }
        // An edge used twice lies between two removed triangles and vanishes; one used once
        // borders the hole and forms a new triangle with point i, turned counter-clockwise for the
        // next circle test.
        for (const auto& [edge, uses] : edges)
            if (uses == 1) kept.push_back(CounterClockwise(p, {edge.first, edge.second, i}));
        triangles = std::move(kept);
    }
    std::vector<TTriangle> result;
    // Triangles that touch a helper corner or have no area are dropped.
    for (const TTriangle& t : triangles)
        if (std::all_of(t.begin(), t.end(), [&](int v) { return v < s; }) &&
            std::fabs(Cross(p[size_t(t[0])], p[size_t(t[1])], p[size_t(t[2])])) > 0)
            result.push_back(t);
    return result;
}

}  // namespace zentrel
