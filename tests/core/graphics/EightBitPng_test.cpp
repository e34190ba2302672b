/*
 * Compares the 8-bit PNG writer with Qt's own writer. Each picture is written by both, and both
 * files are read back through Qt, so the comparison covers the decoded image and the sequence of
 * chunks but not the compressed bytes. The helpers build repeatable test pictures and walk the
 * chunks of a file. A second test holds the images for which EightBitPng returns no bytes, which
 * leaves them to Qt's writer.
 */
#include "core/graphics/EightBitPng.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <random>

using namespace zentrel;

namespace {

// The reference file. A failed write is reported here, and the caller then goes on with whatever
// bytes there are.
QByteArray QtPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(50);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// The kinds of chunk in order, a run of one kind (Qt splits the image data)
// counted once.
QList<QByteArray> ChunkTypes(const QByteArray& png) {
    QList<QByteArray> types;
    // Chunks start after the 8-byte signature. Each takes 4 bytes of length, 4 of type, the data
    // and 4 of checksum, hence 12 + size. The header chunk has 13 bytes of data, so the second
    // chunk starts at 8 + 25 = 33. The condition keeps the 8 bytes read below inside the array.
    for (qsizetype p = 8; p + 12 <= png.size();) {
        const auto* b = reinterpret_cast<const uchar*>(png.constData() + p);
        // The length is stored with its highest byte first. The bytes are read unsigned, since a
        // signed char above 127 would spoil the sum.
        const qsizetype size = (qsizetype(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
        if (types.isEmpty() || types.back() != png.mid(p + 4, 4)) types.append(png.mid(p + 4, 4));
        p += 12 + size;
    }
    return types;
}

QList<QRgb> Greys(bool reversed) {
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) table[i] = reversed ? qRgb(255 - i, 255 - i, 255 - i) : qRgb(i, i, i);
    return table;
}

// A slope with noise on it, which gives the compressor both pattern and disorder. The fixed seed
// makes the same picture on every run.
QImage Noise(int width, int height, QImage::Format format, unsigned seed) {
    QImage image(width, height, format);
    if (format == QImage::Format_Indexed8) image.setColorTable(Greys(false));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(0, 40);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.scanLine(y)[x] = uchar((x * 3 + y * 5) % 200 + noise(random));
    return image;
}

}  // namespace

// Each image read back equals Qt's PNG of it read back: format, pixels and
// resolution; the chunks are of the same kinds in the same order. So at the
// stored level, at the fastest and at the strongest: the level changes the
// bytes, never the image.
TEST(EightBitPng, ReadsBackAsQtsPngOfTheImage) {
    QImage withResolution = Noise(33, 9, QImage::Format_Grayscale8, 4);
    withResolution.setDotsPerMeterX(2000);
    withResolution.setDotsPerMeterY(5000);
    QImage flat(64, 64, QImage::Format_Grayscale8);
    flat.fill(0);
    QImage reversed = Noise(40, 30, QImage::Format_Indexed8, 6);
    reversed.setColorTable(Greys(true));
    QImage colours(20, 10, QImage::Format_Indexed8);
    colours.setColorTable({qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(10, 20, 30)});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) colours.scanLine(y)[x] = uchar((x + y) % 3);
    // The sizes include single pixels and widths that are not multiples of 4, where a scan line in
    // memory is longer than its row of pixels.
    const struct {
        const char* what;
        QImage image;
    } cases[] = {{"grey 512 x 512", Noise(512, 512, QImage::Format_Grayscale8, 1)},
                 {"grey 1 x 1", Noise(1, 1, QImage::Format_Grayscale8, 2)},
                 {"grey 1 x 70", Noise(1, 70, QImage::Format_Grayscale8, 3)},
                 {"grey with its resolution", withResolution},
                 {"indexed with the greys in order", Noise(97, 61, QImage::Format_Indexed8, 5)},
                 {"flat", flat},
                 {"indexed with the greys reversed", reversed},
                 {"indexed with three colours", colours},
                 {"a plate converted to indexed colours",
                  Noise(300, 200, QImage::Format_Grayscale8, 7).convertToFormat(QImage::Format_Indexed8)}};
    for (const auto& c : cases) {
        const QImage& image = c.image;
        const QByteArray theirs = QtPng(image);
        // The reference is Qt's file read back, not the source image, so anything Qt's reader
        // changes is the same on both sides.
        const QImage expected = QImage::fromData(theirs, "PNG");
        for (const int level : {StoredPngLevel, 1, 6, 12}) {
            const std::optional<QByteArray> ours = EightBitPng(image, level);
            // Must stop the test on failure, because the next line takes the value out of the
            // optional.
            ASSERT_TRUE(ours) << c.what << " at level " << level;
            const QImage back = QImage::fromData(*ours, "PNG");
            ASSERT_FALSE(back.isNull()) << c.what << " at level " << level;
            EXPECT_EQ(back.format(), expected.format()) << c.what << " at level " << level;
            EXPECT_EQ(back, expected) << c.what << " at level " << level;
            // Comparing two QImages does not cover the resolution, so it is checked separately.
            EXPECT_EQ(back.dotsPerMeterX(), expected.dotsPerMeterX()) << c.what << " at level " << level;
            EXPECT_EQ(back.dotsPerMeterY(), expected.dotsPerMeterY()) << c.what << " at level " << level;
            EXPECT_EQ(ChunkTypes(*ours), ChunkTypes(theirs)) << c.what << " at level " << level;
        }
    }
}

TEST(EightBitPng, LeavesImagesThatQtWritesOtherwiseToQt) {
    QImage transparent = Noise(8, 8, QImage::Format_Indexed8, 1);
    QList<QRgb> table = Greys(false);
    // One entry that is not opaque is enough to make the writer decline.
    table[3] = qRgba(3, 3, 3, 100);
    transparent.setColorTable(table);
    QImage indexOutside = Noise(8, 8, QImage::Format_Indexed8, 1);
    // The table keeps 50 entries, but the last pixel is at least 7 * 3 + 7 * 5 = 56, an index
    // without a colour.
    indexOutside.setColorTable(Greys(true).mid(0, 50));
    QImage text = Noise(8, 8, QImage::Format_Grayscale8, 1);
    text.setText(QStringLiteral("Comment"), QStringLiteral("kept by Qt"));
    const QImage others[] = {QImage(), Noise(8, 8, QImage::Format_Grayscale8, 1).convertToFormat(QImage::Format_RGB32),
                             transparent, indexOutside, text};
    // An empty optional is the answer for a null image, 32-bit pixels, transparency, an index
    // outside the table and attached text alike.
    for (const QImage& image : others) EXPECT_FALSE(EightBitPng(image, 6));
}
