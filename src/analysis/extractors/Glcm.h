#pragma once
// The grey-level co-occurrence matrix of a square 8-bit image and the
// measures the texture extractors take from it.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

// An L x L matrix, L = 256 shr Shift, of the pairs (pixel, right neighbour at
// distance d) and (pixel, lower neighbour at distance d) of the Side x Side
// image, counted by their grey levels (grey shr Shift), made symmetric (so
// the diagonal counts twice), then with the corners [0][0] and [L-1][L-1]
// cleared. Distance 0 pairs every pixel with itself; a negative distance or
// one of Side or more counts nothing.
TDoubleMatrix BuildGLCM(const uint8_t* Image, int Side, int d, int Shift);

// The 13 Haralick features of the matrix (normalised here to sum 1 when it
// holds anything): angular second moment, contrast, correlation, variance,
// inverse difference moment, sum average, sum variance, sum entropy, entropy,
// difference variance, difference entropy and the two information measures
// of correlation.
TDoubleVector HaralickFeatures(const TDoubleMatrix& M);

// The correlation of the matrix (normalised to sum 1 when it holds anything)
// by its row and column means and deviations.
double GlcmCorrelation(const TDoubleMatrix& M);

}  // namespace zentrel
