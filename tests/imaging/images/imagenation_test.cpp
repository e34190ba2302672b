/*
 * Tests numeric helpers for images: powers of two, halving of byte images, boolean masks,
 * element-wise matrix arithmetic and background flattening. Byte images travel as flat row-major
 * blocks with a width and height, masks and matrices as vectors of rows. CircularMask, MaskAbove,
 * ApplyMask and the fill functions change the matrix passed in, and the first two also return a
 * count. The arithmetic helpers return new matrices instead.
 */
#include "imaging/fourier/PowersOfTwo.h"
#include "imaging/images/imagenation.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace zentrel {
namespace {

TEST(PowersOfTwo, NextPow2AndFloorLog2) {
    const struct {
        // NextPow2 turns zero and negative numbers into 1. FloorLog2 gives -1 for 0 and, for
        // negative numbers, 31, the position of the sign bit. 513 lies between 512 and 1024, hence
        // 1024 and 9.
        int32_t n, next, log2;
    } cases[] = {{INT_MIN, 1, 31}, {-1, 1, 31},
                 {0, 1, -1},       {1, 1, 0},
                 {2, 2, 1},        {3, 4, 1},
                 {513, 1024, 9},   {1023, 1024, 9},
                 {1024, 1024, 10}, {1 << 30, 1 << 30, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(NextPow2(c.n), c.next) << c.n;
        EXPECT_EQ(FloorLog2(c.n), c.log2) << c.n;
    }
}

TEST(PowersOfTwo, NextPow2Above2To30RaisesRegression) {
    // The next power would be 2 to the 31, which an int32_t cannot hold.
    EXPECT_THROW(NextPow2((1 << 30) + 1), Exception);
    EXPECT_THROW(NextPow2(INT_MAX), Exception);
}

// Each output pixel starts as the sum of a 2 x 2 block, and the sums are stretched from their
// minimum and maximum to 0 and 255. In the three-level case they are 0, 401 and 1020, so the
// middle one becomes 401 * 255 / 1020 = 100. A single column holds no complete block and gives an
// empty result.
TEST(HalveByteImage, BinsTwoByTwoBlocksWithAStretch) {
    const struct {
        const char* name;
        int32_t W, H;
        TByteVector source, halved;
    } cases[] = {
        // The last column and row do not take part.
        {"5 x 3 to 2 x 1",
         5,
         3,
         {10, 10, 50, 50, 255, 10, 10, 50, 50, 255, 255, 255, 255, 255, 255},
         {0, 255}},
        {"sums 600 and 1000", 4, 2, {150, 150, 250, 250, 150, 150, 250, 250}, {0, 255}},
        {"uniform grey", 4, 4, TByteVector(16, 200), TByteVector(4, 200)},
        {"three levels", 6, 2, {0, 0, 100, 101, 255, 255, 0, 0, 100, 100, 255, 255}, {0, 100, 255}},
        {"one column", 1, 4, {1, 2, 3, 4}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HalveByteImage(c.source.data(), c.W, c.H), c.halved) << c.name;
}

TEST(HalveByteImage, EqualBlockSumsGiveTheBlockMeansRegression) {
    // A fine checkerboard has all block sums equal (510): each pixel becomes
    // its block's mean grey instead of a stripe of copied source bytes.
    TByteVector checker(16);
    for (int i = 0; i < 16; ++i) checker[i] = ((i / 4 + i % 4) % 2) ? 255 : 0;
    // The mean 510 / 4 = 127.5 is rounded up to 128.
    EXPECT_EQ(HalveByteImage(checker.data(), 4, 4), TByteVector(4, 128));
}

TEST(HalveByteImage, ReduceHalvesNTimes) {
    TByteVector image(64);
    for (int i = 0; i < 64; ++i) image[i] = static_cast<uint8_t>(i * 3);
    EXPECT_EQ(ReduceByteImage(image.data(), 8, 8, 0), image);
    EXPECT_EQ(ReduceByteImage(image.data(), 8, 8, 1).size(), 16u);
    // Zero steps return the image as it is, while a negative count behaves like 1.
    EXPECT_EQ(ReduceByteImage(image.data(), 8, 8, -3), ReduceByteImage(image.data(), 8, 8, 1));
    const TByteVector twice = ReduceByteImage(image.data(), 8, 8, 2);
    const TByteVector once = ReduceByteImage(image.data(), 8, 8, 1);
    EXPECT_EQ(twice, HalveByteImage(once.data(), 4, 4));
    // The sides run 8, 4, 2, 1 and then 0, so the fourth halving already leaves nothing.
    EXPECT_TRUE(ReduceByteImage(image.data(), 8, 8, 5).empty());
}

std::string MaskPicture(const TBoolMatrix& mask) {
    std::string picture;
    for (const TBoolVector& row : mask) {
        for (bool cell : row) picture += cell ? '#' : '.';
        picture += '\n';
    }
    return picture;
}

TEST(Masks, CircularMaskOfTenByTen) {
    TBoolMatrix mask(10, TBoolVector(10, true));
    // The radius is 10 / 2 - 2 = 3 around the centre at 4.5: cell (2, 3) is 2.92 away and inside,
    // (2, 2) is 3.54 away and outside. The mask starts all true, so cells outside must be cleared.
    EXPECT_EQ(CircularMask(mask), 32);
    EXPECT_EQ(MaskPicture(mask),
              "..........\n"
              "..........\n"
              "...####...\n"
              "..######..\n"
              "..######..\n"
              "..######..\n"
              "..######..\n"
              "...####...\n"
              "..........\n"
              "..........\n");
    TBoolMatrix wide(4, TBoolVector(9, true));  // radius 0: no cell
    EXPECT_EQ(CircularMask(wide), 0);
}

// Every cell as the distance rule has it (std::hypot from the centre less
// than min(rows, cols) / 2 - 2), square and oblong, even and odd sides.
TEST(Masks, CircularMaskIsTheCellsNearerThanTheRadius) {
    for (auto [rows, cols] : {std::pair{1, 1}, {5, 5}, {6, 6}, {64, 64}, {101, 101}, {40, 71}, {71, 30}, {9, 300}}) {
        SCOPED_TRACE(testing::Message() << rows << " x " << cols);
        TBoolMatrix mask(rows, TBoolVector(cols, true));
        const int32_t count = CircularMask(mask);
        // Small sides make the radius zero or negative, such as -1.5 for 1 x 1; as the comparison
        // is strict, no cell then qualifies.
        const double ci = (rows - 1) / 2.0, cj = (cols - 1) / 2.0, radius = std::min(rows, cols) / 2.0 - 2.0;
        int32_t expected = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const bool inside = std::hypot(i - ci, j - cj) < radius;
                expected += inside;
                ASSERT_EQ(mask[i][j], inside) << i << ", " << j;
            }
        EXPECT_EQ(count, expected);
    }
}

TEST(Masks, ApplyMaskAndMaskedRMS) {
    TDoubleMatrix m{{3, 4}, {1, 2}};
    const TBoolMatrix mask{{true, true}, {false, false}};
    // The mask leaves 3 and 4: (9 + 16) / 2 = 12.5. A null mask takes in all four cells, and with
    // no cell to average the result is 0.
    EXPECT_DOUBLE_EQ(MaskedRMS(m, &mask), std::sqrt(12.5));
    EXPECT_DOUBLE_EQ(MaskedRMS(m, nullptr), std::sqrt(30.0 / 4));
    const TBoolMatrix none{{false, false}, {false, false}};
    EXPECT_EQ(MaskedRMS(m, &none), 0.0);
    EXPECT_EQ(MaskedRMS({}, nullptr), 0.0);
    ApplyMask(m, mask);
    EXPECT_EQ(m, (TDoubleMatrix{{3, 4}, {0, 0}}));
}

TEST(Masks, MaskAboveCountsCellsAlreadyFalse) {
    const TDoubleMatrix m{{1, 5, 9}, {7, 2, 8}};
    TBoolMatrix mask{{true, false, false}, {true, true, true}};
    // A cell equal to the limit counts. Cells are not set back to true: 5 lies below 7, yet its
    // false stays.
    EXPECT_EQ(MaskAbove(m, 7.0, mask), 3);  // 9 (already false), 7 and 8
    EXPECT_EQ(mask, (TBoolMatrix{{true, false, false}, {false, true, false}}));
}

TEST(Masks, FillMaskAndIntMatrix) {
    TBoolMatrix mask(2, TBoolVector(3, false));
    FillMask(mask, true);
    EXPECT_EQ(mask, TBoolMatrix(2, TBoolVector(3, true)));
    TIntMatrix m(3, TIntVector(2, 0));
    FillIntMatrix(m, -4);
    EXPECT_EQ(m, TIntMatrix(3, TIntVector(2, -4)));
}

TEST(MatrixOperations, ElementWise) {
    const TDoubleMatrix a{{1, -2, 3}, {0, 4, 6}};
    const TDoubleMatrix b{{1, 2, 0}, {2, 0, 3}};
    EXPECT_EQ(ZeroBelow(a, 1.0), (TDoubleMatrix{{1, 0, 3}, {0, 4, 6}}));
    EXPECT_EQ(SubtractMatrix(a, b), (TDoubleMatrix{{0, -4, 3}, {-2, 4, 3}}));
    EXPECT_EQ(ZeroMatrixLike(a), (TDoubleMatrix{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_TRUE(ZeroMatrixLike({}).empty());
    EXPECT_EQ(DivideMatrixByScalar(a, 2.0), (TDoubleMatrix{{0.5, -1, 1.5}, {0, 2, 3}}));
    EXPECT_EQ(DivideMatrixByScalar(a, 0.0), ZeroMatrixLike(a));
    // Dividing by a zero element yields 0 instead of infinity, here for 3 / 0 and 4 / 0.
    EXPECT_EQ(DivideMatrices(a, b), (TDoubleMatrix{{1, -1, 0}, {0, 0, 2}}));
    const TDoubleMatrix s = ArcSinhMatrix({{0.0, 1.0, -1.0}});
    EXPECT_EQ(s[0][0], 0.0);
    EXPECT_NEAR(s[0][1], std::log(1.0 + std::sqrt(2.0)), 1e-15);
    EXPECT_NEAR(s[0][2], -s[0][1], 1e-15);
    // b must cover a.
    EXPECT_THROW(SubtractMatrix(a, {{1, 2, 3}}), Exception);
    EXPECT_THROW(DivideMatrices(a, {{1, 2}, {3, 4}}), Exception);
}

TEST(FlattenBackground, ExactPlaneFlattensToItsMaximum) {
    TDoubleMatrix plane(5, TDoubleVector(6));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) plane[y][x] = 10.0 + 2.0 * x + 3.0 * y;
    TDoubleMatrix surface, flattened;
    // The plane peaks at x = 5, y = 4 with 10 + 10 + 12 = 32. An order-1 fit reproduces it, so
    // removing the slope and keeping the maximum leaves 32 everywhere.
    const TDoubleMatrix returned = FlattenBackground(surface, plane, flattened, 1);
    EXPECT_EQ(returned, surface);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_NEAR(surface[y][x], plane[y][x], 1e-9);
            EXPECT_NEAR(flattened[y][x], 32.0, 1e-9);  // the plane's maximum
        }
}

TEST(FlattenBackground, AFailedFitLeavesFlattenedZero) {
    const TDoubleMatrix m{{1, 2}, {3, 4}};
    TDoubleMatrix surface, flattened;
    // The failure raises nothing; both outputs, empty before the call, take the shape of m and are
    // filled with zeros.
    FlattenBackground(surface, m, flattened, 1000);  // no such order
    EXPECT_EQ(flattened, ZeroMatrixLike(m));
    EXPECT_EQ(surface, ZeroMatrixLike(m));
}

}  // namespace
}  // namespace zentrel
