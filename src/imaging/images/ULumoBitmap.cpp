/*
 * Holds the storage, conversions and PNG output of the 8-bit grey image. Pictures and matrices
 * enter through the Assign overloads, which size the block with SetSize and then overwrite its
 * rows; they leave as QImage, matrix or PNG copies. Width, height and block have to agree, since
 * row access computes its offsets from the width without a check.
 */
#include "imaging/images/ULumoBitmap.h"

#include "imaging/images/FerruxTools.h"
#include "core/services/ErrorMessages.h"
#include "core/graphics/FittedImage.h"
#include "core/text/TextHelpers.h"
#include "core/graphics/mycommon.h"
#include "imaging/images/Bayer.h"
#include "imaging/images/PngImage.h"

#include <QImageReader>
#include <algorithm>
#include <new>

namespace zentrel {

namespace detail {

QImage ReadPictureFile(const QString& fName) {
    QImageReader reader(fName);
    QImage image = reader.read();
    if (image.isNull())
        throw EFOpenError(QStringLiteral("Cannot read the picture file \"%1\": %2")
                              .arg(fName, reader.errorString()));
    return image;
}

}  // namespace detail

// An unchanged size returns early with the old pixels in place, so callers must overwrite them
// all. Otherwise the old block is released before the new one is allocated, and the size is 0 x 0
// meanwhile, so a failed allocation leaves a consistent empty image.
void TLumoBitmap::SetSize(int w, int h) {
    if (w == fWidth && h == fHeight) return;
    bMatrix.clear();
    bMatrix.shrink_to_fit();
    fWidth = 0;
    fHeight = 0;
    if (w > 0 && h > 0) bMatrix.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    fWidth = w;
    fHeight = h;
}

void TLumoBitmap::SetMatrix(std::vector<uint8_t> block) {
    // Cutting or padding to Size keeps the block in step with the width and height, which do not
    // change here.
    block.resize(static_cast<size_t>(std::max<int64_t>(Size(), 0)));
    bMatrix = std::move(block);
}

namespace {

// True for an image whose bytes are its greys: 8-bit grey, or indexed with
// the grey palette.
bool IsGreyIndexed(const QImage& image) {
    if (image.format() == QImage::Format_Grayscale8) return true;
    if (image.format() != QImage::Format_Indexed8) return false;
    // Built once, on first use. The whole table is compared, so an indexed image with reordered or
    // missing greys is converted by colour instead.
    static const QList<QRgb> greys = CreateTintedGreyBitmap(MakeColor(255, 255, 255), 1, 1).colorTable();
    return image.colorTable() == greys;
}

// The greys of an image as the drawing onto a grey palette gives them: the
// nearest grey of each pixel's colour, which is the rounded mean of its
// channels.
TByteMatrix NearestGreys(const QImage& image) {
    return BitmapToByteMatrix(Grey8(image.convertToFormat(QImage::Format_RGB32)));
}

}  // namespace

void TLumoBitmap::Assign(const QImage& Image) {
    if (Image.isNull()) {
        SetSize(0, 0);
        return;
    }
    // A grey image keeps its bytes: its scanlines are copied as they are.
    if (IsGreyIndexed(Image)) {
        SetSize(Image.width(), Image.height());
        // Copying by row leaves out the scanline padding: a row of width 5 takes 8 bytes in the
        // QImage but 5 in the block.
        for (int i = 0; i < fHeight; ++i) std::copy_n(Image.constScanLine(i), fWidth, bRows(i));
        return;
    }
    const TByteMatrix grey = NearestGreys(Image);
    SetSize(Image.width(), Image.height());
    for (int i = 0; i < fHeight; ++i) std::copy(grey[i].begin(), grey[i].end(), bRows(i));
}

void TLumoBitmap::Assign(const TByteMatrix& m) {
    const int h = static_cast<int>(m.size());
    const int w = h > 0 ? static_cast<int>(m[0].size()) : 0;
    try {
        SetSize(w, h);
    } catch (const std::bad_alloc&) {
        return;  // no pixel store: the image stays 0 x 0
    }
    if (bMatrix.empty()) return;
    for (int i = 0; i < h; ++i) {
        // Rows may differ in length from the first: with w = 4, a row of 2 values fills columns 0
        // and 1 and the fill below zeroes columns 2 and 3, while a longer row is cut at 4.
        const size_t n = std::min(m[i].size(), static_cast<size_t>(w));
        std::copy_n(m[i].begin(), n, bRows(i));
        std::fill(bRows(i) + n, bRows(i) + w, 0);
    }
}

QImage TLumoBitmap::AsBitmap() const {
    return BufferAsGreyBitmap(bMatrix, fWidth, fHeight);
}

QImage TLumoBitmap::Bitmap() const {
    QImage bitmap = AsBitmap();
    // An image without pixels may give a null bitmap without an error being reported.
    if (bitmap.isNull() && Size() > 0) ShowError(QStringLiteral("Bitmap Error"));
    return bitmap;
}

void TLumoBitmap::CopyTo(QImage& b, TColor Color) const {
    Mono8ToBitmap(bMatrix, fWidth, fHeight, b, Color);
}

TByteMatrix TLumoBitmap::GetByteMatrix() const {
    TByteMatrix m(fHeight);
    for (int i = 0; i < fHeight; ++i) m[i].assign(bRows(i), bRows(i) + fWidth);
    return m;
}

TDoubleMatrix TLumoBitmap::GetDoubleMatrix() const {
    TDoubleMatrix m(fHeight);
    for (int i = 0; i < fHeight; ++i) m[i].assign(bRows(i), bRows(i) + fWidth);
    return m;
}

void TLumoBitmap::Resize512() {
    if (fWidth == 512 && fHeight == 512) return;
    QImage bitmap = AsBitmap();
    Assign(SquareBitmap8(bitmap, 512));
}

std::unique_ptr<TThumbBitmap> CreateThumbBitmap(const QImage& Bitmap, int AWidth) {
    // The thumbnail is a local, so CreateAndDestroyBMP can release it once its pixels are copied.
    QImage thumb = MakeThumbnail(Bitmap, AWidth);
    return TThumbBitmap::CreateAndDestroyBMP(thumb);
}

namespace {

void AddHdrTexts(TPngImage& png, const THDRInfo& hdr) {
    png.AddText("hEXP", FloatToAnsi(hdr.MaxExposure));
    png.AddText("hDEC", FloatToAnsi(hdr.Decades));
}

}  // namespace

TPngImage TSampleBitmap::AsPng() const {
    // A null bitmap is accepted here; the exception comes only when the result is encoded.
    TPngImage png(Bitmap());
    // Also false for a negative or NaN value, for which AsPseudoColorPng does write the texts.
    if (hdr.Decades > 0) AddHdrTexts(png, hdr);
    return png;
}

TPngImage TSampleBitmap::AsPseudoColorPng() const {
    TPngImage png(PseudoColorCopy(Bitmap()));
    if (hdr.Decades != 0) AddHdrTexts(png, hdr);  // a NaN writes them too
    return png;
}

}  // namespace zentrel
