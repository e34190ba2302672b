/*
 * Sizes, copies and fills the buffers of a camera frame and turns them into bitmaps and matrices.
 * SetSize keeps the grey and the colour buffer at one length, and the pixel accessors and
 * conversions address a pixel as row times width plus column. The background cuts work on a matrix
 * copy of the grey image, so the frame's own pixels stay as they were, and their bitmap forms
 * write into the same Im that GetBitmap fills. Grey level 255 is set apart: the polynomial cut
 * passes over it and the histogram can leave it out.
 */
#include "cameras/application/ImageData.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "core/graphics/mycommon.h"
#include "core/services/ErrorMessages.h"
#include "imaging/geometry/U2DFit.h"
#include "imaging/images/imagenation.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The class name of an exception without its namespace, as the error text
// of the background fit names it.
QString ExceptionClassName(const std::exception& e) {
    int status = 0;
    // The demangler returns a buffer from malloc, so the pointer must release it with std::free
    // and not with delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                std::free);
    QString text = QString::fromLatin1(status == 0 && name ? name.get() : typeid(e).name());
    // Cuts after the last "::": "zentrel::Exception" has it at 7, so the text from 9 on,
    // "Exception", remains. Without a namespace the start is -1, for which mid gives the whole
    // text.
    return text.mid(text.lastIndexOf(QLatin1String("::")) + (text.contains(QLatin1String("::")) ? 2 : 0));
}

QString ExceptionMessage(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
    return QString::fromUtf8(e.what());
}

}  // namespace

void TImageData::SetSize(int32_t N) {
    // Only the pixel count is compared. A 640 x 480 frame made 480 x 640 keeps both buffers with
    // their old pixels, while any other count gives zeroed ones.
    if (N == fSize) return;
    fSize = std::max(N, 0);
    bwimage.assign(size_t(fSize), 0);
    cimage.assign(size_t(fSize), TRGB48{});
}

void TImageData::SetFrameSize(int W, int H) {
    Info.Width = std::max(W, 0);
    Info.Height = std::max(H, 0);
    SetSize(Info.Width * Info.Height);
}

void TImageData::Assign(const TImageData& Src) {
    // Besides saving work, this keeps memcpy from being given the same memory as source and
    // target.
    if (&Src == this) return;
    CopyInfoButNewImage(Src.Info);
    SetSize(Src.fSize);
    Histogram = Src.Histogram;
    RadialProfile = Src.RadialProfile;
    RadialCount = Src.RadialCount;
    Camera = Src.Camera;
    // For a grey source the colour buffer has the right length from SetSize, but its pixels are
    // not taken over; if the size did not change, the earlier colours stay in it.
    if (Info.Color) cimage = Src.cimage;
    bwimage = Src.bwimage;
}

// The flag may be read by the window's thread at any time (through
// std::atomic_ref), so the bytes before and after it are copied around it.
void TImageData::CopyInfoButNewImage(const TImageInfo& Src) {
    // Copying by bytes is only defined for a trivially copyable type. Skipping exactly one byte
    // also relies on NewImage staying one byte wide; a wider flag would be partly overwritten.
    static_assert(std::is_trivially_copyable_v<TImageInfo>);
    constexpr size_t flag = offsetof(TImageInfo, NewImage);
    auto* to = reinterpret_cast<unsigned char*>(&Info);
    const auto* from = reinterpret_cast<const unsigned char*>(&Src);
    std::memcpy(to, from, flag);
    std::memcpy(to + flag + 1, from + flag + 1, sizeof(TImageInfo) - flag - 1);
}

void TImageData::Erase(uint8_t C) {
    std::fill(bwimage.begin(), bwimage.end(), C);
    // Repeats the byte in both halves of the word, so that 0xAB becomes 0xABAB and 255 becomes the
    // full 65535.
    const uint16_t word = uint16_t(C * 0x0101);
    std::fill(cimage.begin(), cimage.end(), TRGB48{word, word, word});
}

void TImageData::Import(const QImage& B) {
    // The fixed 32-bit format is what allows each scan line to be read as an array of QRgb below.
    const QImage source = B.convertToFormat(QImage::Format_RGB32);
    SetFrameSize(source.width(), source.height());
    Info.Radius = std::min(Width(), Height());
    Info.PlateWidth = Width();
    Info.PlateHeight = Height();
    Info.BitResolution = 8;
    Info.Color = false;
    for (int y = 0; y < Height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < Width(); ++x) bwimage[size_t(y) * Width() + x] = uint8_t(qGray(line[x]));
    }
    RebuildHistogram(false);
}

// The count is limited to the pixels the buffer really holds. Methods that change pixels without
// calling this, such as SetPixel8, Erase and FromMatrix, leave the old counts, and the measures
// taken from the histogram then still describe the former image.
void TImageData::RebuildHistogram(bool Count255) {
    Histogram.fill(0);
    const size_t n = std::min(size_t(std::max(ImageSize(), 0)), bwimage.size());
    for (size_t i = 0; i < n; ++i) ++Histogram[bwimage[i]];
    if (!Count255) Histogram[255] = 0;
}

// The reference is to the shared Im, so the next call that draws into it changes the picture a
// caller still holds. If the buffer is too short for the frame size, Im is returned as it last
// was, white when new.
QImage& TImageData::GetBitmap() {
    CreateBitmap();
    if (!Filled() || Width() == 0 || Height() == 0) return Im;
    // The live view draws every frame through here: the rows are copied
    // straight into an 8-bit image, without a matrix between.
    if (Im.format() != QImage::Format_Grayscale8 || Im.size() != QSize(Width(), Height()))
        Im = QImage(Width(), Height(), QImage::Format_Grayscale8);
    // Row by row, since QImage pads its scan lines to four bytes: a width of 5 takes 8 bytes per
    // line, and one copy of the whole buffer would shift the rows.
    for (int y = 0; y < Height(); ++y)
        std::memcpy(Im.scanLine(y), bwimage.data() + size_t(y) * Width(), size_t(Width()));
    return Im;
}

void TImageData::CreateBitmap() {
    if (!Im.isNull()) return;
    Im = QImage(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_Grayscale8);
    Im.fill(Qt::white);
}

QImage& TImageData::GetColorBitmap() {
    if (Colorim.isNull()) Colorim = QImage(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_BGR888);
    const size_t n = std::min(size_t(std::max(ImageSize(), 0)), cimage.size());
    RGB48ToBitmap(std::span<const TRGB48>(cimage.data(), n), Width(), Height(), Colorim, false, 65535);
    return Colorim;
}

TByteMatrix TImageData::AsByteMatrix(int Halvings) const {
    const int W = Width(), H = Height();
    if (!Filled()) return {};
    TByteVector data = Halvings > 0 ? ReduceByteImage(bwimage.data(), W, H, Halvings)
                                    : TByteVector(bwimage.begin(), bwimage.begin() + ImageSize());
    // Each halving drops the odd remainder: 1281 columns halved twice give 320.
    const int w = Halvings > 0 ? W >> Halvings : W;
    const int h = Halvings > 0 ? H >> Halvings : H;
    TByteMatrix m(size_t(std::max(h, 0)));
    for (int y = 0; y < h; ++y) {
        const auto row = data.begin() + ptrdiff_t(y) * w;
        if (size_t(y + 1) * size_t(w) <= data.size()) m[size_t(y)].assign(row, row + w);
    }
    return m;
}

TDoubleMatrix TImageData::AsMatrix() const {
    if (!Filled()) return {};
    TDoubleMatrix m(static_cast<size_t>(Height()), TDoubleVector(static_cast<size_t>(Width())));
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) m[size_t(y)][size_t(x)] = bwimage[size_t(y) * Width() + x];
    return m;
}

void TImageData::FromMatrix(const TDoubleMatrix& M) {
    // All sizes are checked before the first pixel is written, so a wrong row further down cannot
    // leave the frame half changed.
    if (int(M.size()) != Height()) throw Exception(QStringLiteral("Wrong Matrix Height"));
    for (const TDoubleVector& row : M)
        if (int(row.size()) != Width()) throw Exception(QStringLiteral("Wrong Matrix Width"));
    if (!Filled()) return;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) bwimage[size_t(y) * Width() + x] = RoundToByte(M[size_t(y)][size_t(x)]);
}

TByteMatrix TImageData::AsByteMatrixHistogramCutBackground() const {
    TByteMatrix m = AsByteMatrix();
    // The most frequent grey level is taken as the background; of equal peaks the lowest wins. An
    // empty histogram gives 0, which returns the image unchanged.
    const int b = int(std::max_element(Histogram.begin(), Histogram.end()) - Histogram.begin());
    if (b <= 0 || b >= 255) return m;
    for (TByteVector& row : m)
        for (uint8_t& v : row) v = RoundToByte(std::max(0, v - b) / double(255 - b) * 255);
    return m;
}

// Fits a surface of the given order through the pixels below 255, subtracts it and stretches what
// is left. If the fit throws, the error is shown and the unchanged grey matrix is returned, so a
// caller gets a usable image either way.
TByteMatrix TImageData::AsByteMatrixPolyBackground(int Order) const {
    TByteMatrix m = AsByteMatrix();
    TDoubleVector X, Y, Z;
    for (size_t y = 0; y < m.size(); ++y)
        for (size_t x = 0; x < m[y].size(); ++x)
            if (m[y][x] != 255) {
                X.push_back(double(x));
                Y.push_back(double(y));
                Z.push_back(m[y][x]);
            }
    TSurfaceFit fit;
    try {
        fit.Create(X, Y, Z, int32_t(X.size()) - 1, Order);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Background calculation error : ") + ExceptionClassName(e) + " " + ExceptionMessage(e));
        return m;
    }
    std::vector<std::vector<double>> r(m.size());
    double largest = 0;
    for (size_t y = 0; y < m.size(); ++y) {
        r[y].resize(m[y].size());
        for (size_t x = 0; x < m[y].size(); ++x) {
            if (m[y][x] == 255) continue;
            // Pixels darker than the fitted surface become 0. The difference is rounded before the
            // maximum is taken, so that largest is a whole grey level.
            r[y][x] = double(RoundToByte(std::min(255.0, std::max(0.0, m[y][x] - fit.Calc(double(x), double(y))))));
            largest = std::max(largest, r[y][x]);
        }
    }
    for (size_t y = 0; y < m.size(); ++y)
        for (size_t x = 0; x < m[y].size(); ++x)
            if (m[y][x] != 255) m[y][x] = largest > 0 ? RoundToByte(r[y][x] * 254 / largest) : uint8_t(r[y][x]);
    return m;
}

QImage& TImageData::GetBitmapBackgroundCut() {
    FillBitmap(AsByteMatrixHistogramCutBackground());
    return Im;
}

QImage& TImageData::GetBitmapPolyBackgroundCut() {
    FillBitmap(AsByteMatrixPolyBackground(3));
    return Im;
}

void TImageData::FillBitmap(const TByteMatrix& M) {
    CreateBitmap();
    ByteMatrixToBitmap(M, Im);
}

uint8_t TImageData::GetPixel8(int X, int Y) const {
    return Inside(X, Y) ? bwimage[size_t(Y) * Width() + X] : 0;
}

void TImageData::SetPixel8(int X, int Y, uint8_t V) {
    if (Inside(X, Y)) bwimage[size_t(Y) * Width() + X] = V;
}

// Inside checks against the grey buffer's length, which also covers cimage as long as both are
// sized through SetSize. A point outside reads as a zero pixel, and writing there does nothing.
TRGB48 TImageData::GetPixel48(int X, int Y) const {
    return Inside(X, Y) ? cimage[size_t(Y) * Width() + X] : TRGB48{};
}

void TImageData::SetPixel48(int X, int Y, const TRGB48& V) {
    if (Inside(X, Y)) cimage[size_t(Y) * Width() + X] = V;
}

}  // namespace zentrel
