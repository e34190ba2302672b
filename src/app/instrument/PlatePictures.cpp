/*
 * Loads a picture's bytes, picks a decoder and returns an image in a depth the plate code takes.
 * The file reader only chooses by extension and adds the file name to errors; decoding itself
 * works on bytes alone.
 */
#include "app/instrument/PlatePictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "analysis/plates/PngStreams.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

constexpr int BitmapFileHeaderSize = 14;
constexpr int CoreHeaderSize = 12;  // the OS/2 header: 16-bit width and height

// Starts at the highest byte: 18 00 (hex) gives 24. The cast to uint8_t keeps bytes from 80 hex up
// from being sign-extended.
int LittleEndian(const QByteArray& Bytes, int At, int Size) {
    int value = 0;
    for (int i = Size - 1; i >= 0; --i) value = (value << 8) | uint8_t(Bytes[At + i]);
    return value;
}

QImage DecodeBitmap(const QByteArray& Bytes) {
    QBuffer buffer;
    buffer.setData(Bytes);
    QImageReader reader(&buffer, "BMP");
    QImage image = reader.read();
    if (image.isNull()) throw Exception(reader.errorString());
    // Asked of the file's header, because Qt picks the decoded image's format itself and it need
    // not match the file's depth.
    const int bits = BitmapBitCount(Bytes);
    if (bits == 8) return image;
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

int BitmapBitCount(const QByteArray& Bytes) {
    if (Bytes.size() < BitmapFileHeaderSize + 4 || !Bytes.startsWith("BM")) return 0;
    const int header = LittleEndian(Bytes, BitmapFileHeaderSize, 4);
    // The bit count lies at byte 24 after the short header and at byte 28 after the longer ones,
    // whose width and height take 32 bits each.
    const int at = BitmapFileHeaderSize + (header == CoreHeaderSize ? 10 : 14);
    if (Bytes.size() < at + 2) return 0;
    return LittleEndian(Bytes, at, 2);
}

QImage DecodePlatePicture(const QByteArray& Bytes, bool Png) {
    if (!Png) return DecodeBitmap(Bytes);
    const QImage image = DecodePng(Bytes);
    if (image.isNull()) throw Exception(QStringLiteral("The PNG image holds no pixels"));
    return image;
}

QImage ReadPlatePicture(const QString& FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) throw Exception(FileName + ": " + file.errorString());
    const QByteArray bytes = file.readAll();
    const bool png = QFileInfo(FileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    try {
        return DecodePlatePicture(bytes, png);
    } catch (const Exception& error) {
        throw Exception(FileName + ": " + error.Message());
    }
}

}  // namespace zentrel
