/*
 * Shrinks byte images by summing 2 x 2 blocks, and builds and applies Boolean masks over matrices.
 * HalveByteImage turns the block sums into stretched bytes, and ReduceByteImage feeds each result
 * back into it, tracking the sides itself because the byte vector does not carry them. ApplyMask,
 * MaskedRMS with a mask and MaskAbove share one walk over the common cells, so cells outside the
 * overlap are neither changed nor counted. MaskAbove clears mask cells but sets none, so the mask
 * has to be filled beforehand, for instance by CircularMask or FillMask.
 */
#include "imaging/images/imagenation.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// The sums of the 2 x 2 blocks, (W div 2)·(H div 2) of them, row by row.
std::vector<int32_t> BlockSums(const uint8_t* data, int32_t W, int32_t H) {
    const int32_t w2 = W / 2, h2 = H / 2;
    std::vector<int32_t> sums(static_cast<size_t>(w2) * h2);
    for (int32_t k = 0; k < h2; ++k) {
        // Rows advance by the full width W, not by 2 * w2. With W = 5 the second pair of rows
        // starts at byte 10, and column 4 is passed over.
        const uint8_t* top = data + static_cast<size_t>(2 * k) * W;
        const uint8_t* bottom = top + W;
        int32_t* out = sums.data() + static_cast<size_t>(k) * w2;
        for (int32_t j = 0; j < w2; ++j)
            out[j] = top[2 * j] + top[2 * j + 1] + bottom[2 * j] + bottom[2 * j + 1];
    }
    return sums;
}

// Calls Cell(i, j) for every cell that m and mask have in common.
template <typename Matrix, typename F>
void ForCommonCells(Matrix& m, const TBoolMatrix& mask, F Cell) {
    const size_t rows = std::min(m.size(), mask.size());
    for (size_t i = 0; i < rows; ++i) {
        const size_t cols = std::min(m[i].size(), mask[i].size());
        for (size_t j = 0; j < cols; ++j) Cell(i, j);
    }
}

}  // namespace

TByteVector HalveByteImage(const uint8_t* data, int32_t W, int32_t H) {
    // Below this size there are no blocks, and the lo and hi iterators could not be dereferenced.
    if (W < 2 || H < 2) return {};
    const std::vector<int32_t> sums = BlockSums(data, W, H);
    const auto [lo, hi] = std::minmax_element(sums.begin(), sums.end());
    TByteVector out(sums.size());
    // Equal sums would make the scale below divide by 0. A sum of 400 gives grey 100, and the
    // largest sum, 1020, gives 255, so the result fits a byte.
    if (*hi == *lo) {
        std::fill(out.begin(), out.end(), static_cast<uint8_t>(Round(*lo / 4.0)));
        return out;
    }
    // With sums from 100 to 610 the scale is 0.5, so 100 becomes 0, 300 becomes 100 and 610
    // becomes 255.
    const double scale = 255.0 / (*hi - *lo);
    const int32_t low = *lo;
    std::transform(sums.begin(), sums.end(), out.begin(),
                   [&](int32_t s) { return static_cast<uint8_t>(Round((s - low) * scale)); });
    return out;
}

// The contrast is stretched again at every halving, so n = 2 is not the same as one binning by 4 x
// 4 blocks.
TByteVector ReduceByteImage(const uint8_t* data, int32_t W, int32_t H, int32_t n) {
    if (n == 0)
        return TByteVector(data, data + static_cast<size_t>(std::max(W, 0)) * std::max(H, 0));
    TByteVector image = HalveByteImage(data, W, H);
    // The sides are halved before the next call so that they describe the image just made; 640 x
    // 480 with n = 3 ends as 80 x 60. The loop stops early once a side has become too small to
    // halve.
    for (int32_t k = 1; k < n && !image.empty(); ++k) {
        W /= 2;
        H /= 2;
        image = HalveByteImage(image.data(), W, H);
    }
    return image;
}

// A cell is inside when its distance from the centre is less than the
// radius. Doubled, centre offsets and radius are whole numbers, so the test
// is made exactly on their squares; a row's inside cells are one run.
int32_t CircularMask(TBoolMatrix& mask) {
    const size_t rows = mask.size();
    if (rows == 0) return 0;
    const size_t cols = mask[0].size();
    // Ten rows and columns give 6, a radius of 3. Row 4 then has a doubled offset of -1 and room
    // 36 - 1 = 35, so doubled column offsets from -5 to 5 pass and columns 2 to 7 are set. A side
    // of 4 or less leaves no radius and the mask stays all false.
    const int64_t diameter = static_cast<int64_t>(std::min(rows, cols)) - 4;  // twice the radius
    auto doubledOffset = [](size_t k, size_t n) { return 2 * static_cast<int64_t>(k) - (static_cast<int64_t>(n) - 1); };
    int32_t count = 0;
    for (size_t i = 0; i < rows; ++i) {
        // Clears old values and gives the row the length of the first one, before any of the skips
        // below.
        mask[i].assign(cols, false);
        if (diameter <= 0) continue;
        const int64_t di = doubledOffset(i, rows), room = diameter * diameter - di * di;
        if (room <= 0) continue;
        // These start values mean that no cell was found: first stays above last unless a column
        // passes the test.
        size_t first = cols, last = 0;
        for (size_t j = 0; j < cols; ++j) {
            const int64_t dj = doubledOffset(j, cols);
            if (dj * dj >= room) continue;
            first = std::min(first, j);
            last = j;
        }
        if (first > last) continue;
        std::fill(mask[i].begin() + static_cast<ptrdiff_t>(first), mask[i].begin() + static_cast<ptrdiff_t>(last) + 1,
                  true);
        count += static_cast<int32_t>(last - first + 1);
    }
    return count;
}

void ApplyMask(TDoubleMatrix& m, const TBoolMatrix& mask) {
    ForCommonCells(m, mask, [&](size_t i, size_t j) {
        if (!mask[i][j]) m[i][j] = 0.0;
    });
}

// Divides by the number of cells that took part, not by the size of the matrix: true cells of 3
// and 4 give sqrt(25 / 2), about 3.54.
double MaskedRMS(const TDoubleMatrix& m, const TBoolMatrix* mask) {
    double sum = 0.0;
    int64_t count = 0;
    const auto add = [&](size_t i, size_t j) {
        sum += m[i][j] * m[i][j];
        ++count;
    };
    if (mask) {
        ForCommonCells(m, *mask, [&](size_t i, size_t j) {
            if ((*mask)[i][j]) add(i, j);
        });
    } else {
        for (size_t i = 0; i < m.size(); ++i)
            for (size_t j = 0; j < m[i].size(); ++j) add(i, j);
    }
    return count == 0 ? 0.0 : std::sqrt(sum / count);
}

int32_t MaskAbove(const TDoubleMatrix& m, double threshold, TBoolMatrix& mask) {
    int32_t count = 0;
    ForCommonCells(m, mask, [&](size_t i, size_t j) {
        // A NaN fails this comparison, so its mask cell stays as it was and is not counted.
        if (m[i][j] >= threshold) {
            mask[i][j] = false;
            ++count;
        }
    });
    return count;
}

// Changes values but not the shape; the mask must already have its rows and columns.
void FillMask(TBoolMatrix& mask, bool value) {
    for (TBoolVector& row : mask) std::fill(row.begin(), row.end(), value);
}

void FillIntMatrix(TIntMatrix& m, int32_t value) {
    for (TIntVector& row : m) std::fill(row.begin(), row.end(), value);
}

}  // namespace zentrel
