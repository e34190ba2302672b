/*
 * Converts between QImage and image bytes, in both directions through one lookup of the format
 * text. The two directions treat an unknown format differently: decoding gives an empty image,
 * encoding raises Exception.
 */
#include "database/connection/BlobImages.h"

#include <QBuffer>

#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Qt's name of the decoder for a blob format text; null for other texts.
const char* QtFormat(const QByteArray& format) {
    // " png " becomes "PNG" and is found, while "jpeg" becomes "JPEG", matches none of the three
    // names and gives null.
    const QByteArray name = format.trimmed().toUpper();
    if (name == "BMP") return "BMP";
    if (name == "PNG") return "PNG";
    if (name == "JPG") return "JPG";
    return nullptr;
}

}  // namespace

std::unique_ptr<QImage> BlobToBitmap(const QByteArray& Format, const QByteArray& Data) {
    if (Data.isEmpty()) return nullptr;
    auto bitmap = std::make_unique<QImage>();
    const char* format = QtFormat(Format);
    // An unknown format skips the decoding and returns a non-null pointer to a null QImage, so
    // callers must test the image as well as the pointer.
    if (format && !bitmap->loadFromData(Data, format)) {
        throw Exception(QStringLiteral("Image data is not a valid %1 image").arg(QLatin1String(format)));
    }
    return bitmap;
}

QByteArray ImageBytes(const QImage& image, const QByteArray& format) {
    const char* qtFormat = QtFormat(format);
    if (!qtFormat) throw Exception("Unknown image format \"" + QString::fromLatin1(format) + "\"");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, qtFormat)) {
        throw Exception(QStringLiteral("The image could not be written as %1").arg(QLatin1String(qtFormat)));
    }
    return bytes;
}

}  // namespace zentrel
