/*
 * Checks the moments, the centroid and the axis values that a T2DByteArray derives from an 8-bit
 * image. Image turns a list of weighted pixels into a row-major buffer, Init points a view at it,
 * and two helpers gather eight sums in one fixed order, by rectangle and for the whole image, so
 * that both paths are held against the same literals. Other tests cover reversed and outside
 * rectangles, results kept between two Init calls, a view without an image, and sums too large for
 * 64 bits.
 */
#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <vector>

#include "core/numerics/ByteImageMoments.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

struct TPixel {
    int x, y;
    uint8_t v;
};

// Row-major, so pixel (2, 1) of an image 3 wide lands at 1 * 3 + 2 = 5. A repeated position keeps
// the last value. Positions are not checked, so callers must stay inside the image.
std::vector<uint8_t> Image(int Width, int Height, const std::vector<TPixel>& pixels) {
    std::vector<uint8_t> buf(static_cast<size_t>(Width * Height), 0);
    for (const TPixel& p : pixels) buf[static_cast<size_t>(p.y * Width + p.x)] = p.v;
    return buf;
}

// M00, M10, M01, M11, M20, M02, M30, M03 over a rectangle.
using TMoments = std::array<int64_t, 8>;

TMoments Moments(const T2DByteArray& a, const TRect& r) {
    return {a.M00(r), a.M10(r), a.M01(r), a.M11(r), a.M20(r), a.M02(r), a.M30(r), a.M03(r)};
}

// Has to keep the order used by Moments, because both results are compared with the same expected
// array.
TMoments WholeMoments(const T2DByteArray& a) {
    return {a.M00(), a.M10(), a.M01(), a.M11(), a.M20(), a.M02(), a.M30(), a.M03()};
}

std::vector<TPixel> Ones(std::initializer_list<std::array<int, 2>> at) {
    std::vector<TPixel> pixels;
    for (const auto& p : at) pixels.push_back({p[0], p[1], 1});
    return pixels;
}

}  // namespace

TEST(ByteImageMoments, MomentsCentroidAndAxes) {
    constexpr double pi = std::numbers::pi;
    const struct {
        const char* what;
        int Width, Height;
        std::vector<TPixel> pixels;
        TRect roi;  // compared with the whole-image moments unless empty
        TMoments moments;
        TPoint center;
        // The first two are the variances along the main axes, larger first, and the third is the
        // axis angle in radians. They are taken about the truncated centroid: the horizontal line
        // gives 30 / 5 - 2 * 2 = 2, and the two pixels give 1 / 2 - 0 * 0 = 0.5, where the exact
        // centroid 0.5 would give 0.25. Without any mass all three are 1.
        std::array<double, 3> evals;  // eval(1), eval(2), eval(3)
    } cases[] = {
        {"single pixel at (2, 1)", 3, 3, Ones({{2, 1}}), {0, 0, 2, 2}, {1, 2, 1, 2, 4, 1, 8, 1}, {2, 1}, {0, 0, 0}},
        {"horizontal line", 5, 1, Ones({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}), {0, 0, 4, 0},
         {5, 10, 0, 0, 30, 0, 100, 0}, {2, 0}, {2, 0, 0}},
        {"vertical line", 1, 5, Ones({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}), {0, 0, 0, 4},
         {5, 0, 10, 0, 0, 30, 0, 100}, {0, 2}, {2, 0, pi / 2}},
        {"black image", 4, 3, {}, {0, 0, 3, 2}, {0, 0, 0, 0, 0, 0, 0, 0}, {2, 1}, {1, 1, 1}},
        {"two pixels: the centroid is truncated", 2, 1, Ones({{0, 0}, {1, 0}}), {0, 0, 1, 0},
         {2, 1, 0, 0, 1, 0, 1, 0}, {0, 0}, {0.5, 0, 0}},
        {"weighted pixels on a diagonal", 4, 4, {{1, 1, 10}, {3, 3, 10}}, {0, 0, 3, 3},
         {20, 40, 40, 100, 100, 100, 280, 280}, {2, 2}, {2, 0, pi / 4}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> buf = Image(c.Width, c.Height, c.pixels);
        T2DByteArray a;
        a.Init(buf.data(), c.Width, c.Height);
        EXPECT_EQ(Moments(a, c.roi), c.moments) << c.what;
        EXPECT_EQ(WholeMoments(a), c.moments) << c.what;
        EXPECT_EQ(a.Center(), c.center) << c.what;
        EXPECT_EQ(a.Center(c.roi), c.center) << c.what;
        for (int ind = 1; ind <= 3; ++ind) {
            EXPECT_NEAR(a.eval(ind), c.evals[static_cast<size_t>(ind - 1)], 1e-12) << c.what << " eval " << ind;
        }
    }
}

TEST(ByteImageMoments, Rectangles) {
    const std::vector<uint8_t> buf = Image(4, 4, {{1, 1, 3}, {2, 2, 5}, {3, 0, 7}});
    T2DByteArray a;
    a.Init(buf.data(), 4, 4);
    const TMoments zero{};
    EXPECT_EQ(Moments(a, {0, 3, 3, 0}), zero) << "reversed: Bottom < Top";
    EXPECT_EQ(Moments(a, {3, 0, 0, 3}), zero) << "reversed: Right < Left";
    // With no mass to divide by, the centre falls back to half the size of the image, here 4 / 2
    // in both directions.
    EXPECT_EQ(a.Center(TRect{0, 3, 3, 0}), (TPoint{2, 2})) << "an empty rectangle has the image's middle";
    // Edges included: the rectangle (1, 1, 2, 2) holds the two inner pixels.
    EXPECT_EQ(a.M00({1, 1, 2, 2}), 8);
    EXPECT_EQ(a.M10({1, 1, 2, 2}), 3 * 1 + 5 * 2);
    EXPECT_EQ(a.M11({1, 1, 2, 2}), 3 * 1 + 5 * 4);
    EXPECT_EQ(a.Center({1, 1, 2, 2}), (TPoint{1, 1}));  // 13 div 8
    EXPECT_EQ(a.M00({2, 0, 3, 0}), 7);
}

TEST(ByteImageMoments, WholeImageMomentsAreCachedUntilInit) {
    std::vector<uint8_t> buf = Image(3, 3, Ones({{1, 1}}));
    T2DByteArray a;
    a.Init(buf.data(), 3, 3);
    EXPECT_EQ(a.M00(), 1);
    // The view reads this buffer directly, so the rectangle sum sees the change and gives 1 + 4 =
    // 5, while the stored M00 stays 1. M10 weighs the new pixel by x = 0 and is 1.
    buf[0] = 4;
    EXPECT_EQ(a.M00(), 1) << "cached";
    EXPECT_EQ(a.M00({0, 0, 2, 2}), 5) << "a rectangle is computed";
    EXPECT_EQ(a.M10(), 1) << "not cached before: computed now";
    // Init drops the stored sums even when buffer and size are the same as before.
    a.Init(buf.data(), 3, 3);
    EXPECT_EQ(a.M00(), 5);
}

// The rectangle was used without a look at the image, so one reaching
// outside read memory that is not the image's.
TEST(ByteImageMoments, RegressionARectangleOutsideTheImageRaises) {
    const std::vector<uint8_t> buf = Image(3, 2, Ones({{0, 0}}));
    T2DByteArray a;
    a.Init(buf.data(), 3, 2);
    // Each rectangle passes one edge by one: the last column is 2 and the last row is 1, as the
    // edges are inclusive.
    for (const TRect& r : {TRect{0, 0, 3, 1}, TRect{0, 0, 2, 2}, TRect{-1, 0, 1, 1}, TRect{0, -1, 1, 1}}) {
        EXPECT_THROW(a.M00(r), Exception) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
    EXPECT_EQ(a.M00({0, 0, 2, 1}), 1);
}

TEST(ByteImageMoments, AnEmptyViewHasNoMoments) {
    T2DByteArray a;
    EXPECT_EQ(a.M00(), 0);
    EXPECT_EQ(a.eval(1), 1.0);
    EXPECT_EQ(a.Center(), (TPoint{0, 0}));
}

TEST(ByteImageMoments, ThirdMomentsOfLargeImagesWrapAt64Bits) {
    constexpr int side = 4096;
    const std::vector<uint8_t> buf(static_cast<size_t>(side) * side, 255);
    T2DByteArray a;
    a.Init(buf.data(), side, side);
    // The exact sum needs more than 64 bits: the cubes add up to (4095 * 4096 / 2)^2, and times
    // 4096 rows and the value 255 that is about 7.3e19, against 9.2e18 for INT64_MAX.
    unsigned __int128 cubes = 0;
    for (int x = 0; x < side; ++x) cubes += static_cast<unsigned __int128>(x) * x * x;
    const unsigned __int128 exact = cubes * side * 255;
    ASSERT_GT(exact, static_cast<unsigned __int128>(INT64_MAX));
    // The cast to uint64_t keeps the low 64 bits, which is the wrapped value M30 has to return.
    EXPECT_EQ(a.M30(), static_cast<int64_t>(static_cast<uint64_t>(exact)));
}
