#pragma once
// PNG file images embedded in the sample stream. The stream gives a PNG no
// length of its own: it ends with its IEND chunk and the next row of the
// stream follows directly. A chunk walker finds that end first (signature,
// then chunks of a 4-byte big-endian length, 4-byte type, the data and a
// 4-byte CRC), checking every length against the bytes left, so the decoder
// is handed exactly the image's bytes and never reads ahead into the stream.
//
// Failures raise EReadError: a missing signature, a chunk that runs past the
// stream, a PNG whose declared pixels could not come from its compressed
// data, or data that libpng refuses.

#include "core/streams/Streams.h"

#include <QByteArray>
#include <QImage>

namespace zentrel {

// The PNG file image at the position, up to and including its IEND chunk;
// the position moves directly after it.
QByteArray ReadPngFileBytes(TStream& st);
// The same walk without keeping the bytes.
void SkipPngFileImage(TStream& st);
// The same walk: true when a tEXt chunk has the keyword (compared exactly).
bool PngHasText(TStream& st, const QByteArray& keyword);

// Grey and palette images become 8-bit (Format_Indexed8 with a grey palette,
// or with the file's palette padded to 256 entries with black); colour
// images 24-bit (Format_RGB888). 16-bit samples are cut to 8 bits, alpha is
// dropped, samples below 8 bits are widened.
QImage DecodePng(const QByteArray& bytes);

// ReadPngFileBytes, then DecodePng.
QImage ReadPngImage(TStream& st);

}  // namespace zentrel
