#pragma once
// Small helpers for plate images: the mean of the start of an array, the byte
// masks that mark the plate area, an in-place quicksort of Doubles and the
// least-squares fit of a quadratic map from one plane to another.

#include "platform/numerics/MatrixTypes.h"

#include <array>

namespace zentrel {

// Mean of A[0..Ubound]; 0 when Ubound < 0.
double ArrayMean(const double* A, int Ubound);
double ArrayMean(const TDoubleVector& A, int Ubound);

// The plate mask [Height][Width]: the largest centred disk when Round, else
// the whole frame. 255 marks a plate pixel, 0 one outside.
TByteMatrix MakeMask(bool Round, int Width, int Height);

// Disk of radius R about the integer centre ((W - 1) div 2, (H - 1) div 2).
TByteMatrix DiskMask(int W, int H, int R);

// Sorts A[lo..hi] ascending in place.
void QuickSortDoubles(double* A, int lo, int hi);
void QuickSortDoubles(TDoubleVector& A, int lo, int hi);

// Coefficients of the quadratic map: six for u, then six for v, each in the
// term order x², y², x·y, x, y, 1.
using TQuadraticMapCoeffs = std::array<double, 12>;

// Least-squares fit of u and v as quadratic functions of (x, y) over all
// points (the length of X). False when the normal equations are singular; a
// coefficient vector that was not solved stays all 0.
bool FitQuadraticMap(const TDoubleVector& X, const TDoubleVector& Y, const TDoubleVector& U,
                     const TDoubleVector& V, TQuadraticMapCoeffs& Coeffs);

}  // namespace zentrel
