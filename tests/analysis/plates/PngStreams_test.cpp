// PNG file images inside streams: the chunk walker finds where the image
// ends, the decoder takes what the walker found, and damaged images are
// refused before anything is decoded or allocated.

#include "analysis/plates/PngStreams.h"
#include "imaging/images/PngImage.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

QByteArray QtPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 4 x 3 pixels, the grey of (x, y) 10 * x + 60 * y.
QImage GreyRamp(QImage::Format format) {
    QImage image(4, 3, format);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // The twelve greys all differ, from 0 to 150, so a swapped or shifted pixel is
            // noticed. Equal channels give the same value whether a format stores grey or colour.
            const int g = 10 * x + 60 * y;
            image.setPixelColor(x, y, QColor(g, g, g));
        }
    return image;
}

// The ramp as the sample images give it to the writer: 8-bit, grey palette.
QImage GreyPaletteRamp() {
    // Entry i is grey i, so after the conversion the stored index is the grey itself.
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i) greys.append(qRgb(i, i, i));
    return GreyRamp(QImage::Format_Grayscale8).convertToFormat(QImage::Format_Indexed8, greys);
}

int GreyAt(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

TEST(PngStreams, TheWalkerEndsAfterIendAndLeavesTheNextBytes) {
    const QByteArray png = TPngImage(GreyPaletteRamp()).Encode();
    TMemoryStream st(png + "NEXT");
    // Reading and skipping have to stop at the same place, right after the IEND chunk, so that
    // what follows in the stream can be read next.
    EXPECT_EQ(ReadPngFileBytes(st), png);
    EXPECT_EQ(st.Position(), png.size());
    st.SetPosition(0);
    SkipPngFileImage(st);
    EXPECT_EQ(st.Position(), png.size());
}

TEST(PngStreams, DecodesGreyPaletteColourAlphaAnd16BitImages) {
    const struct {
        const char* what;
        QByteArray png;
        QImage::Format decoded;
    } cases[] = {
        {"grey palette (our writer)", TPngImage(GreyPaletteRamp()).Encode(),
         QImage::Format_Indexed8},
        {"8-bit grey", QtPng(GreyRamp(QImage::Format_Grayscale8)), QImage::Format_Indexed8},
        {"16-bit grey", QtPng(GreyRamp(QImage::Format_Grayscale16)), QImage::Format_Indexed8},
        {"24-bit colour", QtPng(GreyRamp(QImage::Format_RGB888)), QImage::Format_RGB888},
        {"colour with alpha", QtPng(GreyRamp(QImage::Format_ARGB32)), QImage::Format_RGB888},
    };
    // Grey images of 8 and 16 bits come out as 8-bit indexed, colour as 24-bit with the alpha
    // dropped, and the grey values do not change on the way.
    for (const auto& c : cases) {
        const QImage image = DecodePng(c.png);
        EXPECT_EQ(image.format(), c.decoded) << c.what;
        ASSERT_EQ(image.size(), QSize(4, 3)) << c.what;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(GreyAt(image, x, y), 10 * x + 60 * y) << c.what;
    }
}

TEST(PngStreams, OneBitImagesAreWidenedToBytes) {
    // Nine pixels need two bytes a row, so x = 8 is the first bit of the second byte and x = 7 the
    // last bit of the first. A mistake in bit order would move the white pixel.
    QImage mono(9, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(8, 1, 1);
    const QImage image = DecodePng(QtPng(mono));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(GreyAt(image, 8, 1), 255);
    EXPECT_EQ(GreyAt(image, 7, 1), 0);
}

QByteArray Chunk(const char* type, const QByteArray& data) {
    QByteArray chunk;
    // PNG stores the length with the highest byte first and counts the data only, not type or CRC:
    // 20 bytes of data give 00 00 00 14.
    const uint32_t n = uint32_t(data.size());
    chunk += char(n >> 24);
    chunk += char(n >> 16);
    chunk += char(n >> 8);
    chunk += char(n);
    chunk += type;
    chunk += data;
    chunk += QByteArray(4, '\0');  // CRC, not checked by the walker
    return chunk;
}

TEST(PngStreams, RegressionDamagedImagesRaiseTheReadError) {
    const QByteArray png = TPngImage(GreyPaletteRamp()).Encode();
    const QByteArray signature = png.left(8);
    // Bit depth 8 and four zero bytes complete the 13 bytes of an IHDR. The pixels would take 3.6
    // billion bytes, while the 20 data bytes used below could expand to some 20 thousand at most,
    // so the sizes alone rule the image out.
    QByteArray hugeHeader = QByteArray::fromHex("0000ea600000ea60" "0800000000");  // 60000 x 60000 grey
    QByteArray corrupt = png;
    // Four bytes of type and two of data are passed over. The chunk lengths stay right, so the
    // walker still finds IEND and the decoder has to notice the damage.
    corrupt[corrupt.indexOf("IDAT") + 6] = char(corrupt[corrupt.indexOf("IDAT") + 6] ^ 0x55);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no signature", "GIF89a" + png.mid(6)},
        {"cut before IEND", png.left(png.size() - 5)},
        {"chunk longer than the stream", signature + QByteArray::fromHex("7ffffff0") + "IDAT"},
        {"chunk length above 2^31 - 1", signature + QByteArray::fromHex("ffffffff") + "IDAT"},
        {"no IEND", signature + Chunk("IHDR", hugeHeader)},
        {"pixels that a few bytes cannot hold",
         signature + Chunk("IHDR", hugeHeader) + Chunk("IDAT", QByteArray(20, 'x')) + Chunk("IEND", {})},
        {"damaged image data", corrupt},
        {"no header", signature + Chunk("IEND", {})},
    };
    for (const auto& c : cases) {
        TMemoryStream st(c.bytes);
        // Walker and decoder have to fail with the same exception, so callers need to handle one
        // type only.
        EXPECT_THROW(ReadPngImage(st), EReadError) << c.what;
    }
}

}  // namespace
}  // namespace zentrel
