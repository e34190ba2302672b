#pragma once
// The travel map of the motor set-up wizard: both grippers' recorded places
// and their present positions, drawn in encoder counts scaled to the map.
// Side A is measured from the left edge, side B from the right edge; Y runs
// down from the top. X counts scale by the whole travel (|A1.X| + |B8.X|
// once the imaging places of both sides are known, else |A1.X| + |B2.X|),
// Y counts by the deeper of the two loading places (|A3.Y|, |B10.Y|).
// While either scale is 0 (nothing recorded yet) the map is the empty frame.
// Any thread (it draws into an image).

#include <QImage>
#include <array>

#include "platform/PointTypes.h"

namespace zentrel {

inline constexpr int ConfigurationSteps = 14;
using TStepPoints = std::array<TPoint, ConfigurationSteps>;

// The map of the given size; APoints[0] is A1, BPoints[7] B8 and so on.
QImage DrawTravelMap(QSize size, const TStepPoints& APoints, const TStepPoints& BPoints, TPoint APosition,
                     TPoint BPosition);

}  // namespace zentrel
