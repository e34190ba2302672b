#pragma once
// Delaunay triangulation of points in the plane (Bowyer-Watson): the surface
// of the 3-D plot is made of the triangles over two of its three variables.

#include <QPointF>
#include <array>
#include <vector>

namespace zentrel {

using TTriangle = std::array<int, 3>;

// Triangles as indexes into the points, each counter-clockwise. A point equal
// to an earlier one, and points that are not finite, take part in no triangle;
// fewer than three distinct points or all on one line give none.
std::vector<TTriangle> DelaunayTriangles(const std::vector<QPointF>& points);

}  // namespace zentrel
