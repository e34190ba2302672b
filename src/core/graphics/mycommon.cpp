/*
 * Moves pixel data between raw buffers, matrices and QImages, treating grey as one byte per pixel.
 * PixelBits sorts the formats by depth and the other functions branch on its answer. Matrices
 * going into an image pass through SizeToMatrix, which replaces the image, and then a row-by-row
 * fill; FillGrey does that fill for grey values. Pseudo colours come from a table built once from
 * RampColor.
 */
#include "core/graphics/mycommon.h"

#include "core/numerics/NumericTools.h"
#include "core/graphics/RampColor.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zentrel {

namespace {

constexpr uint32_t Opaque = 0xFF000000u;

// The factor is 65536 + 256 + 1, which repeats the byte in three channels: 0x80 becomes
// 0xFF808080.
uint32_t GreyPixel(uint8_t g) { return Opaque | (uint32_t(g) * 65793u); }

// A new image of the given size in the image's format, keeping an 8-bit
// image's colour table.
QImage SizedLike(const QImage& bitmap, int width, int height) {
    // The new pixels are uninitialised, so the caller has to write each one.
    QImage result(width, height, bitmap.format());
    if (bitmap.format() == QImage::Format_Indexed8) result.setColorTable(bitmap.colorTable());
    return result;
}

// The columns of a matrix: the length of its first row; 0 when it has none.
template <typename M>
int Columns(const M& matrix) {
    return matrix.empty() ? 0 : static_cast<int>(matrix[0].size());
}

// Element x of a row, 0 past the end of a short row.
template <typename R>
auto At(const R& row, int x) {
    return x < static_cast<int>(row.size()) ? row[x] : typename R::value_type{};
}

// The product is formed in size_t so that large images do not overflow int. A null image needs 0
// values and therefore passes, which is why some callers test isNull as well.
bool HoldsPixels(std::size_t size, const QImage& bitmap, int valuesPerPixel) {
    return size >= std::size_t(bitmap.width()) * std::size_t(bitmap.height()) * valuesPerPixel;
}

// Writes value(x, y) as the byte of every pixel of an 8-bit image, as three
// equal channels of a 24-bit one or as the grey pixel of a 32-bit one.
// The depth is chosen once per row and the size read once: a sample's
// picture of a million pixels goes through here.
template <typename F>
void FillGrey(QImage& bitmap, F value) {
    // Any depth other than 8 or 24 is written as 32-bit pixels, so callers must rule out a depth
    // of 0 first.
    const int bits = PixelBits(bitmap);
    const int w = bitmap.width(), h = bitmap.height();
    for (int y = 0; y < h; ++y) {
        // Rows are fetched singly because QImage pads each to a multiple of 4 bytes.
        uchar* line = bitmap.scanLine(y);
        if (bits == 8)
            for (int x = 0; x < w; ++x) line[x] = value(x, y);
        else if (bits == 24)
            for (int x = 0; x < w; ++x) line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = value(x, y);
        else
            for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(line)[x] = GreyPixel(value(x, y));
    }
}

// Sizes the image to the matrix as ByteMatrixToBitmap describes; false for an
// empty matrix.
bool SizeToMatrix(const TByteMatrix& matrix, QImage& bitmap) {
    const int w = Columns(matrix);
    const int h = static_cast<int>(matrix.size());
    // A matrix whose first row is empty counts as empty too, even if later rows hold values.
    if (w == 0) return false;
    // The image is replaced even when its size already fits, so its old pixels and any scanLine
    // pointers are gone. A null image has no known depth and becomes 32-bit.
    if (PixelBits(bitmap) == 8 || PixelBits(bitmap) == 24)
        bitmap = SizedLike(bitmap, w, h);
    else
        bitmap = QImage(w, h, QImage::Format_RGB32);
    return true;
}

}  // namespace

const TColorTable& PseudoColorTable() {
    // A static local is initialised once even when several threads arrive together, so the table
    // can be shared without a lock.
    static const TColorTable table = [] {
        TColorTable t{};
        // Starting at 1 leaves entry 0 black, where the ramp itself would give navy. Entry 1 is
        // 1147 / 255 = 4.498, so ramp entry 4, and entry 255 is the red end.
        for (int i = 1; i < 256; ++i) t[i] = RampColor(i, 0, 255, false);
        return t;
    }();
    return table;
}

int PixelBits(const QImage& bitmap) {
    switch (bitmap.format()) {
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8: return 8;
        case QImage::Format_BGR888: return 24;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: return 32;
        // Format_RGB888 lands here as well: it stores red first, while the code for 24 bits
        // expects blue first.
        default: return 0;
    }
}

QImage CreateTintedGreyBitmap(TColor colour, int width, int height) {
    QImage bitmap(width, height, QImage::Format_Indexed8);
    bitmap.fill(255);  // a new image starts in its brightest colour
    QList<QRgb> table(256);
    // A channel of 200 gives 200 * 128 / 255 = 100.39 at entry 128, so 100; entry 255 is the exact
    // colour.
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(RoundToByte(RedOf(colour) * i / 255.0), RoundToByte(GreenOf(colour) * i / 255.0),
                        RoundToByte(BlueOf(colour) * i / 255.0));
    bitmap.setColorTable(table);
    return bitmap;
}

QImage BufferAsGreyBitmap(std::span<const uint8_t> bytes, int width, int height) {
    QImage bitmap = CreateTintedGreyBitmap(MakeColor(255, 255, 255), width, height);
    // A buffer that is too short leaves the image wholly white; surplus bytes are ignored.
    if (bitmap.isNull() || !HoldsPixels(bytes.size(), bitmap, 1)) return bitmap;
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.scanLine(y), bytes.data() + std::size_t(y) * width, width);
    return bitmap;
}

void WordBufferToBitmap(QImage& bitmap, std::span<const uint16_t> buffer, bool grey) {
    const int perPixel = grey ? 1 : 3;
    // An image of another depth or a buffer that is too short leaves the image unchanged.
    if (PixelBits(bitmap) != 32 || !HoldsPixels(buffer.size(), bitmap, perPixel)) return;
    const std::size_t n = std::size_t(bitmap.width()) * bitmap.height() * perPixel;
    // Only the values that will be shown count towards the maximum. The test for 0 matters because
    // max_element on an empty range returns its end, which must not be read.
    const uint16_t mx = n == 0 ? 0 : *std::max_element(buffer.begin(), buffer.begin() + n);
    // round(v * 255 / max), or v itself when the maximum is 0
    const double numerator = mx == 0 ? 1.0 : 255.0;
    const double denominator = mx == 0 ? 1.0 : mx;
    // With a maximum of 1000 a value of 200 becomes 51. In colour the one maximum serves all three
    // channels, which keeps their proportions.
    auto scale = [&](uint16_t v) { return RoundToByte(v * numerator / denominator); };
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const uint16_t* v = buffer.data() + (std::size_t(y) * bitmap.width() + x) * perPixel;
            if (grey)
                line[x] = GreyPixel(scale(v[0]));
            else
                line[x] = qRgb(scale(v[0]), scale(v[1]), scale(v[2]));
        }
    }
}

void ByteBufferToBitmap(QImage& bitmap, std::span<const uint8_t> bytes, double gamma) {
    const int bits = PixelBits(bitmap);
    if (bitmap.isNull() || (bits != 8 && bits != 32) || !HoldsPixels(bytes.size(), bitmap, 1)) return;
    std::array<uint8_t, 256> table;
    // The table limits the costly pow to 256 calls, however many pixels follow. With gamma 2, byte
    // 64 becomes 64 * 64 / 255 = 16.06, so 16.
    for (int i = 0; i < 256; ++i)
        table[i] = gamma == 1.0 ? uint8_t(i) : RoundToByte(std::pow(i / 255.0, gamma) * 255.0);
    const int w = bitmap.width();
    if (bits == 8 && gamma == 1.0) {  // the bytes as they are, row by row
        for (int y = 0; y < bitmap.height(); ++y) std::memcpy(bitmap.scanLine(y), bytes.data() + std::size_t(y) * w, w);
        return;
    }
    FillGrey(bitmap, [&](int x, int y) { return table[bytes[std::size_t(y) * w + x]]; });
}

// The first row sets the width: shorter rows are filled up with 0 and longer ones are cut. PaintOn
// relies on an 8-bit image keeping its format and colour table here.
void ByteMatrixToBitmap(const TByteMatrix& matrix, QImage& bitmap) {
    if (!SizeToMatrix(matrix, bitmap)) return;
    FillGrey(bitmap, [&](int x, int y) { return At(matrix[y], x); });
}

void ByteMatrixToBitmapLut(const TByteMatrix& matrix, QImage& bitmap, const TColorTable& table) {
    if (PixelBits(bitmap) != 24) {
        ByteMatrixToBitmap(matrix, bitmap);
        return;
    }
    if (!SizeToMatrix(matrix, bitmap)) return;
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar* line = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            // TColor holds red in its lowest byte while the image stores blue first, so the
            // channels are written one by one in reverse.
            const TColor c = table[At(matrix[y], x)];
            line[3 * x] = BlueOf(c);
            line[3 * x + 1] = GreenOf(c);
            line[3 * x + 2] = RedOf(c);
        }
    }
}

QImage ByteMatrixAsBitmap(const TByteMatrix& matrix) {
    // Starting from an 8-bit image makes ByteMatrixToBitmap keep that depth and the grey table; an
    // empty matrix gives a null image.
    QImage bitmap = CreateTintedGreyBitmap(MakeColor(255, 255, 255), Columns(matrix),
                                           static_cast<int>(matrix.size()));
    ByteMatrixToBitmap(matrix, bitmap);
    return bitmap;
}

void IntMatrixToBitmap(const TIntMatrix& matrix, QImage& bitmap) {
    if (matrix.empty()) return;
    const int w = Columns(matrix);
    bitmap = QImage(w, static_cast<int>(matrix.size()), QImage::Format_RGB32);
    // The loop runs to the image's height, not the matrix's, so rows without columns, which give a
    // null image, are never written.
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bitmap.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = static_cast<uint32_t>(At(matrix[y], x));
    }
}

QImage IntMatrixAsBitmap(const TIntMatrix& matrix) {
    QImage bitmap;
    IntMatrixToBitmap(matrix, bitmap);
    return bitmap;
}

void DoubleMatrixToRawBitmap(const TDoubleMatrix& matrix, QImage& bitmap) {
    // The rows keep their own lengths, and IntMatrixToBitmap evens them out.
    TIntMatrix values(matrix.size());
    for (std::size_t y = 0; y < matrix.size(); ++y) {
        values[y].resize(matrix[y].size());
        std::transform(matrix[y].begin(), matrix[y].end(), values[y].begin(),
                       RoundToInt32);
    }
    IntMatrixToBitmap(values, bitmap);
}

void DoubleMatrixToBitmap(const TDoubleMatrix& matrix, QImage& bitmap) {
    if (matrix.empty()) return;
    ByteMatrixToBitmap(ScaleToByteMatrix(matrix), bitmap);
}

QImage DoubleMatrixAsBitmap(const TDoubleMatrix& matrix) {
    QImage bitmap = CreateTintedGreyBitmap(MakeColor(255, 255, 255), Columns(matrix),
                                           static_cast<int>(matrix.size()));
    DoubleMatrixToBitmap(matrix, bitmap);
    return bitmap;
}

QImage PseudoColorCopy(const QImage& bitmap) {
    // Colours are reduced to their mean before the lookup. A 32-bit image reads as all 0 here and
    // comes out black, so convert it to 24 bits first.
    const TByteMatrix grey = BitmapToByteMatrix(bitmap);
    QImage result(Columns(grey), static_cast<int>(grey.size()), QImage::Format_BGR888);
    ByteMatrixToBitmapLut(grey, result, PseudoColorTable());
    return result;
}

TByteMatrix BitmapToByteMatrix(const QImage& bitmap) {
    const int bits = PixelBits(bitmap);
    // The zeros given here are the result for depths that the loop does not read, 32 bits among
    // them.
    TByteMatrix result(bitmap.height(), TByteVector(bitmap.width(), 0));
    for (int y = 0; y < bitmap.height(); ++y) {
        const uchar* line = bitmap.constScanLine(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bits == 8)
                result[y][x] = line[x];
            else if (bits == 24)  // round(sum / 3): a third never ends in exactly .5
                result[y][x] = uint8_t((line[3 * x] + line[3 * x + 1] + line[3 * x + 2] + 1) / 3);
        }
    }
    return result;
}

TDoubleMatrix BitmapToDoubleMatrix(const QImage& bitmap) {
    TDoubleMatrix result;
    BitmapToDoubleMatrix(bitmap, result);
    return result;
}

void BitmapToDoubleMatrix(const QImage& bitmap, TDoubleMatrix& result) {
    const int bits = PixelBits(bitmap);
    const int step = bits / 8;
    const auto width = static_cast<size_t>(std::max(bitmap.width(), 0));
    // Resizing keeps the surviving rows with their capacity, so the assigns below need no new
    // memory when the next image is no larger.
    result.resize(static_cast<size_t>(std::max(bitmap.height(), 0)));
    for (int y = 0; y < bitmap.height(); ++y) {
        const uchar* line = bitmap.constScanLine(y);
        TDoubleVector& row = result[static_cast<size_t>(y)];
        // Grey rows are converted as they are copied: no zeroing pass first.
        if (bits == 8) {
            row.assign(line, line + width);
            continue;
        }
        row.assign(width, 0.0);
        if (bits != 24 && bits != 32) continue;
        for (size_t x = 0; x < width; ++x) {
            // The step is 3 or 4 bytes, and the fourth byte stays out of the mean. Bytes 10, 10
            // and 12 give 10.667 here, where BitmapToByteMatrix gives 11.
            const uchar* p = line + step * x;
            row[x] = (p[0] + p[1] + p[2]) / 3.0;
        }
    }
}

}  // namespace zentrel
