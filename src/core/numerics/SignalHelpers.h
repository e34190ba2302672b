#pragma once
// Routines on one-dimensional signals, as a rule the contents of a histogram:
// peaks with their valleys, a repeatable moving average, a Gaussian smoothing
// with mirrored ends, the outer product of two vectors and an in-place
// quicksort of Single vectors. No state; results are new vectors unless a
// routine says in place.

#include <array>
#include <cstdint>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// One peak: n2 is its index, n1 and n3 the valleys to its left and right.
// v1, v2 and v3 are for the caller; FindPeaks leaves them 0.
struct TTriplet {
    int32_t n1 = 0;
    int32_t n2 = 0;
    int32_t n3 = 0;
    double v1 = 0.0;
    double v2 = 0.0;
    double v3 = 0.0;
};
using TTripletVector = std::vector<TTriplet>;

// Counts of the grey levels 0..255 of an 8-bit image.
using TByteHistogram = std::array<int32_t, 256>;

// Every interior index whose value is strictly above both neighbours (a flat
// top is no peak), in increasing order. Walking away from the peak, a valley is
// the first index beyond which the signal rises again, plateaus crossed to
// their far end; the signal's ends when it never does.
TTripletVector FindPeaks(const TDoubleVector& Y);

// out[i] = mean of Y over i - HalfWidth .. i + HalfWidth cut to the signal,
// applied Passes times (at least once). A negative half-width counts as 0.
TDoubleVector MovingAverage(const TDoubleVector& Y, int32_t HalfWidth, int32_t Passes);
void MovingAverageInPlace(TDoubleVector& Y, int32_t HalfWidth);

// Convolution with a normalised Gaussian of 2a + 1 weights, a = Round(5 Sigma).
// Beyond its ends the signal is mirrored about the first and the last element
// without repeating them, again and again when the kernel is longer than the
// signal. Sigma that is not a positive finite number gives a copy.
TDoubleVector GaussianSmooth(const TDoubleVector& Y, double Sigma);

// M[i][j] = A[i] * B[j]: length(A) rows of length(B).
TDoubleMatrix OuterProduct(const TDoubleVector& A, const TDoubleVector& B);

// Sorts A[Lo..Hi] ascending in place (not stable). Hi < Lo sorts nothing; a
// range outside A raises Exception.
void QuickSortSingles(TSingleVector& A, int32_t Lo, int32_t Hi);

}  // namespace zentrel
