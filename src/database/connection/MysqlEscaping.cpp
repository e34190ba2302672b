// Escaping of TMysqlCustom: texts and binary data for statements, and images
// as blobs.

#include "database/connection/BlobImages.h"
#include "database/connection/MysqlCustom.h"
#include "database/connection/MysqlLibrary.h"

#include <cstring>

namespace zentrel {

// Escaping can at worst double each byte, and the library also writes a closing zero, hence 2 *
// size + 1: 3 bytes of input get a buffer of 7. The text a'b comes back as a\'b, 4 bytes long.
// MysqlApi() comes first, so without a loaded library this raises even for a size of 0.
QByteArray TMysqlCustom::EscapeBytes(const char* src, size_t size) {
    const TMysqlApi& api = MysqlApi();
    QByteArray escaped(static_cast<qsizetype>(2 * size + 1), Qt::Uninitialized);
    // With a live connection the escaping knows its character set.
    const unsigned long length =
        Connected() ? api.mysql_real_escape_string(ConnectionHandle, escaped.data(), src, size)
                    : api.mysql_escape_string(escaped.data(), src, size);
    // The buffer starts uninitialized; without the cut to the returned length the unwritten tail
    // would go into the statement.
    escaped.truncate(static_cast<qsizetype>(length));
    return escaped;
}

// Escapes straight into the end of the buffer, so a large image needs no second array. The text
// already there stays. src must not point into buffer, as the resize may move its bytes.
void TMysqlCustom::AppendEscaped(QByteArray& buffer, const char* src, size_t size) {
    const TMysqlApi& api = MysqlApi();
    const qsizetype start = buffer.size();
    buffer.resize(start + static_cast<qsizetype>(2 * size + 1));
    // Taken after the resize, which may move the data; an earlier pointer could dangle.
    char* dst = buffer.data() + start;
    // The handle alone gives the character set; no round trip to the server.
    const unsigned long length = ConnectionHandle ? api.mysql_real_escape_string(ConnectionHandle, dst, src, size)
                                             : api.mysql_escape_string(dst, src, size);
    // With 10 bytes present and 3 to add, the buffer grows to 17; if one byte needed a backslash
    // it ends at 14.
    buffer.truncate(start + static_cast<qsizetype>(length));
}

// An empty text returns before EscapeBytes, so it needs no loaded library.
QByteArray TMysqlCustom::EscapeString(const QByteArray& str) {
    if (str.isEmpty()) return {};
    return EscapeBytes(str.constData(), static_cast<size_t>(str.size()));
}

QByteArray TMysqlCustom::Quote(const QByteArray& str) { return '\'' + EscapeString(str) + '\''; }

// A size of 0 or less gives an empty array without reading src, which may then be null. The result
// carries no quotes; the statement must put them round it, as HashSaveItem does.
QByteArray TMysqlCustom::MakeBlob(const void* src, int size) {
    if (size <= 0) return {};
    return EscapeBytes(static_cast<const char*>(src), static_cast<size_t>(size));
}

// Replaces whatever dst held with a new array of the worst-case size. The copy takes one byte more
// than the escaped length, the closing zero that QByteArray keeps even when empty. For a size of 0
// or less, dst is thus a single zero byte and the result is 0.
uint32_t TMysqlCustom::MakeBlob(std::unique_ptr<char[]>& dst, const void* src, int size) {
    const QByteArray escaped = MakeBlob(src, size);
    dst = std::make_unique<char[]>(2 * static_cast<size_t>(std::max(size, 0)) + 1);
    std::memcpy(dst.get(), escaped.constData(), static_cast<size_t>(escaped.size()) + 1);
    return static_cast<uint32_t>(escaped.size());
}

uint32_t TMysqlCustom::ImageToBlob(std::unique_ptr<char[]>& dst, const QImage& src,
                                   const QByteArray& format) {
    const QByteArray bytes = ImageBytes(src, format);
    return MakeBlob(dst, bytes.constData(), static_cast<int>(bytes.size()));
}

QByteArray TMysqlCustom::ImageToString(const QImage& src, const QByteArray& format) {
    const QByteArray bytes = ImageBytes(src, format);
    return MakeBlob(bytes.constData(), static_cast<int>(bytes.size()));
}

// A PNG writer cannot encode an image without pixels: a null or empty image
// gives no bytes.
static QByteArray PngBytes(const QImage* src) {
    if (!src || src->isNull()) return {};
    return ImageBytes(*src, "PNG");
}

// For a null or empty image dst still gets an array, holding just the closing zero, and the result
// is 0.
uint32_t TMysqlCustom::ImageToPNGBlob(std::unique_ptr<char[]>& dst, const QImage* src) {
    const QByteArray bytes = PngBytes(src);
    return MakeBlob(dst, bytes.constData(), static_cast<int>(bytes.size()));
}

QByteArray TMysqlCustom::ImageToPNGString(const QImage* src) {
    const QByteArray bytes = PngBytes(src);
    return MakeBlob(bytes.constData(), static_cast<int>(bytes.size()));
}

// Nothing here undoes the escaping of MakeBlob: src has to be raw bytes, such as a cell of a
// Select result.
std::unique_ptr<TMemoryStream> TMysqlCustom::BlobToStream(const QByteArray& src) {
    return std::make_unique<TMemoryStream>(src);
}

}  // namespace zentrel
