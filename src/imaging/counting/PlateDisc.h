#pragma once
// The dish of a plate photograph against its dark surround. A photograph of a
// dish usually shows a dark margin around it and the dish wall as a ring of
// its own just inside the edge; both are no part of the medium, and the
// colony count keeps its seeds off them.
//
// Rays from the image centre are read as profiles (averaged across the ray
// over the edge width); a ray whose outer end is clearly darker than its
// inner half crosses the dish edge where its profile last falls through the
// middle of the two levels. A circle is fitted to those crossings, refitted
// without the ones far from it (colonies near the rim, uneven light), and
// accepted when most rays agree. The rim width is how far inside the edge
// the profiles return to the medium's level (median over the rays).

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

struct TPlateDisc {
    bool Found = false;
    double X = 0.0;  // centre, column
    double Y = 0.0;  // centre, row
    double Radius = 0.0;  // of the edge against the surround, pixels
    double RimWidth = 0.0;  // of the wall inside the edge, pixels
};

// The dish of grey (values 0..255, [row][column]); edgeWidth (pixels, at
// least 1) is the smoothing across and along the rays. Not found when no dark
// surround is seen around the image centre.
TPlateDisc FindPlateDisc(const TDoubleMatrix& grey, int32_t edgeWidth);

}  // namespace zentrel
