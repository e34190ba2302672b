#pragma once
// An in-place radix-2 complex FFT on arrays of Doubles, the circular
// autocorrelation built on it, and the smoothing of a 16-bit camera frame
// into its slowly varying background (the plate camera's flat field).
//
// The transform's twiddle tables (sin and cos of π/2^k) are shared by every
// caller and kept between calls. They are only ever grown, under a lock, into
// a new table; a transform works on the table it took when it started, so
// transforms may run on several threads at once. FreeFFTTables releases them
// at program end.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

// Transforms the first N = 2^Log2N elements of Re (real parts) and Im
// (imaginary parts) in place, forward with the negative exponent, inverse
// with the positive one, both scaled by 1/sqrt(N). Nothing happens for
// Log2N < 2. Raises Exception when an array is shorter than N or Log2N is
// above 30.
void FFT(TDoubleVector& Re, TDoubleVector& Im, int32_t Log2N, bool Forward);
// The same on two buffers of N Doubles each.
void FFTInPlace(int32_t Log2N, double* Re, double* Im, bool Forward);

// Replaces the first N elements of Data by their circular autocorrelation
// divided by its value at lag 0, or by all ones when that value is 0.
void AutoCorrelation(TDoubleVector& Data, int32_t Log2N);

// Releases the twiddle tables; the next transform makes them again.
void FreeFFTTables();

// The largest n from 8 down to 2 with Sigma/n >= 3 that divides Width and
// Height and leaves at least two blocks each way; 1 when none does.
int32_t ChooseBinFactor(int32_t Width, int32_t Height, double Sigma);

// Replaces the Width x Height 16-bit frame at p by its smooth background
// scaled to 0..65535: the frame binned by ChooseBinFactor, blurred with a
// Gaussian of sigma Sigma/n (a direct blur with the weights cut to the frame
// and renormalised), enlarged back bilinearly and scaled so that its largest
// value becomes 65535. A frame whose background is nowhere above 0 is left
// as it was.
void SmoothBackground16(uint16_t* p, int32_t Width, int32_t Height, double Sigma);

}  // namespace zentrel
