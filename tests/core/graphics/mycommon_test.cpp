/*
 * Checks the conversions between matrices, camera buffers and images in 8, 24 and 32 bits.
 * Expected pixels are worked out by hand and read straight from the scan lines or through the
 * conversions back to matrices, so a change of byte order or rounding shows at once. Several tests
 * also fix what happens to an image the conversion does not support: it is left alone, replaced or
 * read as zeros, depending on the function. Halves round to the even number throughout.
 */
#include "core/graphics/RampColor.h"
#include "core/graphics/mycommon.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentrel {
namespace {

// The mask drops the top byte, which holds no colour in a 32-bit RGB image.
uint32_t Rgb32At(const QImage& img, int x, int y) {
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x] & 0xFFFFFF;
}

// Returns the bytes in memory order: blue, green, red.
std::array<uint8_t, 3> Bgr24At(const QImage& img, int x, int y) {
    const uchar* p = img.constScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// Two rows of three, so swapped width and height would show, with both ends of the byte range.
const TByteMatrix Sample = {{0, 10, 255}, {31, 128, 7}};

TEST(mycommon, PseudoColorTable) {
    const auto& table = PseudoColorTable();
    // Entry 0 is black and not the dark blue at which the ramp starts, so empty pixels stay dark.
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], RampColor(1, 0, 255, false));
    EXPECT_EQ(table[255], RampEntry(1147));
    EXPECT_EQ(table[128], RampEntry(576));  // 128 * 1147 / 255 = 575.7
}

TEST(mycommon, TintedGreyTable) {
    const QImage grey = CreateTintedGreyBitmap(MakeColor(255, 255, 255), 2, 2);
    ASSERT_EQ(grey.format(), QImage::Format_Indexed8);
    ASSERT_EQ(grey.colorCount(), 256);
    // 65793 is 0x010101, so the product repeats the grey value in all three channels.
    for (int i : {0, 1, 128, 255}) EXPECT_EQ(grey.color(i) & 0xFFFFFF, uint32_t(i) * 65793u);
    const QImage red = CreateTintedGreyBitmap(MakeColor(200, 0, 10), 1, 1);
    EXPECT_EQ(red.color(255) & 0xFFFFFF, 0xC8000Au);
    // Each channel is scaled by index / 255: 200 * 128 / 255 = 100.39 gives 0x64 and 10 * 128 /
    // 255 = 5.02 gives 5.
    EXPECT_EQ(red.color(128) & 0xFFFFFF, 0x640005u);  // 100.39 and 5.02
    EXPECT_EQ(red.color(0) & 0xFFFFFF, 0u);
}

// Byte matrices into each image format and back.
TEST(mycommon, ByteMatrixRoundTripThroughEachFormat) {
    struct Case { const char* name; QImage start; int bits; };
    // The last number is the depth after the call. The 8, 24 and 32-bit formats are kept, while a
    // null or 16-bit image is replaced by a 32-bit one. The size always comes from the matrix.
    const Case cases[] = {
        {"8-bit", CreateTintedGreyBitmap(MakeColor(255, 255, 255), 1, 1), 8},
        {"24-bit", QImage(1, 1, QImage::Format_BGR888), 24},
        {"32-bit", QImage(1, 1, QImage::Format_RGB32), 32},
        {"no image", QImage(), 32},
        {"16-bit", QImage(1, 1, QImage::Format_RGB16), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bmp = c.start;
        ByteMatrixToBitmap(Sample, bmp);
        ASSERT_EQ(bmp.size(), QSize(3, 2));
        EXPECT_EQ(PixelBits(bmp), c.bits);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const uint8_t g = Sample[y][x];
                if (c.bits == 8) {
                    EXPECT_EQ(bmp.pixelIndex(x, y), g);
                } else if (c.bits == 24) {
                    EXPECT_EQ(Bgr24At(bmp, x, y), (std::array<uint8_t, 3>{g, g, g}));
                } else {
                    EXPECT_EQ(Rgb32At(bmp, x, y), g * 65793u);
                }
                EXPECT_EQ(BitmapToDoubleMatrix(bmp)[y][x], g);
            }
        // BitmapToByteMatrix does not read 32-bit images, so those have no way back to bytes here.
        if (c.bits != 32) {
            EXPECT_EQ(BitmapToByteMatrix(bmp), Sample);
        }
    }
}

TEST(mycommon, EmptyMatrixLeavesTheImageUntouched) {
    QImage bmp(4, 5, QImage::Format_BGR888);
    // An empty matrix has no size to give the image, so neither its size nor its format changes.
    ByteMatrixToBitmap({}, bmp);
    IntMatrixToBitmap({}, bmp);
    DoubleMatrixToBitmap({}, bmp);
    EXPECT_EQ(bmp.size(), QSize(4, 5));
    EXPECT_EQ(bmp.format(), QImage::Format_BGR888);
    EXPECT_TRUE(ByteMatrixAsBitmap({}).isNull());
}

TEST(mycommon, BitmapToMatricesOfColourImages) {
    QImage bgr(1, 1, QImage::Format_BGR888);
    uchar* p = bgr.scanLine(0);
    p[0] = 10, p[1] = 20, p[2] = 31;
    EXPECT_EQ(BitmapToByteMatrix(bgr), (TByteMatrix{{20}}));  // 20.33 rounded
    EXPECT_DOUBLE_EQ(BitmapToDoubleMatrix(bgr)[0][0], 61 / 3.0);
    p[2] = 32;
    // The plain mean is (10 + 20 + 32) / 3 = 20.67. Qt's qGray would give (32 * 11 + 20 * 16 + 10
    // * 5) / 32 = 22.
    EXPECT_EQ(BitmapToByteMatrix(bgr), (TByteMatrix{{21}}));  // 20.67, not Qt's weighted grey

    QImage rgb32(1, 1, QImage::Format_RGB32);
    rgb32.setPixel(0, 0, qRgb(31, 20, 10));
    EXPECT_DOUBLE_EQ(BitmapToDoubleMatrix(rgb32)[0][0], 61 / 3.0);
    EXPECT_EQ(BitmapToByteMatrix(rgb32), (TByteMatrix{{0}}));  // only 8 and 24-bit images
    // An unsupported format gives zeros in the size of the image, whatever its pixels hold.
    EXPECT_EQ(BitmapToDoubleMatrix(QImage(2, 1, QImage::Format_RGB16)), (TDoubleMatrix{{0, 0}}));
}

// Converting into a matrix that held another image gives what a fresh
// conversion gives, whether the new image is larger, smaller or of another
// kind, so no row or value of the old one shows through.
TEST(mycommon, BitmapToDoubleMatrixIntoAKeptMatrix) {
    auto grey = [](int w, int h, int seed) {
        QImage image(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.scanLine(y)[x] = static_cast<uchar>((x * 7 + y * 13 + seed) % 256);
        return image;
    };
    QImage bgr = grey(5, 3, 1).convertToFormat(QImage::Format_BGR888);
    // Byte 4 is the green of the second pixel. It makes one pixel coloured, so the mean of three
    // channels is tested and not just a copied grey.
    bgr.scanLine(1)[4] = 200;
    // The order makes the kept matrix shrink, widen, lose and gain rows, pass through an
    // unsupported format and end with a null image.
    const std::vector<QImage> images = {grey(7, 6, 0), grey(3, 4, 9), grey(9, 2, 5), bgr,
                                        QImage(4, 4, QImage::Format_RGB16), grey(6, 8, 3), QImage()};
    // Starts with rows of unequal length, one of them empty, so the first call has to correct
    // every row.
    TDoubleMatrix kept = {{1.5, 2.5}, {}, {3.5}};
    for (size_t k = 0; k < images.size(); ++k) {
        SCOPED_TRACE(k);
        BitmapToDoubleMatrix(images[k], kept);
        EXPECT_EQ(kept, BitmapToDoubleMatrix(images[k]));
    }
}

TEST(mycommon, LutColoursOnly24BitImages) {
    QImage bmp(1, 1, QImage::Format_BGR888);
    ByteMatrixToBitmapLut(Sample, bmp, PseudoColorTable());
    const TColor c = PseudoColorTable()[10];
    EXPECT_EQ(Bgr24At(bmp, 1, 0), (std::array<uint8_t, 3>{BlueOf(c), GreenOf(c), RedOf(c)}));
    QImage grey(1, 1, QImage::Format_RGB32);
    ByteMatrixToBitmapLut(Sample, grey, PseudoColorTable());
    // A 32-bit image ignores the table and gets the plain grey 10.
    EXPECT_EQ(Rgb32At(grey, 1, 0), 10 * 65793u);
}

TEST(mycommon, PseudoColorCopy) {
    const QImage grey = ByteMatrixAsBitmap({{0, 255}});
    const QImage colour = PseudoColorCopy(grey);
    ASSERT_EQ(colour.format(), QImage::Format_BGR888);
    EXPECT_EQ(Bgr24At(colour, 0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(Bgr24At(colour, 1, 0), (std::array<uint8_t, 3>{0, 0, 255}));  // the ramp's red end
}

TEST(mycommon, WordBufferToBitmap) {
    QImage bmp(3, 1, QImage::Format_RGB32);
    // The largest word becomes 255 and the others follow in proportion: 500 * 255 / 1000 = 127.5.
    const std::vector<uint16_t> grey = {1000, 500, 0};
    WordBufferToBitmap(bmp, grey, true);
    EXPECT_EQ(Rgb32At(bmp, 0, 0), 255 * 65793u);
    EXPECT_EQ(Rgb32At(bmp, 1, 0), 128 * 65793u);  // 127.5 rounds to the even 128
    EXPECT_EQ(Rgb32At(bmp, 2, 0), 0u);

    // With a largest value of 0 the result is black and there is no division by it.
    const std::vector<uint16_t> zeros(3, 0);
    WordBufferToBitmap(bmp, zeros, true);
    EXPECT_EQ(Rgb32At(bmp, 0, 0), 0u);

    // With false, three words make one pixel, in the order red, green, blue. One maximum, here
    // 200, serves all channels, so the colour balance is kept: 100 * 255 / 200 = 127.5.
    const std::vector<uint16_t> rgb = {100, 50, 0, 0, 0, 200, 25, 25, 25};
    WordBufferToBitmap(bmp, rgb, false);
    EXPECT_EQ(Rgb32At(bmp, 0, 0), 0x804000u);  // 127.5 -> 128, 63.75 -> 64
    EXPECT_EQ(Rgb32At(bmp, 1, 0), 0x0000FFu);
    EXPECT_EQ(Rgb32At(bmp, 2, 0), 0x202020u);  // 31.875

    QImage bgr(3, 1, QImage::Format_BGR888);
    bgr.fill(Qt::white);
    WordBufferToBitmap(bgr, grey, true);  // only 32-bit images
    EXPECT_EQ(Bgr24At(bgr, 2, 0), (std::array<uint8_t, 3>{255, 255, 255}));
    // Two words cannot fill three pixels, so the picture of the earlier call stays.
    WordBufferToBitmap(bmp, std::vector<uint16_t>(2), true);  // too short: nothing
    EXPECT_EQ(Rgb32At(bmp, 0, 0), 0x804000u);
}

TEST(mycommon, ByteBufferToBitmapWithGamma) {
    const std::vector<uint8_t> bytes = {0, 128, 255};
    QImage bmp(3, 1, QImage::Format_RGB32);
    ByteBufferToBitmap(bmp, bytes, 1.0);
    EXPECT_EQ(Rgb32At(bmp, 1, 0), 128 * 65793u);
    ByteBufferToBitmap(bmp, bytes, 2.0);
    // Gamma 2 squares the share of full scale: 255 * (128 / 255)^2 = 64.25. The ends 0 and 255
    // stay where they are.
    EXPECT_EQ(Rgb32At(bmp, 1, 0), 64 * 65793u);
    EXPECT_EQ(Rgb32At(bmp, 2, 0), 255 * 65793u);
    QImage grey = CreateTintedGreyBitmap(MakeColor(255, 255, 255), 3, 1);
    ByteBufferToBitmap(grey, bytes, 2.0);
    EXPECT_EQ(grey.pixelIndex(1, 0), 64);
    QImage none;
    // A null image is accepted and stays null.
    ByteBufferToBitmap(none, bytes, 2.0);
    EXPECT_TRUE(none.isNull());
    // Without gamma a grey image takes the bytes row by row; its scan lines
    // are longer than a row of 3 (padded to 4 bytes).
    const std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6};
    QImage twoRows = CreateTintedGreyBitmap(MakeColor(255, 255, 255), 3, 2);
    ByteBufferToBitmap(twoRows, rows, 1.0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(twoRows.pixelIndex(x, y), rows[size_t(3 * y + x)]) << x << " " << y;
}

TEST(mycommon, BufferAsGreyBitmap) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    const QImage bmp = BufferAsGreyBitmap(bytes, 3, 2);
    EXPECT_EQ(BitmapToByteMatrix(bmp), (TByteMatrix{{1, 2, 3}, {4, 5, 6}}));
    // A width of 0 gives a null image although there are bytes.
    EXPECT_TRUE(BufferAsGreyBitmap(bytes, 0, 11).isNull());
    // A buffer shorter than the image leaves the image blank.
    EXPECT_EQ(BitmapToByteMatrix(BufferAsGreyBitmap(bytes, 4, 2)), TByteMatrix(2, TByteVector(4, 255)));
}

// Values outside the 32-bit range used to wrap round (3e9 gave 0xB2D05E00).
TEST(mycommon, RegressionDoubleMatrixToRawBitmapClampsTo32Bits) {
    QImage raw;
    DoubleMatrixToRawBitmap({{3e9, -3e9, std::nan(""), 1e300}}, raw);
    ASSERT_EQ(raw.width(), 4);
    // Reads whole 32-bit values, because Rgb32At would mask off the top byte where the clamping
    // shows. Not-a-number becomes 0.
    const auto* line = reinterpret_cast<const uint32_t*>(raw.constScanLine(0));
    EXPECT_EQ(line[0], 0x7FFFFFFFu);
    EXPECT_EQ(line[1], 0x80000000u);
    EXPECT_EQ(line[2], 0u);
    EXPECT_EQ(line[3], 0x7FFFFFFFu);
}

TEST(mycommon, IntAndDoubleMatrices) {
    const QImage raw = IntMatrixAsBitmap({{0x123456, 0x00FF00}});
    ASSERT_EQ(raw.format(), QImage::Format_RGB32);
    // The integer is the pixel value itself, without scaling.
    EXPECT_EQ(Rgb32At(raw, 0, 0), 0x123456u);
    QImage fromDouble;
    DoubleMatrixToRawBitmap({{2.5, 3.5}}, fromDouble);
    EXPECT_EQ(Rgb32At(fromDouble, 0, 0), 2u);
    EXPECT_EQ(Rgb32At(fromDouble, 1, 0), 4u);

    // The smallest and largest values are stretched to 0 and 255, so 0 becomes (0 + 1) * 255 / 4 =
    // 63.75 and 1 becomes 127.5.
    const QImage scaled = DoubleMatrixAsBitmap({{-1, 0}, {1, 3}});
    ASSERT_EQ(scaled.format(), QImage::Format_Indexed8);
    EXPECT_EQ(BitmapToByteMatrix(scaled), (TByteMatrix{{0, 64}, {128, 255}}));  // 63.75, 127.5
}

}  // namespace
}  // namespace zentrel
