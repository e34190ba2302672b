/*
 * Checks the helpers that prepare pictures as 8-bit grey data: block shrinking, squaring,
 * conversion to a grey palette, gradient, range blanking and JPEG export. Most tests build an
 * image from a byte matrix, run one helper and read the result back as a matrix, so they also rely
 * on ByteMatrixAsBitmap and BitmapToByteMatrix being exact inverses. Wrong formats, ragged
 * gradient input and unwritable files are expected to raise Exception.
 */
#include "imaging/images/FerruxTools.h"
#include "core/graphics/mycommon.h"

#include "platform/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(ShrinkByteMatrix, DropsPartialBlocksAndAveragesWholeOnes) {
    // With blocks of 2, the fifth row and column form no whole block and are left out, so 5 x 5
    // shrinks to 2 x 2.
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
    // The divisor stays 4 even where elements are missing, so (3 + 4) / 4 gives 1 and not the mean
    // of the two values present.
    const TByteMatrix ragged = {{1, 2, 3, 4}, {5, 6}, {8, 8, 8, 8, 9}, {}};
    // (1 + 2 + 5 + 6) / 4, (3 + 4) / 4; (8 + 8) / 4, (8 + 8) / 4.
    EXPECT_EQ(ShrinkByteMatrix(ragged, 2), (TByteMatrix{{3, 1}, {4, 4}}));
}

TEST(SquareBitmap8, SquareInputIsKeptWithItsGreys) {
    TByteMatrix m(512, TByteVector(512));
    for (int i = 0; i < 512; ++i)
        for (int j = 0; j < 512; ++j) m[i][j] = static_cast<uint8_t>(i ^ j);
    QImage bmp = ByteMatrixAsBitmap(m);
    const QImage result = SquareBitmap8(bmp, 512);
    // When the size already fits, the caller's image is left intact; it is released only when
    // stretching is needed.
    EXPECT_FALSE(bmp.isNull());
    EXPECT_EQ(result.format(), QImage::Format_Indexed8);
    EXPECT_EQ(BitmapToByteMatrix(result), m);
}

TEST(SquareBitmap8, OtherSizesAreStretchedAndTheInputReleased) {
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
    // The plain mean is (10 + 20 + 31) / 3 = 20, rounded down. Qt's weighted qGray would give 18
    // for this colour.
    EXPECT_EQ(BitmapToByteMatrix(result), TByteMatrix(4, TByteVector(4, 20)));
}

TEST(Grey8, EightBitPicturesKeepTheirBytesUnderTheGreyTable) {
    QImage tinted = CreateTintedGreyBitmap(MakeColor(255, 0, 0), 5, 3);
    // On an indexed image setPixel stores a palette index, not a colour, so these are the raw
    // bytes that Grey8 must preserve.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) tinted.setPixel(x, y, uint(y * 40 + x));
    QImage grey(5, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) grey.scanLine(y)[x] = uint8_t(250 - y * 40 - x);
    for (const QImage& picture : {tinted, grey}) {
        const QImage result = Grey8(picture);
        EXPECT_EQ(result.format(), QImage::Format_Indexed8);
        EXPECT_EQ(result.colorTable(), CreateTintedGreyBitmap(MakeColor(255, 255, 255), 1, 1).colorTable());
        EXPECT_EQ(BitmapToByteMatrix(result), BitmapToByteMatrix(picture));
    }
}

TEST(GradientMagnitude, BordersAreZeroAndStepsShowBesideThem) {
    // A 2 x 2 matrix consists of border pixels only, so the whole result is 0.
    EXPECT_EQ(GradientMagnitude({{9, 200}, {0, 50}}), (TByteMatrix{{0, 0}, {0, 0}}));
    TByteMatrix step(4, TByteVector{0, 0, 0, 200, 200, 200});
    const TByteMatrix edges = GradientMagnitude(step);
    // Columns 2 and 3 both have 0 on their left and 200 on their right, so the step shows two
    // pixels wide. Columns 1 and 4 have equal neighbours and give 0.
    EXPECT_EQ(edges[1], (TByteVector{0, 0, 200, 200, 0, 0}));
    EXPECT_EQ(edges[0], TByteVector(6, 0));
    // A diagonal difference of 255 alone weighs 180.31, rounded 180.
    EXPECT_EQ(GradientMagnitude({{255, 0, 0}, {0, 0, 0}, {0, 0, 0}})[1][1], 180);
    EXPECT_TRUE(GradientMagnitude({}).empty());
    EXPECT_THROW(GradientMagnitude({{1, 2, 3}, {1, 2}, {1, 2, 3}}), Exception);
}

TEST(ZeroOutsideRange, BlanksPixelsOutsideTheWindowInPlace) {
    QImage bmp = ByteMatrixAsBitmap({{10, 20, 30}, {40, 50, 60}});
    // Both limits belong to the window: 20 and 50 survive, 10 and 60 become 0.
    ZeroOutsideRange(bmp, 20, 50);
    EXPECT_EQ(BitmapToByteMatrix(bmp), (TByteMatrix{{0, 20, 30}, {40, 50, 0}}));
    QImage colour(2, 2, QImage::Format_RGB32);
    EXPECT_THROW(ZeroOutsideRange(colour, 0, 1), Exception);
}

TEST(SaveBitmapAsJpeg, WritesAJpegFileAndIgnoresNullBitmaps) {
    QTemporaryDir dir;
    const QString file = dir.filePath("plate.jpg");
    // A null bitmap is skipped quietly and creates no file, whereas a folder that does not exist
    // raises.
    SaveBitmapAsJpeg(QImage(), file);
    EXPECT_FALSE(QFile::exists(file));
    SaveBitmapAsJpeg(ByteMatrixAsBitmap(TByteMatrix(8, TByteVector(8, 128))), file);
    QImage back(file, "JPG");
    ASSERT_FALSE(back.isNull());
    // JPEG is lossy, so only the size is compared.
    EXPECT_EQ(back.size(), QSize(8, 8));
    EXPECT_THROW(SaveBitmapAsJpeg(ByteMatrixAsBitmap({{1}}), dir.filePath("missing/plate.jpg")), Exception);
}

}  // namespace
}  // namespace zentrel
