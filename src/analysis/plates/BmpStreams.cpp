/*
 * Turns images into BMP bytes on a stream and back. ReadLayout parses and checks the headers,
 * reads the palette and leaves the position at the palette's end; ReadBmpImage and SkipBmpImage
 * both start from it and then consume the gap and the rows, so they end at the same place. Reading
 * uses a bounds check ahead of each step and raises EReadError on failure, with the position left
 * wherever the reading had got to. WriteBmpImage builds headers and palette in one block, then
 * sends the rows.
 */
#include "analysis/plates/BmpStreams.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zentrel {

namespace {

constexpr int64_t FileHeaderSize = 14;
constexpr int64_t InfoHeaderSize = 40;
constexpr int64_t CoreHeaderSize = 12;
// Larger info headers (the V4 and V5 forms are 108 and 124 bytes) hold
// colour-space data after the 40 bytes read here.
constexpr int64_t MaxInfoHeaderSize = 1024;

[[noreturn]] void RaiseBmpReadError(const QString& cause) {
    throw EReadError(QStringLiteral("Stream Read Error: the BMP image %1").arg(cause));
}

// Reads count bytes at the position, which must lie in the bytes left.
void Take(TStream& st, void* buffer, int64_t count, const char* what) {
    // The length check comes first, so a piece that does not fit is refused before any of it is
    // read; the second test catches a Read that delivers less than asked.
    if (count > st.BytesLeft() || st.Read(buffer, count) != count)
        RaiseBmpReadError(QStringLiteral("ends inside its %1").arg(QLatin1String(what)));
}

// Take without a buffer: the length is checked first, since the seek itself is not asked whether
// it stayed inside the stream.
void Pass(TStream& st, int64_t count, const char* what) {
    if (count > st.BytesLeft()) RaiseBmpReadError(QStringLiteral("ends inside its %1").arg(QLatin1String(what)));
    st.Seek(count, TSeekOrigin::soCurrent);
}

// Copies instead of casting the pointer, because header fields such as the 32-bit one at offset 10
// are not aligned. The bytes are taken in the machine's own order, which fits BMP on little-endian
// machines.
template <typename T>
T At(const uint8_t* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// Rounds the bits of a row up to whole 32-bit units. For 5 pixels of 24 bits, (120 + 31) / 32 = 4
// units, so 16 bytes: 15 of pixels and 1 of padding.
int64_t RowStride(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// What the headers of one image say, read up to the end of the palette.
struct TBmpLayout {
    int32_t Width = 0;
    int32_t Height = 0;  // the absolute height
    // Set by a negative height in the info header; a core header stores its height unsigned and
    // leaves this false.
    bool TopDown = false;
    int BitCount = 0;
    // Empty for a 24-bit image.
    QList<QRgb> Palette;
    int64_t Gap = 0;  // bytes between the palette and the first row
    int64_t Stride = 0;

    int64_t PixelBytes() const { return Stride * Height; }
};

// The palette: entries of 4 bytes (3 after a core header), blue, green, red.
QList<QRgb> ReadPalette(TStream& st, int64_t entries, int64_t entrySize) {
    // The count can come straight from a 32-bit file field, so it is bounded before it sizes the
    // buffer.
    if (entries < 0 || entries > 256) RaiseBmpReadError(QStringLiteral("has %1 palette entries").arg(entries));
    std::vector<uint8_t> bytes(static_cast<size_t>(entries * entrySize));
    Take(st, bytes.data(), static_cast<int64_t>(bytes.size()), "palette");
    QList<QRgb> palette;
    for (int64_t i = 0; i < entries; ++i) {
        const uint8_t* e = bytes.data() + i * entrySize;
        // The file order is blue, green, red; the fourth byte of a 4-byte entry is ignored.
        palette.append(qRgb(e[2], e[1], e[0]));
    }
    return palette;
}

TBmpLayout ReadLayout(TStream& st) {
    std::array<uint8_t, FileHeaderSize> file{};
    Take(st, file.data(), FileHeaderSize, "file header");
    if (file[0] != 'B' || file[1] != 'M') RaiseBmpReadError(QStringLiteral("does not begin with \"BM\""));
    const uint32_t offBits = At<uint32_t>(file.data(), 10);

    uint32_t headerSize = 0;
    Take(st, &headerSize, 4, "info header");
    // The size field has already been read, so the rest goes in from byte 4 on. Offsets below
    // therefore count from the start of the info header, and the first four bytes stay zero.
    std::array<uint8_t, InfoHeaderSize> info{};
    TBmpLayout layout;
    int64_t entries = 0;
    int64_t entrySize = 4;
    if (headerSize == CoreHeaderSize) {
        Take(st, info.data() + 4, CoreHeaderSize - 4, "info header");
        layout.Width = At<uint16_t>(info.data(), 4);
        layout.Height = At<uint16_t>(info.data(), 6);
        layout.BitCount = At<uint16_t>(info.data(), 10);
        // A core header has no field for the number of colours used, so an 8-bit image has the
        // full 256 entries.
        entries = layout.BitCount == 8 ? 256 : 0;
        entrySize = 3;
    } else if (headerSize >= InfoHeaderSize && headerSize <= MaxInfoHeaderSize) {
        Take(st, info.data() + 4, InfoHeaderSize - 4, "info header");
        // Steps over what a longer header adds, for example 84 bytes of a 124-byte one, so that
        // the palette is read from its true start.
        Pass(st, headerSize - InfoHeaderSize, "info header");
        layout.Width = At<int32_t>(info.data(), 4);
        const int32_t height = At<int32_t>(info.data(), 8);
        layout.TopDown = height < 0;
        // INT32_MIN has no positive counterpart in 32 bits; it becomes 0 and is refused by the
        // size check below.
        layout.Height = height == INT32_MIN ? 0 : std::abs(height);
        layout.BitCount = At<uint16_t>(info.data(), 14);
        const uint32_t compression = At<uint32_t>(info.data(), 16);
        if (compression != 0) RaiseBmpReadError(QStringLiteral("is compressed (method %1)").arg(compression));
        const uint32_t used = At<uint32_t>(info.data(), 32);
        // Zero colours used stands for all 256. A palette declared by a 24-bit image is not read;
        // it falls into Gap when offBits points behind it.
        entries = layout.BitCount == 8 ? (used == 0 ? 256 : int64_t(used)) : 0;
    } else {
        RaiseBmpReadError(QStringLiteral("has an info header of %1 bytes").arg(headerSize));
    }
    if (layout.BitCount != 8 && layout.BitCount != 24)
        RaiseBmpReadError(QStringLiteral("has %1 bits per pixel").arg(layout.BitCount));
    if (layout.Width <= 0 || layout.Height <= 0)
        RaiseBmpReadError(QStringLiteral("is %1 x %2 pixels").arg(layout.Width).arg(layout.Height));
    layout.Palette = ReadPalette(st, entries, entrySize);
    const int64_t headersEnd = FileHeaderSize + headerSize + entries * entrySize;
    // With 256 entries of 4 bytes the headers end at 14 + 40 + 1024 = 1078, so an offBits of 1078
    // gives no gap. A smaller offBits counts as no gap too, and the rows are taken directly after
    // the palette.
    layout.Gap = std::max<int64_t>(int64_t(offBits) - headersEnd, 0);
    layout.Stride = RowStride(layout.Width, layout.BitCount);
    if (layout.Gap + layout.PixelBytes() > st.BytesLeft()) RaiseBmpReadError(QStringLiteral("ends inside its rows"));
    return layout;
}

}  // namespace

QImage ReadBmpImage(TStream& st) {
    const TBmpLayout layout = ReadLayout(st);
    Pass(st, layout.Gap, "rows");
    std::vector<uint8_t> rows(static_cast<size_t>(layout.PixelBytes()));
    Take(st, rows.data(), layout.PixelBytes(), "rows");
    const bool grey = layout.BitCount == 8;
    // Format_BGR888 has the byte order of BMP rows, so they can be copied without swapping
    // channels.
    QImage image(layout.Width, layout.Height, grey ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    // QImage reports a failed allocation by being null; writing to its scan lines would then fail.
    if (image.isNull()) RaiseBmpReadError(QStringLiteral("is too large to hold"));
    if (grey) {
        // A pixel byte can name any of 256 colours while the file may define fewer, hence the
        // padding.
        QList<QRgb> palette = layout.Palette;
        while (palette.size() < 256) palette.append(qRgb(0, 0, 0));
        image.setColorTable(palette);
    }
    // Pixel bytes without the row padding, as the image's own line length need not equal Stride.
    const size_t lineBytes = static_cast<size_t>(layout.Width) * (layout.BitCount / 8);
    for (int y = 0; y < layout.Height; ++y) {
        const int row = layout.TopDown ? y : layout.Height - 1 - y;
        std::memcpy(image.scanLine(y), rows.data() + static_cast<size_t>(row) * layout.Stride, lineBytes);
    }
    return image;
}

// Goes through the same header checks as reading, so a damaged image raises here as well.
void SkipBmpImage(TStream& st) {
    const TBmpLayout layout = ReadLayout(st);
    Pass(st, layout.Gap + layout.PixelBytes(), "rows");
}

void WriteBmpImage(TStream& st, const QImage& bitmap) {
    const bool grey = bitmap.format() == QImage::Format_Indexed8 || bitmap.format() == QImage::Format_Grayscale8;
    const QImage rows = grey ? bitmap : bitmap.convertToFormat(QImage::Format_BGR888);
    QList<QRgb> palette;
    if (bitmap.format() == QImage::Format_Indexed8) palette = bitmap.colorTable();
    // Covers grey images, which have no colour table, and indexed ones whose table is empty.
    if (grey && palette.isEmpty())
        for (int i = 0; i < 256; ++i) palette.append(qRgb(i, i, i));
    const int bitCount = grey ? 8 : 24;
    const int64_t stride = RowStride(rows.width(), bitCount);
    // 1078 for a palette of 256 entries, 54 for a 24-bit image.
    const int64_t offBits = FileHeaderSize + InfoHeaderSize + 4 * palette.size();
    const int64_t pixelBytes = stride * rows.height();

    // Zero-filled, so fields not set below read as 0. Compression is one of them, and ReadLayout
    // accepts no other value there.
    std::vector<uint8_t> header(static_cast<size_t>(offBits), 0);
    header[0] = 'B';
    header[1] = 'M';
    Put<uint32_t>(header, 2, static_cast<uint32_t>(offBits + pixelBytes));
    Put<uint32_t>(header, 10, static_cast<uint32_t>(offBits));
    Put<uint32_t>(header, 14, InfoHeaderSize);
    Put<int32_t>(header, 18, rows.width());
    // A positive height declares the rows bottom-up, which the row loop at the end must match.
    Put<int32_t>(header, 22, rows.height());
    Put<uint16_t>(header, 26, 1);
    Put<uint16_t>(header, 28, static_cast<uint16_t>(bitCount));
    Put<uint32_t>(header, 34, static_cast<uint32_t>(pixelBytes));
    Put<uint32_t>(header, 46, static_cast<uint32_t>(palette.size()));
    for (qsizetype i = 0; i < palette.size(); ++i) {
        const size_t e = static_cast<size_t>(FileHeaderSize + InfoHeaderSize + 4 * i);
        header[e] = static_cast<uint8_t>(qBlue(palette[i]));
        header[e + 1] = static_cast<uint8_t>(qGreen(palette[i]));
        header[e + 2] = static_cast<uint8_t>(qRed(palette[i]));
    }
    st.WriteBuffer(header.data(), offBits);
    // Reused for each row; only the first lineBytes are overwritten, so the padding stays zero.
    std::vector<uint8_t> line(static_cast<size_t>(stride), 0);
    const size_t lineBytes = static_cast<size_t>(rows.width()) * (bitCount / 8);
    for (int y = rows.height() - 1; y >= 0; --y) {
        std::memcpy(line.data(), rows.constScanLine(y), lineBytes);
        st.WriteBuffer(line.data(), stride);
    }
}

}  // namespace zentrel
