#pragma once
// Plain building blocks of the imaging code: halving byte images by 2 x 2
// binning with a contrast stretch, Boolean masks over matrices of Doubles,
// element-wise matrix operations and a polynomial background flattening.
// No state; everything runs on the caller's thread.
//
// Byte images are blocks of W·H bytes, top row first. A matrix's shape is its
// row count and the length of its first row; a mask has the shape of the
// matrix it goes with, and operations on a matrix and a mask cover the cells
// the two have in common.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

// ---- binning ----

// (W div 2)·(H div 2) bytes, each from the sum of one 2 x 2 block (an odd
// last column or row is left out). The sums are stretched so that the
// darkest block becomes 0 and the brightest 255, rounded halves to even.
// When every block has the same sum nothing can be stretched and each pixel
// is its block's mean grey, Round(sum / 4). Empty when a side is below 2.
TByteVector HalveByteImage(const uint8_t* data, int32_t W, int32_t H);

// n = 0: a copy of the W·H bytes; n >= 1: the image halved n times, the
// sides divided by 2 each time; a negative n halves once.
TByteVector ReduceByteImage(const uint8_t* data, int32_t W, int32_t H, int32_t n);

// ---- masks and masked statistics ----

// Sets true every cell closer than min(rows, cols)/2 - 2 to the mask's
// centre ((rows - 1)/2, (cols - 1)/2), false elsewhere; returns the number
// of true cells.
int32_t CircularMask(TBoolMatrix& mask);

// Sets m to 0 wherever the mask is false.
void ApplyMask(TDoubleMatrix& m, const TBoolMatrix& mask);

// The root mean square of m over the mask's true cells, or over every cell
// when mask is null; 0 when there is no such cell.
double MaskedRMS(const TDoubleMatrix& m, const TBoolMatrix* mask);

// Sets the mask false wherever m >= threshold and returns how many cells met
// the test, those already false included.
int32_t MaskAbove(const TDoubleMatrix& m, double threshold, TBoolMatrix& mask);

void FillMask(TBoolMatrix& mask, bool value);
void FillIntMatrix(TIntMatrix& m, int32_t value);

// ---- element-wise operations (new matrices) ----

// A copy of m with the elements below t set to 0 (t itself is kept).
TDoubleMatrix ZeroBelow(const TDoubleMatrix& m, double t);
// a - b, shaped like a; raises Exception when b is smaller than a.
TDoubleMatrix SubtractMatrix(const TDoubleMatrix& a, const TDoubleMatrix& b);
// Zeros of the shape of m (empty for an empty m).
TDoubleMatrix ZeroMatrixLike(const TDoubleMatrix& m);
// m / d; all zeros when d is 0.
TDoubleMatrix DivideMatrixByScalar(const TDoubleMatrix& m, double d);
// a / b, shaped like a, 0 wherever b is 0; raises Exception when b is
// smaller than a.
TDoubleMatrix DivideMatrices(const TDoubleMatrix& a, const TDoubleMatrix& b);
// The inverse hyperbolic sine ln(x + sqrt(x² + 1)) of every element.
TDoubleMatrix ArcSinhMatrix(const TDoubleMatrix& m);

// ---- background flattening ----

// Fits a polynomial surface of the given order to every cell (x = column,
// y = row, z = value), sets Surface to the fitted values and Flattened to m
// divided by the surface scaled to a maximum of 1; returns Surface. A fit
// that fails is logged and leaves Flattened all zero, Surface holding what
// was computed before the failure.
TDoubleMatrix FlattenBackground(TDoubleMatrix& Surface, const TDoubleMatrix& m,
                                TDoubleMatrix& Flattened, int32_t Order);

}  // namespace zentrel
