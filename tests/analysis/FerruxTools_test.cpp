/*
 * Checks the averaging of byte matrices over square blocks and the making of an 8-bit square
 * bitmap from images of other sizes and formats. The expected shrunken matrices are worked out by
 * hand. The bitmaps are read back through BitmapToByteMatrix, so a single wrong pixel makes the
 * compared matrices unequal.
 */
#include "analysis/FerruxTools.h"
#include "core/graphics/mycommon.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(ShrinkByteMatrix, DropsPartialBlocksAndAveragesWholeOnes) {
    TByteMatrix b(5, TByteVector(5, 0));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) b[i][j] = static_cast<uint8_t>(10 * i + j);
    // Block means: (0+1+10+11)/4 = 5, (2+3+12+13)/4 = 7, (20+21+30+31)/4 = 25, ...
    EXPECT_EQ(ShrinkByteMatrix(b, 2), (TByteMatrix{{5, 7}, {25, 27}}));
    EXPECT_EQ(ShrinkByteMatrix(b, 1), b);
    EXPECT_TRUE(ShrinkByteMatrix({}, 3).empty());
    EXPECT_EQ(ShrinkByteMatrix({{1, 2}, {3, 5}}, 2), (TByteMatrix{{2}}));  // 11 div 4
}

// A short row of a ragged matrix used to be read past its end.
TEST(ShrinkByteMatrix, RegressionMissingElementsOfARaggedMatrixCountAsZero) {
    const TByteMatrix ragged = {{1, 2, 3, 4}, {5, 6}, {8, 8, 8, 8, 9}, {}};
    // (1 + 2 + 5 + 6) / 4, (3 + 4) / 4; (8 + 8) / 4, (8 + 8) / 4.
    EXPECT_EQ(ShrinkByteMatrix(ragged, 2), (TByteMatrix{{3, 1}, {4, 4}}));
}

TEST(SquareBitmap8, SquareInputIsKeptWithItsGreys) {
    TByteMatrix m(512, TByteVector(512));
    // i ^ j reaches 511, and the cast keeps its low byte, so each row holds all 256 greys twice.
    for (int i = 0; i < 512; ++i)
        for (int j = 0; j < 512; ++j) m[i][j] = static_cast<uint8_t>(i ^ j);
    QImage bmp = ByteMatrixAsBitmap(m);
    const QImage result = SquareBitmap8(bmp, 512);
    // An input that already has the wanted side stays with the caller; only the stretched case
    // below leaves it null.
    EXPECT_FALSE(bmp.isNull());
    EXPECT_EQ(result.format(), QImage::Format_Indexed8);
    EXPECT_EQ(BitmapToByteMatrix(result), m);
}

TEST(SquareBitmap8, OtherSizesAreStretchedAndTheInputReleased) {
    // One uniform grey stays 77 however the stretching interpolates, so the result can be compared
    // exactly.
    QImage bmp = ByteMatrixAsBitmap(TByteMatrix(200, TByteVector(300, 77)));
    const QImage result = SquareBitmap8(bmp, 512);
    EXPECT_TRUE(bmp.isNull());
    ASSERT_EQ(result.width(), 512);
    ASSERT_EQ(result.height(), 512);
    EXPECT_EQ(result.format(), QImage::Format_Indexed8);
    EXPECT_EQ(BitmapToByteMatrix(result), TByteMatrix(512, TByteVector(512, 77)));
}

TEST(SquareBitmap8, ColourPixelsBecomeTheMeanOfTheirChannels) {
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(qRgb(10, 20, 31));
    const QImage result = SquareBitmap8(bmp, 4);
    // (10 + 20 + 31) / 3 = 20.33 gives 20; a weighted grey such as qGray would give 18.
    EXPECT_EQ(BitmapToByteMatrix(result), TByteMatrix(4, TByteVector(4, 20)));
}

}  // namespace
}  // namespace zentrel
