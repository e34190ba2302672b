#pragma once
// Filtering a real image by a Gaussian mask on its spectrum, in one
// contiguous buffer: the image is placed in the top-left corner of a grid of
// the transform's size (zeros elsewhere), transformed by FFTW's in-place
// two-dimensional real transform, the mask is applied to the half spectrum
// in place, and the inverse transform brings it back. Plans are made once per
// grid size and kept for the life of the program.
//
// The mask is the mirrored Gaussian of HighPassMask / LowPassMask: frequency
// index k of a side n counts as min(k, n - k), and the Nyquist row and column
// of an even side are 0. Since it is symmetric, the half spectrum carries all
// of it, and the result equals the full complex route within rounding.

#include "platform/numerics/MatrixTypes.h"

#include <cstdint>

namespace zentrel {

enum class TSpectrumPass { HighPass, LowPass };

struct TFftwMaskFilter {
    TSpectrumPass Pass = TSpectrumPass::HighPass;
    int32_t SigmaX = 0;
    int32_t SigmaY = 0;
    bool ClipNegative = false;  // results below 0 become 0
};

// M (rectangular, not empty) filtered on a Rows x Cols grid, Rows and Cols at
// least M's; the result has M's shape.
TDoubleMatrix FilterOnGrid(const TDoubleMatrix& M, int32_t Rows, int32_t Cols, const TFftwMaskFilter& Filter);

}  // namespace zentrel
