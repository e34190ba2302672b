#pragma once
// Conversions between raw pixel data, matrices and images, and the
// program-wide pseudo-colour table.
//
// Images are QImage in three pixel formats: 8 bits (QImage::Format_Indexed8 with
// a colour table; Format_Grayscale8 also counts as 8-bit), 24 bits
// (Format_BGR888: bytes blue, green, red) and 32 bits (Format_RGB32 and the
// ARGB32 formats: bytes blue, green, red and a fourth byte). A grey value g as
// a 32-bit pixel is the byte g in blue, green and red (0xFF in the fourth byte,
// as QImage requires of Format_RGB32). Grey from colour is the rounded mean of
// the three bytes, never Qt's weighted conversion. The functions work on the
// images given to them and may run on any thread.

#include "core/graphics/ColorTypes.h"
#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <span>

namespace zentrel {

using TColorTable = std::array<TColor, 256>;

// The 256 pseudo colours: entry 0 black, entry i = RampColor(i, 0, 255, false).
const TColorTable& PseudoColorTable();

// 8, 24 or 32 for the formats above, 0 for any other.
int PixelBits(const QImage& bitmap);

// A new 8-bit image whose colour table runs from black to the colour: entry i is
// each channel of the colour times i / 255, rounded. With white, the grey ramp.
// Every pixel starts at entry 255, the colour itself.
QImage CreateTintedGreyBitmap(TColor colour, int width, int height);

// A grey 8-bit image of width x height with its rows copied from the buffer.
QImage BufferAsGreyBitmap(std::span<const uint8_t> bytes, int width, int height);

// Only for a 32-bit image of the buffer's size. Grey: one value per pixel, each
// shown as round(v * 255 / max); not grey: red, green, blue per pixel, scaled by
// the largest of all values. A maximum of 0 gives the factor 1.
void WordBufferToBitmap(QImage& bitmap, std::span<const uint16_t> buffer, bool grey);

// One byte per pixel into a 32-bit (grey pixels) or 8-bit (bytes copied) image,
// through the table round((i / 255)^gamma * 255) when gamma is not 1.
void ByteBufferToBitmap(QImage& bitmap, std::span<const uint8_t> bytes, double gamma);

// Sizes the image to the matrix: 24-bit gets each byte in all three channels,
// 8-bit the rows copied, any other format becomes 32-bit with grey pixels.
// An empty matrix leaves the image untouched.
void ByteMatrixToBitmap(const TByteMatrix& matrix, QImage& bitmap);
// As ByteMatrixToBitmap, but a 24-bit image gets the table's colour of each byte.
void ByteMatrixToBitmapLut(const TByteMatrix& matrix, QImage& bitmap, const TColorTable& table);
QImage ByteMatrixAsBitmap(const TByteMatrix& matrix);

// When the matrix has rows: scaled by ScaleToByteMatrix (minimum to 0, maximum
// to 255), then ByteMatrixToBitmap.
void DoubleMatrixToBitmap(const TDoubleMatrix& matrix, QImage& bitmap);
// A grey 8-bit image of the matrix, minimum black and maximum white.
QImage DoubleMatrixAsBitmap(const TDoubleMatrix& matrix);

// When the matrix has rows: the image becomes 32-bit and each Int32 value is a
// raw pixel (0x??RRGGBB).
void IntMatrixToBitmap(const TIntMatrix& matrix, QImage& bitmap);
QImage IntMatrixAsBitmap(const TIntMatrix& matrix);
// Each value rounded and clamped to the Int32 range (NaN gives 0), then
// IntMatrixToBitmap.
void DoubleMatrixToRawBitmap(const TDoubleMatrix& matrix, QImage& bitmap);

// A new 24-bit image: the grey values of the image mapped through PseudoColorTable.
QImage PseudoColorCopy(const QImage& bitmap);

// height x width; 8-bit: the bytes; 24-bit: the rounded mean of the three
// bytes; other formats: all 0.
TByteMatrix BitmapToByteMatrix(const QImage& bitmap);
// height x width; 8-bit: the byte; 24 and 32-bit: the mean of the first three
// bytes (not rounded); other formats: all 0.
TDoubleMatrix BitmapToDoubleMatrix(const QImage& bitmap);
// The same into result's rows, whose storage is kept where it fits: a caller
// that converts image after image pages its matrix in once.
void BitmapToDoubleMatrix(const QImage& bitmap, TDoubleMatrix& result);

}  // namespace zentrel
