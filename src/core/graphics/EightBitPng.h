#pragma once
// A fast PNG writer for 8-bit images (grey and indexed), the colony and plate
// images the database stores. It writes what Qt's PNG writer writes for such
// an image (a grey PNG for grey pixels or the 256 greys in order, else a
// palette PNG; the image's resolution), so the image read back is the same,
// but compresses with libdeflate, several times faster than zlib. Grey rows
// take the filter with the smallest sum of absolute values, as libpng
// chooses; palette rows are not filtered, as libpng does.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace zentrel {

// The PNG of a Format_Grayscale8 image or of a Format_Indexed8 image with an
// opaque colour table; nothing for any other image (other formats, a table
// with transparency, text keys or a colour space, which Qt's writer would
// store) and for a null image. Level: libdeflate's 1 .. 12.
std::optional<QByteArray> EightBitPng(const QImage& image, int level);

// The level of the images the database stores (see docs/plate-storage.md).
constexpr int StoredPngLevel = 1;

}  // namespace zentrel
