#pragma once
// Fourier and Gaussian filters of images held as matrices of Doubles
// [row][column]: the two-dimensional FFT and its inverse on ALGLIB's
// one-dimensional transforms, Gaussian high-pass and low-pass masks applied
// to the spectrum (on FFTW's real transforms, FftwMaskFilter.h), a high-pass
// filter that pads to powers of two first, and a separable Gaussian smoothing
// by direct convolution.
//
// Forward transforms are unnormalised, inverse ones divide by N. Frequency
// masks have the spectrum's shape, index 0 at the zero frequency; sigmas are
// in pixels of the frequency grid (the FFT filters) or of the image
// (GaussianSmooth); SigmaX acts along the rows, SigmaY down the columns.
// Matrices whose rows differ in length raise Exception.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

// The 2-D discrete Fourier transform of M, same shape: every row's real FFT,
// then every column's complex FFT, each pass a parallel loop whose
// iterations write only their own row or column. Empty for an empty M.
TComplexMatrix FFTMatrix(const TDoubleMatrix& M);
// The inverse 2-D transform as real values, same shape: exact for the
// spectrum of a real matrix, since each row's last step reads only its first
// cols div 2 + 1 entries. F is not changed. Empty for an empty F.
TDoubleMatrix FFTMatrixInv(const TComplexMatrix& F);

// rows x cols: 1 - exp(-((j/sx)² + (i/sy)²)/2), only the terms of positive
// sigmas taking part; 1 everywhere when neither sigma is positive.
TDoubleMatrix HighPassMask(int32_t cols, int32_t rows, int32_t sx, int32_t sy);
// The same with exp(...) in place of 1 - exp(...).
TDoubleMatrix LowPassMask(int32_t cols, int32_t rows, int32_t sx, int32_t sy);
// q's shape, symmetric about the zero frequency, taken from the quadrant of
// q near index 0; the Nyquist row and column of an even side stay 0.
TDoubleMatrix MirrorQuadrants(const TDoubleMatrix& q);
// F times mask element by element where the two overlap; F elsewhere.
TComplexMatrix MultiplySpectrum(const TComplexMatrix& F, const TDoubleMatrix& mask);

// The matrix with the high-pass mask applied to its spectrum, negative
// results set to 0: FFTMatrixInv(MultiplySpectrum(FFTMatrix(M),
// MirrorQuadrants(HighPassMask(...)))) within rounding, computed on the half
// spectrum in one buffer.
TDoubleMatrix HighPassFFT(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY);
// The matrix with the low-pass mask applied to its spectrum.
TDoubleMatrix LowPassFFT(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY);
// M unchanged when a sigma is not positive; otherwise HighPassFFT of M
// padded to powers of two, cropped back to M's size (the padding and the
// crop happen while copying into and out of the transform's buffer).
TDoubleMatrix HighPassFilter(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY);
// Zeros of NextPow2(rows) x NextPow2(cols) with M in the top-left corner.
TDoubleMatrix PadToPow2(const TDoubleMatrix& M);
// The top-left rows x cols of M (no more than M has).
TDoubleMatrix CropMatrix(const TDoubleMatrix& M, int32_t rows, int32_t cols);

// The 6·sigma + 1 taps exp(-((t - 3 sigma)/sigma)²/2), scaled to sum to 1;
// the single tap 1 for a sigma that is not positive.
TDoubleVector GaussianKernel(int32_t Sigma);
// out[k·stride] = the sum over the taps t of kernel[t]·in[(k + half - t)·stride]
// for k < n (half = kernel size div 2), taps outside the line left out, each
// sum taken in tap order from 0: GaussianSmooth's pass along one line, or
// along stride interleaved lines at once.
void ConvolveLines(const double* in, double* out, size_t n, size_t stride, const TDoubleVector& kernel);
// Every row convolved with GaussianKernel(SigmaX) when SigmaX >= 1, then
// every column with GaussianKernel(SigmaY) when SigmaY > 0; zeros outside
// the matrix, so the edges darken. Each pass is a parallel loop over its
// rows or columns. Empty for an empty M.
TDoubleMatrix GaussianSmooth(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY);
// The same, smoothing M's own storage instead of a copy.
TDoubleMatrix GaussianSmooth(TDoubleMatrix&& M, int32_t SigmaX, int32_t SigmaY);

}  // namespace zentrel
