#pragma once
// Plate images from picture files: a ".png" file (the extension compared
// without regard to case) through the program's PNG decoder, any other file
// as a Windows bitmap. A bitmap whose pixels are neither 8 nor 24 bits (1,
// 4, 16 or 32 bits) becomes a 24-bit image, as the plate image code expects
// one of those two. Grey and palette PNGs come as 8-bit, colour PNGs as
// 24-bit images.
//
// Failures raise Exception with the file's name and the reader's reason, so
// the operator sees which file did not load and why.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zentrel {

// The bits per pixel of a Windows bitmap file's header; 0 when the bytes
// are no bitmap header.
int BitmapBitCount(const QByteArray& Bytes);

// The picture of the bytes; Png chooses the decoder. Raises Exception with
// the decoder's reason.
QImage DecodePlatePicture(const QByteArray& Bytes, bool Png);

// The picture of the file, its decoder chosen by the extension.
QImage ReadPlatePicture(const QString& FileName);

}  // namespace zentrel
