#pragma once
// Background estimate of a plate image by a separable rank filter inside the
// plate mask, returning either the background or the image minus it,
// stretched to bytes. Runs on the caller's thread and spreads its passes over
// the worker pool.

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// Src holds grey values [row][column]; HalfWidth r gives windows of 2r + 1
// pixels (r <= 0: no filtering, the image rounded to bytes); Rank is the
// position in the sorted window (0 = smallest), clamped to 0..2r. With
// MeanOfLowest the mean of the sorted window up to Rank is taken instead of
// the value at Rank. Values that are not finite count as 0.
TByteMatrix RankBackground(bool RoundMask, const TDoubleMatrix& Src, int HalfWidth, int Rank,
                           bool ReturnBackground, bool MeanOfLowest);

}  // namespace zentrel
