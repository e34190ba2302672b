#pragma once
// The program's 8-bit grey image: TLumoBitmap and its two kinds, TSampleBitmap
// (a colony or plate sample image with the exposure record of the HDR series
// it came from) and TThumbBitmap (a thumbnail). The pixels are one contiguous
// block, top row first, each row directly after the one before.
//
// Images convert from and to QImage values of their own, so unlike bitmaps
// shared by a whole class every operation may run on any thread that holds
// the image.

#include "core/graphics/ColorTypes.h"
#include "platform/numerics/MatrixTypes.h"
#include "core/streams/Streams.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentrel {

class TPngImage;

class TLumoBitmap {
public:
    virtual ~TLumoBitmap() = default;

    // A copy of the image of the same kind.
    virtual std::unique_ptr<TLumoBitmap> Clon() const = 0;

    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    int64_t Size() const { return int64_t(fWidth) * fHeight; }
    const std::vector<uint8_t>& Matrix() const { return bMatrix; }
    // The image takes the block; it must hold Size bytes (a shorter block is
    // padded with 0, a longer one cut).
    void SetMatrix(std::vector<uint8_t> block);
    uint8_t* bRows(int i) { return bMatrix.data() + static_cast<size_t>(i) * fWidth; }
    const uint8_t* bRows(int i) const { return bMatrix.data() + static_cast<size_t>(i) * fWidth; }

    // Takes the image's size and its pixels as greys: grey pixels keep their
    // values, colour pixels become the nearest grey (the rounded mean).
    void Assign(const QImage& Image);
    // Takes the matrix: width = length of its first row, height = its rows.
    void Assign(const TByteMatrix& m);

    // An 8-bit image with the grey palette holding the pixels; null (with
    // "Bitmap Error" reported) when it cannot be made.
    QImage Bitmap() const;
    // The same image; named for callers that keep it.
    QImage AsBitmap() const;
    // b becomes a 24-bit copy tinted by Color.
    void CopyTo(QImage& b, TColor Color) const;
    TByteMatrix GetByteMatrix() const;
    TDoubleMatrix GetDoubleMatrix() const;
    std::vector<uint8_t> MemCopy() const { return bMatrix; }
    uint8_t Pixel(int w, int h) const { return bMatrix[static_cast<size_t>(h) * fWidth + w]; }

    // Stretches an image that is not 512 x 512 to 512 x 512.
    void Resize512();

    // Measures (distances from the centre ((Width - 1)/2, (Height - 1)/2),
    // as in RadialProfiles.h).
    // 256 counts: entry v is the number of pixels of grey v.
    TIntVector Histo() const;
    // 256 entries: the sum of the rounded distances of the pixels of grey v,
    // div their number; 0 for greys that do not occur.
    TIntVector AverageRadiusHisto() const;
    TIntVector IntensityDistribution() const;         // RadialMeanProfile of the pixels
    TSingleVector IntensityDistributionNorm1() const;  // RadialMeanProfileNorm1 of the pixels
    // [Height][Width]: 240 where bit 4 (value 16) of the grey is set, else 0.
    TByteMatrix AsOddEvenMatrix() const;

    // Geometry in place.
    // Halves the image max(Ntimes, 1) times with HalveByteImage.
    void HalfSize(int32_t Ntimes);
    // Sets to 0 every pixel farther from the centre than
    // min(Width - 1, Height - 1)/2.
    void CutCorners();
    // Moves the picture dx columns right and dy rows down (negative: left or
    // up) and fills what is uncovered with 0.
    void Shift(int32_t dx, int32_t dy);

    // Streams (little-endian): width, height and pixels; the pixels alone;
    // the pixels through zlib. Readers never trust a size from the stream: a
    // negative or too large size, a short block or damaged compressed data
    // raise EReadError "Stream Read Error" before anything is allocated.
    void SaveToStream(TStream& st) const;
    void LoadFromStream(TStream& st);
    void MoveToPool(TStream& st) const;
    void GetFromPool(TStream& st);
    void SaveToZStream(TStream& st) const;
    // The image must already have the size of the stored pixels.
    void LoadFromZStream(TStream& st);

    // Raw export files: six int32 values 0, 0, 1, Height, Width, 1, then one
    // byte or one IEEE single per pixel.
    void ExportAsUint8(const QString& fname) const;
    void ExportAsFloat32(const QString& fname) const;
    void ExportAsFloat32(TStream& st) const;

protected:
    TLumoBitmap() = default;
    TLumoBitmap(const TLumoBitmap&) = default;
    TLumoBitmap& operator=(const TLumoBitmap&) = default;

    // Nothing when the size is unchanged; otherwise a new block of w·h bytes
    // (content undefined) when both are non-zero.
    void SetSize(int w, int h);

private:
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::vector<uint8_t> bMatrix;
};

namespace detail {
// Reads a picture file; raises EFOpenError naming the file on failure.
QImage ReadPictureFile(const QString& fName);
}  // namespace detail

// The constructors shared by both kinds.
template <typename Kind>
class TLumoBitmapOf : public TLumoBitmap {
public:
    static std::unique_ptr<Kind> CreateBMP(const QImage& bmp) {
        auto image = std::make_unique<Kind>();
        image->Assign(bmp);
        return image;
    }
    // CreateBMP, then bmp is released (a null image).
    static std::unique_ptr<Kind> CreateAndDestroyBMP(QImage& bmp) {
        auto image = CreateBMP(bmp);
        bmp = QImage();
        return image;
    }
    // Any picture format Qt reads (bitmap, PNG, JPEG); raises EFOpenError
    // with the file name when the file cannot be read as a picture.
    static std::unique_ptr<Kind> LoadFromFile(const QString& fName) {
        auto image = std::make_unique<Kind>();
        image->Assign(detail::ReadPictureFile(fName));
        return image;
    }
    std::unique_ptr<TLumoBitmap> Clon() const override {
        return std::make_unique<Kind>(static_cast<const Kind&>(*this));
    }
};

class TThumbBitmap final : public TLumoBitmapOf<TThumbBitmap> {};

// The exposure record of the HDR series an image was rendered from.
struct THDRInfo {
    double MaxExposure = 0.0;  // the first (longest) frame
    double MinExposure = 0.0;  // the last (shortest) frame
    double Decades = 0.0;      // of the logarithmic rendering; 0 when not from a series
};

class TSampleBitmap final : public TLumoBitmapOf<TSampleBitmap> {
public:
    std::unique_ptr<TSampleBitmap> CreateCopy() const {
        return std::make_unique<TSampleBitmap>(*this);
    }

    // The image as an 8-bit grey-palette PNG, with the "hEXP" and "hDEC"
    // texts when hdr.Decades > 0.
    TPngImage AsPng() const;
    // The pseudo-colour rendering as a 24-bit PNG, with the texts whenever
    // hdr.Decades is not 0.
    TPngImage AsPseudoColorPng() const;

    // A new image of the same size with the picture turned a degrees
    // counter-clockwise about the centre, sampled bilinearly in Singles;
    // parts that come from outside the picture are 0. Its hdr is all zero.
    std::unique_ptr<TSampleBitmap> Rotated(float a) const;

    THDRInfo hdr;
};

// A thumbnail: the bitmap fitted and centred on white in an
// AWidth x AWidth grey image.
std::unique_ptr<TThumbBitmap> CreateThumbBitmap(const QImage& Bitmap, int AWidth);

}  // namespace zentrel
