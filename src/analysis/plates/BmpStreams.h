#pragma once
// Bitmaps embedded in the sample and plate streams as BMP file images: the
// 14-byte file header, a 40-byte info header, the palette of an 8-bit image
// and the pixel rows, bottom row first, each padded to a multiple of 4 bytes.
// The stream gives the image no length of its own, so the reader takes
// exactly the bytes the headers describe and leaves the position directly
// after the last row.
//
// The reader takes 8-bit (palette) and 24-bit uncompressed images, with an
// info header of 40 bytes or more, or the 12-byte core header. Sizes, counts
// and offsets are checked against the bytes left before anything is
// allocated; a damaged or unsupported image raises EReadError.

#include "core/streams/Streams.h"

#include <QImage>

namespace zentrel {

// An 8-bit image (indexed, with its colour table, or grey, with the grey
// palette) as an 8-bit BMP; any other image as a 24-bit BMP.
void WriteBmpImage(TStream& st, const QImage& bitmap);

// An 8-bit image (Format_Indexed8 with the file's palette, padded to 256
// entries with black) or a 24-bit one (Format_BGR888).
QImage ReadBmpImage(TStream& st);

// Moves the position over the image the headers describe without decoding it.
void SkipBmpImage(TStream& st);

}  // namespace zentrel
