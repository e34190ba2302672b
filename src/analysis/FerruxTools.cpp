/*
 * Shrinks byte matrices by whole factors and turns images into 8-bit grey squares. Grey8 goes
 * through a matrix of doubles rounded to bytes, and SquareBitmap8 uses it before and after
 * scaling.
 */
#include "analysis/FerruxTools.h"

#include "core/graphics/mycommon.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace zentrel {

TByteMatrix ShrinkByteMatrix(const TByteMatrix& B, int factor) {
    if (factor <= 1 || B.empty()) return B;
    const size_t f = static_cast<size_t>(factor);
    // Rows and columns that do not fill a whole block are dropped: 5 x 5 with factor 2 gives 2 x
    // 2.
    const size_t rows = B.size() / f;
    const size_t cols = B[0].size() / f;
    TByteMatrix result(rows, TByteVector(cols));
    for (size_t i = 0; i < rows; ++i) {
        for (size_t k = 0; k < cols; ++k) {
            uint64_t sum = 0;
            for (size_t y = i * f; y < (i + 1) * f; ++y)
                for (size_t x = k * f; x < (k + 1) * f; ++x)
                    if (x < B[y].size()) sum += B[y][x];
            // The mean is cut, not rounded: 10, 20, 30, 41 sum to 101 and give 25. Pixels missing
            // from a short row count as zero, since the divisor stays f * f.
            result[i][k] = static_cast<uint8_t>(sum / (f * f));
        }
    }
    return result;
}

QImage Grey8(const QImage& image) {
    const bool direct = PixelBits(image) != 0;
    // Formats for which PixelBits reports 0 are converted first.
    const QImage source = direct ? image : image.convertToFormat(QImage::Format_RGB32);
    const TDoubleMatrix values = BitmapToDoubleMatrix(source);
    TByteMatrix grey(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        grey[i].resize(values[i].size());
        std::transform(values[i].begin(), values[i].end(), grey[i].begin(), RoundToByte);
    }
    return ByteMatrixAsBitmap(grey);
}

// Uses up its argument: bmp becomes the grey image when the size already fits, and a null image
// otherwise.
QImage SquareBitmap8(QImage& bmp, int size) {
    if (bmp.width() == size && bmp.height() == size) {
        bmp = Grey8(bmp);
        return bmp;
    }
    QImage stretched;
    if (size > 0 && !bmp.isNull())
        stretched = Grey8(bmp)
                        .convertToFormat(QImage::Format_Grayscale8)
                        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A null source or a size of zero or less leaves nothing stretched, and the substitute bitmap
    // is made instead.
    QImage result = stretched.isNull() ? CreateTintedGreyBitmap(MakeColor(255, 255, 255), size, size)
                                       : Grey8(stretched);
    bmp = QImage();
    return result;
}

}  // namespace zentrel
