/*
 * Finds the extent of a PNG image inside a stream by walking its chunks, and decodes such images
 * with libpng into 8-bit indexed or 24-bit pictures. Walk serves the copying, skipping and keyword
 * search, and leaves the stream just behind the image. DecodePng walks the bytes first, compares
 * the declared size with the compressed data and only then lets libpng read them. Errors inside
 * libpng jump back to ReadHeader or ReadRows, which answer false, and Decode turns that into
 * EReadError.
 */
#include "analysis/plates/PngStreams.h"

#include "platform/Exceptions.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace zentrel {

namespace {

constexpr std::array<uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG limits a chunk's length to 2^31 - 1.
constexpr uint32_t MaxChunkLength = 0x7FFFFFFF;
// Deflate turns a byte into at most 1032 (258 bytes in about 2 bits); the
// margin covers the filter bytes of interlaced passes and the zlib frame.
constexpr int64_t MaxInflation = 1100;

[[noreturn]] void RaisePngReadError(const QString& cause) {
    throw EReadError(QStringLiteral("Stream Read Error: the PNG image %1").arg(cause));
}

uint32_t BigEndian32(const uint8_t* b) {
    // The casts come before the shifts because a plain byte would be promoted to a signed int.
    // Bytes 0, 0, 1, 0 give 256.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// What the walk learns of the image on its way to IEND.
struct TPngWalk {
    // Zero sizes mean that no usable IHDR was met; CheckPlausible refuses them.
    uint32_t Width = 0;
    uint32_t Height = 0;
    int BitDepth = 0;
    int ColorType = -1;
    int64_t CompressedBytes = 0;  // the data of all IDAT chunks
};

void Take(TStream& st, void* buffer, int64_t count, QByteArray* keep) {
    // The remaining length is checked before reading, and keep grows only after a complete read.
    if (count > st.BytesLeft() || st.Read(buffer, count) != count)
        RaisePngReadError(QStringLiteral("runs past the end of the stream"));
    if (keep) keep->append(static_cast<const char*>(buffer), static_cast<qsizetype>(count));
}

void PassOver(TStream& st, int64_t count, QByteArray* keep) {
    // This check also precedes the resize below, so a damaged length cannot claim memory for bytes
    // the stream does not have.
    if (count > st.BytesLeft()) RaisePngReadError(QStringLiteral("runs past the end of the stream"));
    if (!keep) {
        st.Seek(count, TSeekOrigin::soCurrent);
        return;
    }
    const qsizetype at = keep->size();
    keep->resize(at + static_cast<qsizetype>(count));
    if (st.Read(keep->data() + at, count) != count) RaisePngReadError(QStringLiteral("runs past the end of the stream"));
}

// Walks from the signature to the end of IEND; keep, when given, receives the
// bytes, keywords the keyword of every tEXt chunk.
TPngWalk Walk(TStream& st, QByteArray* keep, QByteArrayList* keywords = nullptr) {
    std::array<uint8_t, 8> signature{};
    Take(st, signature.data(), 8, keep);
    if (signature != Signature) RaisePngReadError(QStringLiteral("does not begin with the PNG signature"));
    TPngWalk walk;
    // Ends only at IEND or by an exception. The CRCs are passed over without being compared.
    for (;;) {
        std::array<uint8_t, 8> head{};
        Take(st, head.data(), 8, keep);
        const uint32_t length = BigEndian32(head.data());
        if (length > MaxChunkLength) RaisePngReadError(QStringLiteral("has a chunk of %1 bytes").arg(length));
        const bool header = std::memcmp(head.data() + 4, "IHDR", 4) == 0;
        // An IHDR shorter than 13 bytes is passed over like any other chunk and sets no sizes.
        if (header && length >= 13) {
            std::array<uint8_t, 13> ihdr{};
            Take(st, ihdr.data(), 13, keep);
            walk.Width = BigEndian32(ihdr.data());
            walk.Height = BigEndian32(ihdr.data() + 4);
            walk.BitDepth = ihdr[8];
            walk.ColorType = ihdr[9];
            // Thirteen data bytes are already taken, so a 13-byte IHDR leaves just the 4 bytes of
            // its CRC.
            PassOver(st, int64_t(length) - 13 + 4, keep);
        } else if (keywords && std::memcmp(head.data() + 4, "tEXt", 4) == 0) {
            // Checked here as well as in Take, because the buffer is allocated first.
            if (int64_t(length) > st.BytesLeft()) RaisePngReadError(QStringLiteral("runs past the end of the stream"));
            QByteArray data(static_cast<qsizetype>(length), '\0');
            Take(st, data.data(), length, keep);
            // The keyword ends at the first null byte; data without one gives an empty keyword.
            keywords->append(data.left(data.indexOf('\0')));
            PassOver(st, 4, keep);
        } else {
            PassOver(st, int64_t(length) + 4, keep);  // the data and the CRC
        }
        // Counted after the chunk was passed, so the sum holds only data that is really in the
        // stream.
        if (std::memcmp(head.data() + 4, "IDAT", 4) == 0) walk.CompressedBytes += length;
        if (std::memcmp(head.data() + 4, "IEND", 4) == 0) return walk;
    }
}

int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        // Grey and palette images have one channel; an unknown type is counted the same way.
        default: return 1;
    }
}

// Refuses a header whose pixels could not come out of the image's
// compressed data, so damaged sizes cannot make the decoder allocate.
void CheckPlausible(const TPngWalk& walk) {
    if (walk.Width == 0 || walk.Height == 0 || walk.BitDepth == 0)
        RaisePngReadError(QStringLiteral("has no valid header"));
    // Bits rounded up to bytes, plus the filter byte of the row: 512 RGB pixels of 8 bits make
    // 1536 + 1 = 1537.
    const int64_t rowBytes = (int64_t(walk.Width) * Channels(walk.ColorType) * walk.BitDepth + 7) / 8 + 1;
    const int64_t limit = MaxInflation * walk.CompressedBytes + 8 * int64_t(walk.Height) + 65536;
    // Dividing the limit avoids a product of row size and height that could overflow 64 bits. For
    // 512 rows, 1000 compressed bytes allow 1169632 / 512 = 2284 bytes a row, so 1537 passes; 100
    // compressed bytes allow 350, and it is refused.
    if (rowBytes > limit / int64_t(walk.Height))
        RaisePngReadError(QStringLiteral("declares %1 x %2 pixels in %3 compressed bytes")
                           .arg(walk.Width).arg(walk.Height).arg(walk.CompressedBytes));
}

struct TPngSource {
    // Borrowed from the caller of DecodePng and must outlive the decoding. The struct serves
    // libpng both as data source and as the place for its error text.
    const QByteArray* bytes;
    qsizetype position;
    std::string error;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
    // The position never passes the size, so the unsigned difference is sound. png_error does not
    // return; it ends in RecordError.
    if (length > static_cast<png_size_t>(source->bytes->size() - source->position))
        png_error(png, "the image data ends early");
    std::memcpy(data, source->bytes->constData() + source->position, length);
    source->position += static_cast<qsizetype>(length);
}

void RecordError(png_structp png, png_const_charp message) {
    auto* source = static_cast<TPngSource*>(png_get_error_ptr(png));
    source->error = message ? message : "unknown error";
    // libpng requires that an error handler never returns. The message is copied into the source
    // first, where it outlasts the jump.
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The decoded layout after the transformations.
struct TPngShape {
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    int Channels = 0;
    bool Palette = false;
    std::vector<png_color> Colours;
};

// The libpng parts; no C++ object with a destructor may live in their
// frames across the jump back from an error.
bool ReadHeader(png_structp png, png_infop info, TPngShape& shape) {
    // An error in a libpng call below comes back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // Sixteen-bit channels become 8-bit and alpha is dropped, which leaves one or three bytes a
    // pixel.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    // Scales the grey values to the full range, so a 4-bit 15 becomes 255. Palette pixels below
    // are only unpacked to one index a byte, since scaling would change the colour they point to.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE && bitDepth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    // Must follow the transformations: the sizes and channels asked for afterwards then describe
    // the decoded rows.
    png_read_update_info(png, info);
    shape.Width = png_get_image_width(png, info);
    shape.Height = png_get_image_height(png, info);
    shape.Channels = png_get_channels(png, info);
    shape.Palette = colorType == PNG_COLOR_TYPE_PALETTE;
    png_colorp colours = nullptr;
    int count = 0;
    if (shape.Palette && png_get_PLTE(png, info, &colours, &count) != 0)
        shape.Colours.assign(colours, colours + count);
    // Confirms one byte per channel, the layout the image rows are made for: 100 RGB pixels must
    // take 300 bytes.
    return png_get_rowbytes(png, info) == png_size_t(shape.Width) * shape.Channels;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads the chunks behind the pixels too, so an error raised there also refuses the image.
    png_read_end(png, info);
    return true;
}

QImage EmptyImageOf(const TPngShape& shape) {
    if (shape.Channels == 3) return QImage(int(shape.Width), int(shape.Height), QImage::Format_RGB888);
    QImage image(int(shape.Width), int(shape.Height), QImage::Format_Indexed8);
    QList<QRgb> table;
    if (shape.Palette)
        for (const png_color& c : shape.Colours) table.append(qRgb(c.red, c.green, c.blue));
    else
        for (int i = 0; i < 256; ++i) table.append(qRgb(i, i, i));
    while (table.size() < 256) table.append(qRgb(0, 0, 0));
    // The table is filled up to 256 entries, so an index beyond a short palette shows black; 16
    // colours get 240 black ones.
    image.setColorTable(table);
    return image;
}

QImage Decode(png_structp png, png_infop info, TPngSource& source) {
    TPngShape shape;
    if (!ReadHeader(png, info, shape) || (shape.Channels != 1 && shape.Channels != 3))
        RaisePngReadError(QStringLiteral("cannot be decoded: %1").arg(QString::fromStdString(source.error)));
    // QImage takes int sizes, so larger values must be refused before the casts.
    if (shape.Width > 0x7FFFFFFF || shape.Height > 0x7FFFFFFF) RaisePngReadError(QStringLiteral("is too large"));
    QImage image = EmptyImageOf(shape);
    if (image.isNull()) RaisePngReadError(QStringLiteral("is too large to hold"));
    std::vector<png_bytep> rows(shape.Height);
    // Each row is addressed through scanLine because QImage pads its rows to 4 bytes.
    for (png_uint_32 y = 0; y < shape.Height; ++y) rows[y] = image.scanLine(int(y));
    if (!ReadRows(png, info, rows.data()))
        RaisePngReadError(QStringLiteral("cannot be decoded: %1").arg(QString::fromStdString(source.error)));
    return image;
}

}  // namespace

QByteArray ReadPngFileBytes(TStream& st) {
    QByteArray bytes;
    Walk(st, &bytes);
    return bytes;
}

void SkipPngFileImage(TStream& st) { Walk(st, nullptr); }

bool PngHasText(TStream& st, const QByteArray& keyword) {
    QByteArrayList keywords;
    Walk(st, nullptr, &keywords);
    // The match is exact, including letter case, and the whole image is walked even when the
    // keyword comes early.
    return keywords.contains(keyword);
}

QImage DecodePng(const QByteArray& bytes) {
    TMemoryStream walked(bytes);
    CheckPlausible(Walk(walked, nullptr));
    TPngSource source{&bytes, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, RecordError, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Also copes with a null png, so one call covers both failed allocations.
        png_destroy_read_struct(&png, nullptr, nullptr);
        RaisePngReadError(QStringLiteral("cannot be decoded: libpng has no memory"));
    }
    png_set_read_fn(png, &source, ReadBytes);
    try {
        QImage image = Decode(png, info, source);
        png_destroy_read_struct(&png, &info, nullptr);
        return image;
    } catch (...) {
        // The libpng structures have no destructors, so they are freed here before the exception
        // goes on.
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
}

// The stream already stands behind the image when decoding starts, even if the decoding then
// fails.
QImage ReadPngImage(TStream& st) { return DecodePng(ReadPngFileBytes(st)); }

}  // namespace zentrel
