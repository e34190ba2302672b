// The measures of a grey image and the operations that change its geometry.

#include "imaging/images/ULumoBitmap.h"

#include "imaging/images/RadialProfiles.h"
#include "imaging/images/imagenation.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zentrel {

TIntVector TLumoBitmap::Histo() const {
    TIntVector counts(256, 0);
    // A byte can only index 0 to 255, so the 256 entries need no range check.
    for (uint8_t grey : bMatrix) ++counts[grey];
    return counts;
}

TIntVector TLumoBitmap::AverageRadiusHisto() const {
    // 64-bit sums, because 10000 x 10000 pixels of one grey with distances in the thousands add up
    // to more than 32 bits hold.
    std::vector<int64_t> sums(256, 0);
    const TIntVector counts = Histo();
    const double cx = (fWidth - 1) / 2.0, cy = (fHeight - 1) / 2.0;
    for (int32_t y = 0; y < fHeight; ++y)
        for (int32_t x = 0; x < fWidth; ++x)
            sums[Pixel(x, y)] += Round(PixelDistance(x - cx, y - cy));
    TIntVector result(256, 0);
    // The division drops the fraction, so a sum of 7 over 2 pixels gives 3; the test keeps absent
    // greys at 0 and avoids dividing by 0.
    for (int v = 0; v < 256; ++v)
        if (counts[v] > 0) result[v] = static_cast<int32_t>(sums[v] / counts[v]);
    return result;
}

TIntVector TLumoBitmap::IntensityDistribution() const {
    return RadialMeanProfile(bMatrix.data(), fWidth, fHeight);
}

TSingleVector TLumoBitmap::IntensityDistributionNorm1() const {
    return RadialMeanProfileNorm1(bMatrix.data(), fWidth, fHeight);
}

TByteMatrix TLumoBitmap::AsOddEvenMatrix() const {
    TByteMatrix m = GetByteMatrix();
    for (TByteVector& row : m)
        for (uint8_t& grey : row) grey = (grey & 16) ? 240 : 0;
    return m;
}

void TLumoBitmap::HalfSize(int32_t Ntimes) {
    for (int32_t k = 0; k < std::max(Ntimes, 1); ++k) {
        // The halving reads the old size, so width and height change only afterwards. They are
        // divided without remainder: 5 x 3 becomes 2 x 1.
        TByteVector halved = HalveByteImage(bMatrix.data(), fWidth, fHeight);
        fWidth /= 2;
        fHeight /= 2;
        bMatrix = std::move(halved);
    }
}

void TLumoBitmap::CutCorners() {
    const double cx = (fWidth - 1) / 2.0, cy = (fHeight - 1) / 2.0;
    // For 5 x 3 the centre is (2, 1) and the limit 1: pixel (1, 1) at distance 1 stays, pixel (1,
    // 0) at 1.41 is cleared.
    const double limit = std::min(fWidth - 1, fHeight - 1) / 2.0;
    for (int32_t y = 0; y < fHeight; ++y)
        for (int32_t x = 0; x < fWidth; ++x)
            if (PixelDistance(x - cx, y - cy) > limit) bRows(y)[x] = 0;
}

// Moves the whole block by one offset, then clears the columns and rows that the move uncovered or
// filled from a neighbouring row.
void TLumoBitmap::Shift(int32_t dx, int32_t dy) {
    const int64_t size = Size();
    if (size <= 0) return;
    // A shift of a full side or more uncovers everything, so clamping does not alter the result
    // and keeps the memset lengths below inside the block.
    dx = std::clamp(dx, -fWidth, fWidth);
    dy = std::clamp(dy, -fHeight, fHeight);
    // With both shifts large the offset can exceed the block, so it is limited to leave at least
    // one byte to move; the memsets then clear what remains.
    const int64_t d = std::clamp<int64_t>(dx + int64_t(dy) * fWidth, 1 - size, size - 1);
    uint8_t* pixels = bMatrix.data();
    // Source and target overlap, hence memmove.
    if (d > 0) std::memmove(pixels + d, pixels, static_cast<size_t>(size - d));
    if (d < 0) std::memmove(pixels, pixels - d, static_cast<size_t>(size + d));
    for (int32_t y = 0; y < fHeight; ++y) {
        // With width 4 and dx = 1, dy = 0, the last pixel of row 0 lands at the start of row 1;
        // this clears such wrapped pixels.
        if (dx > 0) std::memset(bRows(y), 0, static_cast<size_t>(dx));
        if (dx < 0) std::memset(bRows(y) + fWidth + dx, 0, static_cast<size_t>(-dx));
    }
    if (dy > 0) std::memset(pixels, 0, static_cast<size_t>(dy) * fWidth);
    if (dy < 0) std::memset(bRows(fHeight + dy), 0, static_cast<size_t>(-dy) * fWidth);
}

namespace {

// Source points that rounding puts this far outside the picture (a quarter
// turn computes the border as -1e-8 instead of 0) are taken at the border.
constexpr float EdgeTolerance = 1e-3f;

// The coordinate kept inside 0..last when it is no farther outside than the
// tolerance; false when it lies outside the picture.
bool InsidePicture(float& v, int32_t last) {
    // Written as a negated range test so that a NaN coordinate is refused too.
    if (!(v >= -EdgeTolerance && v <= last + EdgeTolerance)) return false;
    v = std::clamp(v, 0.0f, static_cast<float>(last));
    return true;
}

}  // namespace

// Works backwards: each target pixel is turned into the source position it comes from, so the
// result has no holes. In a 3 x 3 image turned by 90 degrees, target (0, 0) reads source (2, 0),
// so the top right corner moves to the top left.
std::unique_ptr<TSampleBitmap> TSampleBitmap::Rotated(float a) const {
    auto result = std::make_unique<TSampleBitmap>();
    // Starts all 0, so pixels skipped below need no write.
    result->Assign(TByteMatrix(Height(), TByteVector(Width(), 0)));
    const double theta = a * std::numbers::pi / 180.0;
    const float s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
    const float cx = 0.5f * (Width() - 1), cy = 0.5f * (Height() - 1);
    for (int32_t i = 0; i < Height(); ++i)
        for (int32_t j = 0; j < Width(); ++j) {
            const float dx = j - cx, dy = i - cy;
            float xs = cx + dx * c - dy * s, ys = cy + dx * s + dy * c;
            if (!InsidePicture(xs, Width() - 1) || !InsidePicture(ys, Height() - 1)) continue;
            const int32_t x0 = static_cast<int32_t>(std::floor(xs)),
                          y0 = static_cast<int32_t>(std::floor(ys));
            // In the last column or row the neighbour is the pixel itself, which keeps the reads
            // inside the block; its weight is 0 there.
            const int32_t x1 = x0 == Width() - 1 ? x0 : x0 + 1,
                          y1 = y0 == Height() - 1 ? y0 : y0 + 1;
            const float fx = xs - x0, fy = ys - y0;
            // The four weights add up to 1, so the blend stays in the range of a byte. With fx =
            // 0.25 and fy = 0, greys 100 and 200 give 125.
            const float v = Pixel(x0, y0) * (1 - fx) * (1 - fy) + Pixel(x1, y0) * fx * (1 - fy) +
                            Pixel(x0, y1) * (1 - fx) * fy + Pixel(x1, y1) * fx * fy;
            result->bRows(i)[j] = static_cast<uint8_t>(Round(v));
        }
    return result;
}

}  // namespace zentrel
