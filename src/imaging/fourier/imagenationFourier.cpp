/*
 * Filters and smooths real matrices, in the frequency domain or by direct convolution. The
 * high-pass and low-pass functions hand their work to FilterOnGrid, at the matrix's own size or on
 * a grid enlarged to powers of two. The explicit route is separate from them: FFTMatrix, a mask
 * spread by MirrorQuadrants, MultiplySpectrum and FFTMatrixInv can be chained. GaussianSmooth
 * stays in the image domain and runs the taps of GaussianKernel through ConvolveLines. Parallel
 * tasks write disjoint rows or columns, so they need no locks.
 */
#include "imaging/fourier/imagenationFourier.h"

#include "core/threads/ParallelFor.h"
#include "imaging/fourier/PowersOfTwo.h"
#include "imaging/fourier/FftwMaskFilter.h"
#include "imaging/images/imagenation.h"
#include "platform/numerics/Matrices.h"

#include <libalglib/fasttransforms.h>

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

Complex FromAlglib(const alglib::complex& z) {
    return {z.x, z.y};
}
alglib::complex ToAlglib(const Complex& z) {
    return alglib::complex(z.X, z.Y);
}

int32_t ColumnCount(const auto& M) {
    return M.empty() ? 0 : static_cast<int32_t>(M[0].size());
}

// Column j of From through Step (a complex transform of ALGLIB) into column j
// of To, which may be From itself.
template <typename Step>
void TransformColumn(const TComplexMatrix& From, TComplexMatrix& To, int j, Step step) {
    const auto rows = static_cast<alglib::ae_int_t>(From.size());
    alglib::complex_1d_array c;
    c.setlength(rows);
    for (alglib::ae_int_t i = 0; i < rows; ++i) c[i] = ToAlglib(From[i][j]);
    step(c, rows);
    // Written back only after the whole column has been gathered and transformed, which is what
    // lets To be From.
    for (alglib::ae_int_t i = 0; i < rows; ++i) To[i][j] = FromAlglib(c[i]);
}

// The mask value at frequency (i, j): f(((j/sx)² + (i/sy)²)/2) over the
// sigmas that are positive; when none is, Flat.
template <typename F>
TDoubleMatrix FrequencyMask(int32_t cols, int32_t rows, int32_t sx, int32_t sy, double Flat, F f) {
    // Negative sizes count as 0; converted to unsigned they would ask for a huge matrix.
    TDoubleMatrix mask(std::max(rows, 0), TDoubleVector(std::max(cols, 0), Flat));
    if (sx <= 0 && sy <= 0) return mask;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
            // An axis without a positive sigma adds 0, so the mask is constant along it. With sx =
            // 10 and sy = 0, column 10 has the exponent 0.5: 0.607 for the low pass and 0.393 for
            // the high pass.
            const double u = sx > 0 ? double(j) / sx : 0.0, v = sy > 0 ? double(i) / sy : 0.0;
            mask[i][j] = f((u * u + v * v) / 2.0);
        }
    return mask;
}

// M filtered at its own size; empty for an empty M.
TDoubleMatrix FilterOwnSize(const TDoubleMatrix& M, const TFftwMaskFilter& Filter) {
    if (M.empty() || M[0].empty()) return {};
    CheckRectangular(M, "FilterSpectrum");
    return FilterOnGrid(M, static_cast<int32_t>(M.size()), ColumnCount(M), Filter);
}

}  // namespace

TComplexMatrix FFTMatrix(const TDoubleMatrix& M) {
    if (M.empty() || M[0].empty()) return {};
    CheckRectangular(M, "FFTMatrix");
    const int32_t rows = static_cast<int32_t>(M.size()), cols = ColumnCount(M);
    // The rows of tmp are sized by the tasks that own them, but Res needs its full shape
    // beforehand, because every column task writes into all its rows.
    TComplexMatrix tmp(rows), Res(rows, TComplexVector(cols));
    ParallelFor(rows, [&](int i) {
        alglib::real_1d_array a;
        alglib::complex_1d_array f;
        a.setcontent(cols, M[i].data());
        // fftr1d delivers all cols values and not just the half spectrum, so the column pass can
        // treat every column alike.
        alglib::fftr1d(a, cols, f);
        tmp[i].resize(cols);
        for (int32_t j = 0; j < cols; ++j) tmp[i][j] = FromAlglib(f[j]);
    });
    ParallelFor(cols, [&](int j) {
        TransformColumn(tmp, Res, j, [](alglib::complex_1d_array& c, alglib::ae_int_t n) {
            alglib::fftc1d(c, n);
        });
    });
    return Res;
}

TDoubleMatrix FFTMatrixInv(const TComplexMatrix& F) {
    if (F.empty() || F[0].empty()) return {};
    CheckRectangular(F, "FFTMatrixInv");
    const int32_t rows = static_cast<int32_t>(F.size()), cols = ColumnCount(F);
    // The column pass runs in place, so it works on a copy and leaves F as it was.
    TComplexMatrix tmp = CopyComplexMatrix(F);
    TDoubleMatrix Res(rows);
    ParallelFor(cols, [&](int j) {
        TransformColumn(tmp, tmp, j, [](alglib::complex_1d_array& c, alglib::ae_int_t n) {
            alglib::fftc1dinv(c, n);
        });
    });
    // For the spectrum of a real matrix, each row is now the spectrum of a real row, as fftr1dinv
    // expects. That call reads only elements 0 to cols div 2, so whatever an asymmetric mask did
    // to the other half is lost.
    ParallelFor(rows, [&](int i) {
        alglib::complex_1d_array f;
        alglib::real_1d_array a;
        f.setlength(cols);
        for (int32_t j = 0; j < cols; ++j) f[j] = ToAlglib(tmp[i][j]);
        alglib::fftr1dinv(f, cols, a);
        Res[i].assign(a.getcontent(), a.getcontent() + cols);
    });
    return Res;
}

// Frequencies run from 0 without folding, so only the top-left quadrant fits a full spectrum until
// MirrorQuadrants spreads it. With a positive sigma the value at (0, 0) is 0, which removes the
// image's mean; without one the mask is all ones.
TDoubleMatrix HighPassMask(int32_t cols, int32_t rows, int32_t sx, int32_t sy) {
    return FrequencyMask(cols, rows, sx, sy, 1.0, [](double e) { return 1.0 - std::exp(-e); });
}

TDoubleMatrix LowPassMask(int32_t cols, int32_t rows, int32_t sx, int32_t sy) {
    return FrequencyMask(cols, rows, sx, sy, 1.0, [](double e) { return std::exp(-e); });
}

TDoubleMatrix MirrorQuadrants(const TDoubleMatrix& q) {
    if (q.empty() || q[0].empty()) return {};
    CheckRectangular(q, "MirrorQuadrants");
    const int32_t a = static_cast<int32_t>(q.size()), b = ColumnCount(q);
    // The middle index of an even side is not written below and keeps this 0: for a = 8 the loops
    // stop at 3 and fill rows 1 to 3 and 7 to 5, leaving row 4. An odd side is filled completely.
    TDoubleMatrix result(a, TDoubleVector(b, 0.0));
    result[0][0] = q[0][0];
    for (int32_t i = 1; i <= (a - 1) / 2; ++i)
        for (int32_t j = 1; j <= (b - 1) / 2; ++j) {
            const double v = q[i][j];
            result[i][j] = result[a - i][j] = result[i][b - j] = result[a - i][b - j] = v;
        }
    // Row 0 and column 0 have no mirror partner, as a - 0 lies outside the matrix, so they are
    // mirrored only along their own length.
    for (int32_t i = 1; i <= (a - 1) / 2; ++i) result[i][0] = result[a - i][0] = q[i][0];
    for (int32_t j = 1; j <= (b - 1) / 2; ++j) result[0][j] = result[0][b - j] = q[0][j];
    return result;
}

TComplexMatrix MultiplySpectrum(const TComplexMatrix& F, const TDoubleMatrix& mask) {
    // Starting from a copy leaves values beyond a smaller mask unchanged; the surplus of a larger
    // mask is ignored.
    TComplexMatrix result = F;
    const size_t rows = std::min(F.size(), mask.size());
    for (size_t i = 0; i < rows; ++i) {
        const size_t cols = std::min(F[i].size(), mask[i].size());
        for (size_t j = 0; j < cols; ++j)
            result[i][j] = {F[i][j].X * mask[i][j], F[i][j].Y * mask[i][j]};
    }
    return result;
}

TDoubleMatrix HighPassFFT(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY) {
    // Without the mean the result swings to both sides of 0, and the final true cuts off the
    // negative part. LowPassFFT keeps negative values.
    return FilterOwnSize(M, {TSpectrumPass::HighPass, SigmaX, SigmaY, true});
}

TDoubleMatrix LowPassFFT(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY) {
    return FilterOwnSize(M, {TSpectrumPass::LowPass, SigmaX, SigmaY, false});
}

TDoubleMatrix HighPassFilter(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY) {
    // One sigma that is not positive is enough to return the image unfiltered, negative values
    // included, whereas HighPassFFT would still filter along the other axis.
    if (SigmaX <= 0 || SigmaY <= 0) return M;
    CheckRectangular(M, "PadToPow2");
    // A matrix without columns pads to zeros only, which crop back to its
    // empty rows.
    if (M.empty() || M[0].empty()) return TDoubleMatrix(M.size());
    // A 600 x 1000 image is filtered on a 1024 x 1024 grid. The sigmas count frequency indices of
    // that grid, so on an enlarged grid the same sigma cuts at a longer wavelength than in
    // HighPassFFT.
    const int32_t rows = NextPow2(static_cast<int32_t>(M.size())), cols = NextPow2(ColumnCount(M));
    return FilterOnGrid(M, rows, cols, {TSpectrumPass::HighPass, SigmaX, SigmaY, true});
}

TDoubleMatrix PadToPow2(const TDoubleMatrix& M) {
    CheckRectangular(M, "PadToPow2");
    // A side of 0 becomes 1, since NextPow2(0) is 1, so the result has at least one element.
    const int32_t rows = NextPow2(static_cast<int32_t>(M.size())), cols = NextPow2(ColumnCount(M));
    TDoubleMatrix result(rows, TDoubleVector(cols, 0.0));
    for (size_t i = 0; i < M.size(); ++i) std::copy(M[i].begin(), M[i].end(), result[i].begin());
    return result;
}

TDoubleMatrix CropMatrix(const TDoubleMatrix& M, int32_t rows, int32_t cols) {
    rows = std::clamp(rows, 0, static_cast<int32_t>(M.size()));
    TDoubleMatrix result(rows);
    for (int32_t i = 0; i < rows; ++i) {
        // The width is limited row by row, so rows of unequal length are allowed; a negative cols
        // gives empty rows.
        const auto n = std::clamp<size_t>(static_cast<size_t>(std::max(cols, 0)), 0, M[i].size());
        result[i].assign(M[i].begin(), M[i].begin() + n);
    }
    return result;
}

// Each tap is added across the whole line at once, which vectorises.
void ConvolveLines(const double* in, double* out, size_t n, size_t stride, const TDoubleVector& kernel) {
    const ptrdiff_t half = static_cast<ptrdiff_t>(kernel.size() / 2), length = static_cast<ptrdiff_t>(n);
    // The taps add up in out, so it must start at zero. It must not overlap in, which is read
    // again for the following taps.
    std::fill(out, out + n * stride, 0.0);
    for (ptrdiff_t t = 0; t < static_cast<ptrdiff_t>(kernel.size()); ++t) {
        const double tap = kernel[static_cast<size_t>(t)];
        const ptrdiff_t shift = half - t;  // in index = out index + shift
        // These bound the outputs whose input lies inside the line; samples beyond the ends count
        // as 0. With 10 samples, half = 3 and t = 0 the shift is 3, so outputs 0 to 6 read inputs
        // 3 to 9.
        const ptrdiff_t first = std::max<ptrdiff_t>(0, -shift), last = std::min(length, length - shift);
        if (first >= last) continue;
        const double* source = in + (first + shift) * static_cast<ptrdiff_t>(stride);
        double* target = out + first * static_cast<ptrdiff_t>(stride);
        // Several lines may lie interleaved, stride values per position, and one loop then covers
        // them all.
        const size_t count = static_cast<size_t>(last - first) * stride;
        for (size_t k = 0; k < count; ++k) target[k] += tap * source[k];
    }
}

TDoubleVector GaussianKernel(int32_t Sigma) {
    if (Sigma <= 0) return {1.0};
    // Three sigmas to each side: Sigma = 2 gives 13 taps centred on index 6. The odd count gives
    // ConvolveLines a true middle tap, so the image does not shift.
    TDoubleVector taps(6 * static_cast<size_t>(Sigma) + 1);
    double sum = 0.0;
    for (size_t t = 0; t < taps.size(); ++t) {
        const double z = (double(t) - 3.0 * Sigma) / Sigma;
        taps[t] = std::exp(-z * z / 2.0);
        sum += taps[t];
    }
    // A sum of 1 keeps flat areas at their level, except within 3 Sigma of an edge, where taps
    // fall outside and pull the result towards 0.
    for (double& tap : taps) tap /= sum;
    return taps;
}

TDoubleMatrix GaussianSmooth(const TDoubleMatrix& M, int32_t SigmaX, int32_t SigmaY) {
    return GaussianSmooth(TDoubleMatrix(M), SigmaX, SigmaY);
}

// The Gaussian is separable, so a row pass and a column pass replace the two-dimensional
// convolution. Both overwrite the matrix taken over from the caller, and a sigma that is not
// positive skips its axis.
TDoubleMatrix GaussianSmooth(TDoubleMatrix&& M, int32_t SigmaX, int32_t SigmaY) {
    if (M.empty() || M[0].empty()) return {};
    CheckRectangular(M, "GaussianSmooth");
    TDoubleMatrix result = std::move(M);
    const int32_t rows = static_cast<int32_t>(result.size()), cols = ColumnCount(result);
    if (SigmaX >= 1) {
        const TDoubleVector kernel = GaussianKernel(SigmaX);
        // A block of rows shares one copy buffer.
        constexpr int32_t RowBlock = 16;
        ParallelFor((rows + RowBlock - 1) / RowBlock, [&](int b) {
            TDoubleVector line(static_cast<size_t>(cols));
            for (int32_t i = b * RowBlock; i < std::min(rows, (b + 1) * RowBlock); ++i) {
                // ConvolveLines needs separate input and output, so the row is copied out and its
                // result written over the original.
                std::copy(result[i].begin(), result[i].end(), line.begin());
                ConvolveLines(line.data(), result[i].data(), line.size(), 1, kernel);
            }
        });
    }
    if (SigmaY > 0) {
        // Columns are gathered a block at a time, reading along the rows,
        // which keeps the strided reads of single columns out of the cache;
        // the block's columns are convolved together. A task takes several
        // blocks in turn with one pair of buffers, so that fresh buffer
        // memory is not paged in for every block.
        constexpr int32_t Block = 16, BlocksPerTask = 8;
        const TDoubleVector kernel = GaussianKernel(SigmaY);
        const int32_t blocks = (cols + Block - 1) / Block;
        ParallelFor((blocks + BlocksPerTask - 1) / BlocksPerTask, [&](int task) {
            TDoubleVector in(static_cast<size_t>(rows) * Block), out(in.size());
            for (int32_t b = task * BlocksPerTask; b < std::min(blocks, (task + 1) * BlocksPerTask); ++b) {
                // The last block may be narrower: 100 columns make 7 blocks, the last with n = 4.
                // Rows are packed n apart to match the stride passed to ConvolveLines, and the
                // rest of the buffers stays unused.
                const int32_t j0 = b * Block, n = std::min(Block, cols - j0);
                for (int32_t i = 0; i < rows; ++i)
                    std::copy_n(result[i].begin() + j0, n, in.begin() + static_cast<ptrdiff_t>(i) * n);
                ConvolveLines(in.data(), out.data(), static_cast<size_t>(rows), static_cast<size_t>(n), kernel);
                for (int32_t i = 0; i < rows; ++i)
                    std::copy_n(out.begin() + static_cast<ptrdiff_t>(i) * n, n, result[i].begin() + j0);
            }
        });
    }
    return result;
}

}  // namespace zentrel
