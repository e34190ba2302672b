#pragma once
// One seed per colony. A large flat-topped colony holds several strict local
// maxima on its plateau, a few pixels apart and only noise deep. A seed is
// dropped when its plateau, the connected pixels at or above its value less
// `depth` (and at or above `floor`, the cut-off of the count), reaches a pixel higher than the seed (or as high, belonging to an
// earlier seed): it then lies on the same top as a better seed. Two colonies
// stay apart as long as the valley between them is deeper than `depth`
// below the lower seed.

#include "platform/PointTypes.h"
#include "platform/numerics/MatrixTypes.h"

#include <cstdint>
#include <vector>

namespace zentrel {

// The seeds (x = column, y = row) that keep their colony, in their given
// order, each moved to the pixel of its plateau nearest to the plateau's
// centroid (the middle of a flat top; the seed itself on a sharp peak). A
// plateau search stops, keeping its seed, after maxArea pixels.
std::vector<TPoint> MergePlateauSeeds(const TDoubleMatrix& m, const std::vector<TPoint>& seeds, double depth,
                                      double floor, int32_t maxArea);

}  // namespace zentrel
