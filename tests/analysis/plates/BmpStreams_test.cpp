// BMP file images inside streams: byte-exact writing, reading exactly the
// bytes the headers describe, and damaged headers refused.

#include "analysis/plates/BmpStreams.h"
#include "../FeatureTestSupport.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

using test::Hex;

// Builds the 1024 palette bytes that follow the two headers: four bytes per colour, blue, green
// and red all equal to the index and a zero fourth byte. With 14 and 40 header bytes the rows
// begin at 14 + 40 + 1024 = 1078.
QByteArray GreyPalette() {
    QByteArray palette;
    for (int i = 0; i < 256; ++i) palette += QByteArray(3, char(i)) + '\0';
    return palette;
}

// 3 x 2 pixels; the top row 1 2 3, the bottom row 4 5 6.
QImage GreyImage() {
    QImage image(3, 2, QImage::Format_Grayscale8);
    // Only the three pixels of each row are set. The scan line is four bytes long and its last
    // byte stays unset, while the expected file asks for zero padding there.
    for (int x = 0; x < 3; ++x) {
        image.scanLine(0)[x] = uchar(1 + x);
        image.scanLine(1)[x] = uchar(4 + x);
    }
    return image;
}

// The size field counts headers, palette and padded rows: 1078 + 2 * 4 = 1086, which is 0x043e and
// is stored low byte first as 3e 04.
TEST(BmpStreams, GreyImageIsWrittenAsAn8BitBmpWithTheGreyPalette) {
    TMemoryStream st;
    WriteBmpImage(st, GreyImage());
    const QByteArray expected = Hex(R"(
        42 4d  3e 04 00 00  00 00 00 00  36 04 00 00   # "BM", 1086 bytes, rows at 1078
        28 00 00 00  03 00 00 00  02 00 00 00          # info header 40, 3 x 2
        01 00  08 00  00 00 00 00  08 00 00 00         # 1 plane, 8 bits, no compression, 8 row bytes
        00 00 00 00  00 00 00 00  00 01 00 00  00 00 00 00  # 256 colours
    )") + GreyPalette() + Hex(R"(
        04 05 06 00   # the bottom row first, padded to 4 bytes
        01 02 03 00
    )");
    EXPECT_EQ(st.Bytes().toHex(' '), expected.toHex(' '));
}

// Three pixels take nine bytes, padded to 12, so the two rows hold 24 bytes and the file 54 + 24 =
// 78. No palette lies between the headers and the rows.
TEST(BmpStreams, ColourImageIsWrittenAsA24BitBmpBottomRowFirst) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(0x10, 0x20, 0x30));
    // One odd pixel at the top left shows both the row order and the byte order: it must begin the
    // last stored row, as cc bb aa.
    image.setPixel(0, 0, qRgb(0xAA, 0xBB, 0xCC));
    TMemoryStream st;
    WriteBmpImage(st, image);
    const QByteArray expected = Hex(R"(
        42 4d  4e 00 00 00  00 00 00 00  36 00 00 00   # 78 bytes, rows at 54
        28 00 00 00  03 00 00 00  02 00 00 00
        01 00  18 00  00 00 00 00  18 00 00 00         # 24 bits, 24 row bytes
        00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00
        30 20 10  30 20 10  30 20 10  00 00 00         # bottom row: blue, green, red
        cc bb aa  30 20 10  30 20 10  00 00 00
    )");
    EXPECT_EQ(st.Bytes().toHex(' '), expected.toHex(' '));
}

TEST(BmpStreams, ReadingTakesExactlyTheImageAndLeavesTheRestOfTheStream) {
    TMemoryStream st;
    WriteBmpImage(st, GreyImage());
    const int64_t end = st.Position();
    // Bytes behind the image make an over-long read visible: the position would then pass the end
    // noted before them.
    st.WriteBuffer("next", 4);
    st.SetPosition(0);
    const QImage read = ReadBmpImage(st);
    EXPECT_EQ(st.Position(), end);
    ASSERT_EQ(read.format(), QImage::Format_Indexed8);
    EXPECT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixelIndex(0, 0), 1);
    // Value 6 is the last pixel of the bottom row, which the file stores first, so this fails if
    // the rows are not turned round.
    EXPECT_EQ(read.pixelIndex(2, 1), 6);
    EXPECT_EQ(read.color(200), qRgb(200, 200, 200));
    st.SetPosition(0);
    SkipBmpImage(st);
    EXPECT_EQ(st.Position(), end);
}

// The palette ends at 14 + 40 + 2 * 4 = 62, yet the header puts the rows at 66, so the reader must
// follow the offset. The file size and row size fields are zero and must not matter.
TEST(BmpStreams, ReadsTopDownRowsAShortPaletteAndAGapBeforeTheRows) {
    const QByteArray bytes = Hex(R"(
        42 4d  00 00 00 00  00 00 00 00  42 00 00 00   # rows at 66: 4 bytes after the palette
        28 00 00 00  02 00 00 00  fe ff ff ff          # 2 x -2: top row first
        01 00  08 00  00 00 00 00  00 00 00 00
        00 00 00 00  00 00 00 00  02 00 00 00  00 00 00 00  # 2 colours
        00 00 ff 00  ff 00 00 00                       # red, blue
        ee ee ee ee                                    # gap
        00 01 00 00
        01 01 00 00
    )");
    TMemoryStream st(bytes);
    const QImage read = ReadBmpImage(st);
    EXPECT_EQ(st.Position(), bytes.size());
    EXPECT_EQ(read.pixel(0, 0), qRgb(0xff, 0, 0));
    EXPECT_EQ(read.pixel(1, 0), qRgb(0, 0, 0xff));
    EXPECT_EQ(read.pixel(0, 1), qRgb(0, 0, 0xff));
    // The file defines colours 0 and 1 only; the entries after them must exist and be opaque
    // black.
    EXPECT_EQ(read.color(2), qRgb(0, 0, 0));
}

TEST(BmpStreams, RegressionDamagedHeadersRaiseTheReadErrorBeforeAllocating) {
    TMemoryStream good;
    WriteBmpImage(good, GreyImage());
    const QByteArray bytes = good.Bytes();
    auto patched = [&](int offset, const char* hex) {
        QByteArray b = bytes;
        const QByteArray value = QByteArray::fromHex(hex);
        // The replaced range is as long as the new value, so the file keeps its length and only
        // the one header field differs.
        b.replace(offset, value.size(), value);
        return b;
    };
    // Header values are low byte first: "2c010000" is 300, more colours than eight bits can index,
    // and "00000080" is -2147483648, a height whose sign cannot be turned in 32 bits.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"no magic", patched(0, "4d42")},
        {"header size 20", patched(14, "14000000")},
        {"header size 4 GB", patched(14, "ffffffff")},
        {"huge width", patched(18, "ffffff7f")},
        {"huge height", patched(22, "ffffff7f")},
        {"lowest height", patched(22, "00000080")},
        {"width 0", patched(18, "00000000")},
        {"16 bits", patched(28, "1000")},
        {"run-length compressed", patched(30, "01000000")},
        {"300 colours", patched(46, "2c010000")},
        {"rows beyond the end", patched(10, "ffffff7f")},
        {"last row cut", bytes.left(bytes.size() - 1)},
        {"header cut", bytes.left(20)},
    };
    for (const auto& c : cases) {
        TMemoryStream st(c.bytes);
        EXPECT_THROW(ReadBmpImage(st), EReadError) << c.what;
        // The failed read may stop anywhere, so the stream goes back to the start and skipping
        // meets the same damage.
        st.SetPosition(0);
        EXPECT_THROW(SkipBmpImage(st), EReadError) << c.what;
    }
}

}  // namespace
}  // namespace zentrel
