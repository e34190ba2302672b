#pragma once
// A PNG image to be written with text chunks. The pixels are encoded by
// libpng: an 8-bit image with its colour table as a palette image, any other
// image as 24-bit colour. Text chunks (tEXt) are written after the image
// data, in the order they were added, so callers may append their own after
// those of the image's maker.

#include "core/streams/Streams.h"

#include <QByteArray>
#include <QImage>
#include <utility>
#include <vector>

namespace zentrel {

class TPngImage {
public:
    explicit TPngImage(const QImage& image);

    // keyword: 1 to 79 printable Latin-1 characters, without a blank at
    // either end or two in a row; text: bytes in the ANSI code page, without
    // a zero byte. Raises Exception, adding nothing, for a keyword or text
    // that a PNG file cannot hold unchanged.
    void AddText(const QByteArray& keyword, const QByteArray& text);

    const QImage& Image() const { return FImage; }
    const std::vector<std::pair<QByteArray, QByteArray>>& Texts() const { return FTexts; }

    // The PNG file's bytes; raises Exception with libpng's reason on failure.
    QByteArray Encode() const;
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const QString& fileName) const;

private:
    QImage FImage;
    std::vector<std::pair<QByteArray, QByteArray>> FTexts;
};

}  // namespace zentrel
