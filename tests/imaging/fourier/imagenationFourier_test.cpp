/*
 * Checks the matrix Fourier transform, the frequency masks, the high and low pass filters and the
 * Gaussian smoothing against slow versions written from their definitions. The transform is
 * compared with a direct DFT first. The filters are then compared with a route through the full
 * complex spectrum, built from the public transform, mask and mirror functions, so an error in one
 * of those pieces can also show in the filter tests. The smoothing works on the pixels themselves
 * and has its own direct convolution as reference.
 */
#include "imaging/fourier/imagenationFourier.h"
#include "imaging/images/imagenation.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <random>

namespace zentrel {
namespace {

using Cplx = std::complex<double>;
using CplxMatrix = std::vector<std::vector<Cplx>>;

TDoubleMatrix RandomMatrix(int rows, int cols, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> value(-5.0, 20.0);
    TDoubleMatrix m(rows, TDoubleVector(cols));
    for (TDoubleVector& row : m)
        for (double& v : row) v = value(gen);
    return m;
}

// The 2-D DFT by its definition; sign -1 forward, +1 backward (unscaled).
CplxMatrix DirectDFT(const CplxMatrix& M, int sign) {
    const int r = static_cast<int>(M.size()), c = static_cast<int>(M[0].size());
    CplxMatrix F(r, std::vector<Cplx>(c));
    for (int u = 0; u < r; ++u)
        for (int v = 0; v < c; ++v)
            for (int i = 0; i < r; ++i)
                for (int j = 0; j < c; ++j)
                    F[u][v] +=
                        M[i][j] * std::polar(1.0, sign * 2 * std::numbers::pi *
                                                      (double(u) * i / r + double(v) * j / c));
    return F;
}

CplxMatrix ToComplex(const TDoubleMatrix& M) {
    CplxMatrix C(M.size());
    for (size_t i = 0; i < M.size(); ++i) C[i].assign(M[i].begin(), M[i].end());
    return C;
}

void ExpectNear(const TDoubleMatrix& a, const TDoubleMatrix& b, double tolerance) {
    // Sizes are asserted before elements are indexed. A failed assertion leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size());
        for (size_t j = 0; j < a[i].size(); ++j)
            EXPECT_NEAR(a[i][j], b[i][j], tolerance) << i << ", " << j;
    }
}

TEST(FFTMatrix, EqualsTheDirectDFTAndRoundTrips) {
    // The shapes cover even and odd sides, a single row, a single column and powers of two.
    for (auto [rows, cols] :
         {std::pair{4, 6}, std::pair{5, 3}, std::pair{1, 7}, std::pair{6, 1}, std::pair{8, 8}}) {
        const TDoubleMatrix M = RandomMatrix(rows, cols, rows * 10 + cols);
        const TComplexMatrix F = FFTMatrix(M);
        const CplxMatrix expected = DirectDFT(ToComplex(M), -1);
        ASSERT_EQ(F.size(), size_t(rows));
        for (int u = 0; u < rows; ++u) {
            ASSERT_EQ(F[u].size(), size_t(cols));
            for (int v = 0; v < cols; ++v) {
                EXPECT_NEAR(F[u][v].X, expected[u][v].real(), 1e-9) << rows << " x " << cols;
                EXPECT_NEAR(F[u][v].Y, expected[u][v].imag(), 1e-9) << rows << " x " << cols;
            }
        }
        const TComplexMatrix copy = F;
        // DirectDFT is unscaled in both directions, so getting M back shows that the inverse
        // divides by rows * cols.
        ExpectNear(FFTMatrixInv(F), M, 1e-10);
        EXPECT_EQ(F, copy);  // the spectrum is not changed
    }
    EXPECT_TRUE(FFTMatrix({}).empty());
    EXPECT_TRUE(FFTMatrix({{}}).empty());
    EXPECT_TRUE(FFTMatrixInv({}).empty());
}

TEST(FrequencyMasks, HighAndLowPass) {
    // Width comes before height, so 4, 3 gives 3 rows of 4. Distances count from element [0][0] in
    // units of sigma: at [2][3] the column term is 3 / 2 = 1.5 and the row term 2 / 1 = 2, squared
    // to 2.25 + 4.
    const TDoubleMatrix high = HighPassMask(4, 3, 2, 1);
    ASSERT_EQ(high.size(), 3u);
    ASSERT_EQ(high[0].size(), 4u);
    EXPECT_EQ(high[0][0], 0.0);
    EXPECT_DOUBLE_EQ(high[2][3], 1.0 - std::exp(-((1.5 * 1.5) + 4.0) / 2.0));
    EXPECT_DOUBLE_EQ(HighPassMask(4, 3, 2, 0)[2][3], 1.0 - std::exp(-1.5 * 1.5 / 2.0));
    EXPECT_DOUBLE_EQ(HighPassMask(4, 3, 0, 1)[2][3], 1.0 - std::exp(-4.0 / 2.0));
    // A zero sigma drops the term of its axis. With both dropped the formula would give 1 - exp(0)
    // = 0, but the mask is 1 everywhere and passes all frequencies.
    EXPECT_EQ(HighPassMask(4, 3, 0, 0), TDoubleMatrix(3, TDoubleVector(4, 1.0)));
    EXPECT_DOUBLE_EQ(LowPassMask(4, 3, 2, 1)[2][3], std::exp(-((1.5 * 1.5) + 4.0) / 2.0));
    EXPECT_EQ(LowPassMask(4, 3, -1, 0), TDoubleMatrix(3, TDoubleVector(4, 1.0)));
}

TEST(FrequencyMasks, MirrorQuadrantsLeavesTheNyquistLinesEmpty) {
    // Four rows have a middle line at row 2, which becomes 0, and row 3 repeats row 1. Five
    // columns have no such line: columns 3 and 4 repeat columns 2 and 1, so the 4 and 5 of the
    // first row become 3 and 2.
    TDoubleMatrix q(4, TDoubleVector(5));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) q[i][j] = 10 * i + j + 1;
    EXPECT_EQ(MirrorQuadrants(q),
              (TDoubleMatrix{
                  {1, 2, 3, 3, 2}, {11, 12, 13, 13, 12}, {0, 0, 0, 0, 0}, {11, 12, 13, 13, 12}}));
}

TEST(FrequencyMasks, MultiplySpectrumOverTheCommonPart) {
    const TComplexMatrix F{{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};
    // The mask covers only the first element; the others keep their values and are not cleared.
    EXPECT_EQ(MultiplySpectrum(F, {{2.0}}), (TComplexMatrix{{{2, 4}, {3, 4}}, {{5, 6}, {7, 8}}}));
}

// One sigma below 1 is enough to return the input exactly. HighPassMask differs here: it only
// drops that axis and still filters along the other.
TEST(FourierFilters, HighPassFilterWithAZeroSigmaReturnsTheMatrix) {
    const TDoubleMatrix M = RandomMatrix(7, 5, 3);
    EXPECT_EQ(HighPassFilter(M, 3, 0), M);
    EXPECT_EQ(HighPassFilter(M, 0, 3), M);
    EXPECT_EQ(HighPassFilter(M, -1, -1), M);
}

TEST(FourierFilters, HighPassFilterPadsToPowersOfTwoAndCropsBack) {
    const TDoubleMatrix M = RandomMatrix(300, 200, 4);
    // The data stay at the top left, with zeros below and to the right, so cropping from the
    // origin undoes the padding.
    const TDoubleMatrix padded = PadToPow2(M);
    ASSERT_EQ(padded.size(), 512u);
    ASSERT_EQ(padded[0].size(), 256u);
    EXPECT_EQ(padded[299][199], M[299][199]);
    EXPECT_EQ(padded[300][0], 0.0);
    EXPECT_EQ(padded[0][200], 0.0);
    const TDoubleMatrix filtered = HighPassFilter(M, 20, 10);
    ASSERT_EQ(filtered.size(), 300u);
    ASSERT_EQ(filtered[0].size(), 200u);
    EXPECT_EQ(filtered, CropMatrix(HighPassFFT(padded, 20, 10), 300, 200));
    EXPECT_EQ(CropMatrix(M, 500, 500), M);
}

TEST(FourierFilters, HighPassOfAConstantIsZero) {
    for (auto [rows, cols] : {std::pair{8, 8}, std::pair{5, 7}}) {
        // A constant has its whole spectrum in element [0][0], where the high pass mask is 0.
        // Rounding can leave tiny values of either sign, and the check for at least 0 shows that
        // negative ones are cut.
        const TDoubleMatrix out = HighPassFFT(TDoubleMatrix(rows, TDoubleVector(cols, 42.0)), 2, 3);
        ExpectNear(out, TDoubleMatrix(rows, TDoubleVector(cols, 0.0)), 1e-9);
        for (const TDoubleVector& row : out)
            for (double v : row) EXPECT_GE(v, 0.0);
    }
    EXPECT_TRUE(HighPassFFT({}, 2, 2).empty());
}

TEST(FourierFilters, LowPassWithZeroSigmasKeepsAllButTheNyquistLines) {
    // Zero sigmas give a mask of ones, so only the lines emptied by mirroring are lost. For 4 by 5
    // that is row 2 alone; for 5 by 7 there is none and M comes back.
    for (auto [rows, cols] : {std::pair{6, 8}, std::pair{5, 7}, std::pair{4, 5}}) {
        const TDoubleMatrix M = RandomMatrix(rows, cols, rows + cols);
        CplxMatrix F = DirectDFT(ToComplex(M), -1);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                if ((rows % 2 == 0 && i == rows / 2) || (cols % 2 == 0 && j == cols / 2))
                    F[i][j] = 0.0;
        const CplxMatrix back = DirectDFT(F, +1);
        TDoubleMatrix expected(rows, TDoubleVector(cols));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) expected[i][j] = back[i][j].real() / (rows * cols);
        ExpectNear(LowPassFFT(M, 0, 0), expected, 1e-9);
        if (rows % 2 && cols % 2) ExpectNear(LowPassFFT(M, 0, 0), M, 1e-9);
    }
}

// The filters through the full complex spectrum, term by term as the
// public pieces define them.
TDoubleMatrix ComplexRoute(const TDoubleMatrix& M, bool High, int32_t sx, int32_t sy) {
    const int32_t rows = static_cast<int32_t>(M.size()), cols = static_cast<int32_t>(M[0].size());
    const TDoubleMatrix mask = High ? HighPassMask(cols, rows, sx, sy) : LowPassMask(cols, rows, sx, sy);
    const TDoubleMatrix out = FFTMatrixInv(MultiplySpectrum(FFTMatrix(M), MirrorQuadrants(mask)));
    // The high pass cuts negative results to 0, while the low pass keeps them.
    return High ? ZeroBelow(out, 0.0) : out;
}

// Every element of a within Relative of the largest magnitude of b.
void ExpectRelativelyNear(const TDoubleMatrix& a, const TDoubleMatrix& b, double Relative) {
    ASSERT_EQ(a.size(), b.size());
    double largest = 0.0;
    for (const TDoubleVector& row : b)
        for (double v : row) largest = std::max(largest, std::abs(v));
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size());
        for (size_t j = 0; j < a[i].size(); ++j)
            ASSERT_NEAR(a[i][j], b[i][j], Relative * largest) << "at " << i << ", " << j;
    }
}

TEST(FourierFilters, EqualTheFullComplexSpectrumRoute) {
    struct Case {
        int rows, cols, sx, sy;
    };
    // The cases include one sigma of 0, both 0, single rows and columns, and sides that are not
    // powers of two.
    const Case cases[] = {{64, 64, 4, 4},  {128, 64, 20, 3}, {63, 65, 5, 0},   {50, 36, 0, 7},
                          {33, 17, 0, 0},  {1, 16, 3, 3},    {16, 1, 2, 2},    {200, 300, 9, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols << " sigmas " << c.sx << ", " << c.sy);
        const TDoubleMatrix M = RandomMatrix(c.rows, c.cols, c.rows * 31 + c.cols);
        ExpectRelativelyNear(HighPassFFT(M, c.sx, c.sy), ComplexRoute(M, true, c.sx, c.sy), 1e-9);
        ExpectRelativelyNear(LowPassFFT(M, c.sx, c.sy), ComplexRoute(M, false, c.sx, c.sy), 1e-9);
    }
    const TDoubleMatrix M = RandomMatrix(300, 200, 9);
    ExpectRelativelyNear(HighPassFilter(M, 20, 10),
                         CropMatrix(ComplexRoute(PadToPow2(M), true, 20, 10), 300, 200), 1e-9);
}

TEST(FourierFilters, HighPassFilterOfAMatrixWithoutColumnsKeepsItsRows) {
    EXPECT_EQ(HighPassFilter(TDoubleMatrix(3), 2, 2), TDoubleMatrix(3));
    EXPECT_TRUE(HighPassFilter({}, 2, 2).empty());
    EXPECT_THROW(HighPassFilter({{1.0, 2.0}, {3.0}}, 2, 2), Exception);
}

TEST(GaussianSmooth, KernelOf13TapsAtSigma2) {
    const TDoubleVector taps = GaussianKernel(2);
    // The kernel reaches 3 sigma to each side: 2 * 6 + 1 = 13 taps with the centre at 6. Tap 4
    // lies one sigma from it, hence the ratio exp(-0.5).
    ASSERT_EQ(taps.size(), 13u);
    EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-15);
    EXPECT_EQ(std::max_element(taps.begin(), taps.end()) - taps.begin(), 6);
    for (int t = 0; t < 6; ++t) EXPECT_DOUBLE_EQ(taps[t], taps[12 - t]);
    EXPECT_DOUBLE_EQ(taps[4] / taps[6], std::exp(-0.5));
}

// One pass of the convolution with zero borders written out directly: along
// the rows, or down the columns.
TDoubleMatrix DirectPass(const TDoubleMatrix& M, int sigma, bool alongRows) {
    if (sigma < 1) return M;
    const int rows = static_cast<int>(M.size()), cols = static_cast<int>(M[0].size());
    const TDoubleVector k = GaussianKernel(sigma);
    TDoubleMatrix out = M;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            double sum = 0;
            for (int t = -3 * sigma; t <= 3 * sigma; ++t) {
                const int ii = alongRows ? i : i + t, jj = alongRows ? j + t : j;
                // Samples outside count as zero and the kernel is not rescaled for them, which is
                // what darkens the edges.
                if (ii >= 0 && ii < rows && jj >= 0 && jj < cols)
                    sum += k[t + 3 * sigma] * M[ii][jj];
            }
            out[i][j] = sum;
        }
    return out;
}

TDoubleMatrix DirectSmooth(const TDoubleMatrix& M, int sx, int sy) {
    return DirectPass(DirectPass(M, sx, true), sy, false);
}

TEST(GaussianSmooth, EqualsADirectConvolution) {
    const TDoubleMatrix M = RandomMatrix(40, 57, 9);
    // Sigma 12 needs 73 taps, more than either side of the 40 by 57 matrix, so the kernel
    // overhangs at both ends.
    for (auto [sx, sy] : {std::pair{2, 1}, std::pair{0, 3}, std::pair{4, 0}, std::pair{12, 12}})
        ExpectNear(GaussianSmooth(M, sx, sy), DirectSmooth(M, sx, sy), 1e-10);
    EXPECT_EQ(GaussianSmooth(M, 0, 0), M);
    EXPECT_TRUE(GaussianSmooth({}, 2, 2).empty());
}

TEST(GaussianSmooth, EdgesDarken) {
    // The centre tap is about 0.2, so an edge keeps it and half of the rest, 0.2 + 0.4 = 0.6. A
    // corner loses along both axes: 0.6 * 0.6 = 0.36. Element [15][15] is more than 6 from every
    // border and keeps its full value.
    const TDoubleMatrix out = GaussianSmooth(TDoubleMatrix(30, TDoubleVector(30, 100.0)), 2, 2);
    EXPECT_NEAR(out[15][15], 100.0, 1e-9);
    // About 60 percent of the kernel is left at an edge.
    EXPECT_NEAR(out[0][15], 60.0, 1.0);
    EXPECT_NEAR(out[0][0], 36.0, 1.0);
}

}  // namespace
}  // namespace zentrel
