#pragma once
// The contour and corner-list types that the chart and its gates share.

#include "platform/PointTypes.h"

#include <memory>
#include <vector>

namespace zentrel {

class TLumoVertex;

// A contour: points in chart values, or in pixels once mapped.
using TPolygon = std::vector<TPointF>;
// A gate's corners, owned by the gate.
using TLumoVertexList = std::vector<std::unique_ptr<TLumoVertex>>;

}  // namespace zentrel
