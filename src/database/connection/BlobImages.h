#pragma once
// Images stored as blobs: the bytes of an image in a named format, and the
// decoding of such bytes back into an image.

#include <QByteArray>
#include <QImage>
#include <memory>

namespace zentrel {

// Decodes an image blob; the format text, trimmed and without letter case,
// chooses the decoder: "BMP", "PNG" or "JPG". Empty data gives null; any
// other format text gives an empty image. Bytes that do not decode in the
// chosen format raise Exception naming the format.
std::unique_ptr<QImage> BlobToBitmap(const QByteArray& Format, const QByteArray& Data);

// The image's bytes in format "BMP", "PNG" or "JPG"; raises Exception for
// another format or when the image cannot be written.
QByteArray ImageBytes(const QImage& image, const QByteArray& format);

}  // namespace zentrel
