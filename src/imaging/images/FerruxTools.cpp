/*
 * Works on byte matrices and 8-bit images: block shrinking, grey conversion, squaring, edge
 * strength, JPEG saving and blanking. The functions share no state; only SquareBitmap8 builds on
 * another one, Grey8, which it uses for both its input and its stretched result. Two of them
 * change the caller's image: SquareBitmap8 replaces or empties it, and ZeroOutsideRange edits its
 * pixels.
 */
#include "imaging/images/FerruxTools.h"

#include "core/graphics/mycommon.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"
#include "platform/numerics/Matrices.h"

#include <algorithm>
#include <cstdlib>

namespace zentrel {

TByteMatrix ShrinkByteMatrix(const TByteMatrix& B, int factor) {
    if (factor <= 1 || B.empty()) return B;
    const size_t f = static_cast<size_t>(factor);
    // Integer division drops the incomplete blocks: 5 x 7 with factor 2 gives 2 x 3. A factor
    // larger than the row count gives an empty matrix.
    const size_t rows = B.size() / f;
    const size_t cols = B[0].size() / f;
    TByteMatrix result(rows, TByteVector(cols));
    for (size_t i = 0; i < rows; ++i) {
        for (size_t k = 0; k < cols; ++k) {
            uint64_t sum = 0;
            for (size_t y = i * f; y < (i + 1) * f; ++y)
                for (size_t x = k * f; x < (k + 1) * f; ++x)
                    if (x < B[y].size()) sum += B[y][x];
            // The divisor stays the full block area even where a short row added nothing, and the
            // mean truncates: 1, 2, 2, 2 gives 1.
            result[i][k] = static_cast<uint8_t>(sum / (f * f));
        }
    }
    return result;
}

QImage Grey8(const QImage& image) {
    // An 8-bit image keeps its bytes under the grey table: copied row by
    // row, not through a matrix of doubles.
    if (PixelBits(image) == 8) {
        QImage grey = CreateTintedGreyBitmap(MakeColor(255, 255, 255), image.width(), image.height());
        // Copied by scan line because rows of a QImage may carry padding bytes after the pixels.
        for (int y = 0; y < image.height(); ++y) std::copy_n(image.constScanLine(y), image.width(), grey.scanLine(y));
        return grey;
    }
    const bool direct = PixelBits(image) != 0;
    const QImage source = direct ? image : image.convertToFormat(QImage::Format_RGB32);
    const TDoubleMatrix values = BitmapToDoubleMatrix(source);
    TByteMatrix grey(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        grey[i].resize(values[i].size());
        std::transform(values[i].begin(), values[i].end(), grey[i].begin(), RoundToByte);
    }
    return ByteMatrixAsBitmap(grey);
}

QImage SquareBitmap8(QImage& bmp, int size) {
    if (bmp.width() == size && bmp.height() == size) {
        bmp = Grey8(bmp);
        return bmp;
    }
    QImage stretched;
    // Grey8 runs before the stretch so that the smooth filter blends finished greys, and again
    // afterwards to bring the result into the same form.
    if (size > 0 && !bmp.isNull())
        stretched = Grey8(bmp)
                        .convertToFormat(QImage::Format_Grayscale8)
                        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A null bmp, a size of 0 or less or a failed stretch lands here with a null image and gets a
    // newly created bitmap instead.
    QImage result = stretched.isNull() ? CreateTintedGreyBitmap(MakeColor(255, 255, 255), size, size)
                                       : Grey8(stretched);
    bmp = QImage();
    return result;
}

TByteMatrix GradientMagnitude(const TByteMatrix& B) {
    // Checked first because the loops below index every row by the length of row 0.
    CheckRectangular(B, "GradientMagnitude");
    TByteMatrix result(B.size(), TByteVector(B.empty() ? 0 : B[0].size(), 0));
    const size_t rows = B.size(), cols = B.empty() ? 0 : B[0].size();
    auto diff = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
    // Written as k + 1 < rows because rows - 1 would wrap around for an empty matrix.
    for (size_t k = 1; k + 1 < rows; ++k) {
        for (size_t l = 1; l + 1 < cols; ++l) {
            const int d1 = diff(B[k - 1][l - 1], B[k + 1][l + 1]);
            const int d2 = diff(B[k + 1][l - 1], B[k - 1][l + 1]);
            const int h = diff(B[k][l - 1], B[k][l + 1]);
            const int v = diff(B[k - 1][l], B[k + 1][l]);
            // Diagonal neighbours lie sqrt(2) times further apart, so their difference is scaled
            // down before the comparison: d1 = 100 and d2 = 40 give 71, which beats h = 60.
            const int diag = static_cast<int>(Round(std::max(d1, d2) * 0.7071067811865476));
            result[k][l] = static_cast<uint8_t>(std::max({diag, h, v}));
        }
    }
    return result;
}

void SaveBitmapAsJpeg(const QImage& bitmap, const QString& fileName) {
    if (bitmap.isNull()) return;
    // The format is named explicitly, so the suffix of the file name does not decide it.
    if (!bitmap.save(fileName, "JPG"))
        throw Exception(QStringLiteral("Cannot save the JPEG file %1").arg(fileName));
}

void ZeroOutsideRange(QImage& bitmap, int low, int high) {
    if (bitmap.isNull()) return;
    if (bitmap.depth() != 8) throw Exception(QStringLiteral("ZeroOutsideRange: the bitmap is not 8-bit"));
    for (int y = 0; y < bitmap.height(); ++y) {
        // The non-const scanLine detaches shared pixel data, so other copies of the image keep
        // their values. Both limits are kept themselves; low above high clears every pixel.
        uint8_t* line = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x)
            if (line[x] < low || line[x] > high) line[x] = 0;
    }
}

}  // namespace zentrel
