#pragma once
// TImageData: one processed camera frame. It holds the 8-bit image (rows top
// to bottom), the colour image (blue, green, red 16-bit words per pixel), the
// histogram of the 8-bit image, the laser camera's radial profile, the
// acquisition record and the error of the take that filled it (0 success,
// 1 the stage did not reach the point, 2 the camera gave no frame). The
// bitmaps Im and Colorim are made on first use.
//
// A frame is used by one thread at a time; the live image of a camera is
// handed between threads through its Info.NewImage flag (UGetPicture.h).

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/plates/ImageInfo.h"
#include "core/numerics/SignalHelpers.h"
#include "imaging/images/Bayer.h"
#include "platform/PointTypes.h"
#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

class TVideoDevice;

using TShowMatrixEvent = std::function<void(const TByteMatrix& Matrix)>;

class TImageData {
public:
    QImage Im;       // grey bitmap, see GetBitmap
    QImage Colorim;  // 24-bit colour bitmap, see GetColorBitmap
    int32_t fSize = 0;
    std::vector<uint8_t> bwimage;  // fSize bytes
    std::vector<TRGB48> cimage;    // fSize pixels
    TImageInfo Info;
    TByteHistogram Histogram{};
    std::vector<double> RadialProfile;
    std::vector<int32_t> RadialCount;
    int32_t Error = 0;
    TVideoDevice* Camera = nullptr;
    TShowMatrixEvent OnShowMatrix;

    int Width() const { return Info.Width; }
    int Height() const { return Info.Height; }
    int32_t Size() const { return fSize; }
    int32_t ImageSize() const { return Info.Width * Info.Height; }

    // Frees both buffers and allocates N pixels in each when N differs from
    // the present size (none for 0 or less).
    void SetSize(int32_t N);
    // Width and height in Info, and the buffers sized for them.
    void SetFrameSize(int W, int H);
    // Copies Src, but not its Info.NewImage: that flag is this frame's own
    // hand-off state (the live image's, see UGetPicture.h).
    void Assign(const TImageData& Src);
    // Fills both buffers with the byte C.
    void Erase(uint8_t C);
    // Takes over the grey values and size of a bitmap as a grey 8-bit frame.
    void Import(const QImage& B);
    // Counts the 8-bit image into Histogram; 255 is left out when told.
    void RebuildHistogram(bool Count255);

    QImage& GetBitmap();
    QImage& GetColorBitmap();
    TByteMatrix AsByteMatrix(int Halvings = 0) const;
    TDoubleMatrix AsMatrix() const;
    // Raises "Wrong Matrix Height" or "Wrong Matrix Width", changing nothing,
    // when M's size differs from the frame's.
    void FromMatrix(const TDoubleMatrix& M);
    TByteMatrix AsByteMatrixHistogramCutBackground() const;
    TByteMatrix AsByteMatrixPolyBackground(int Order) const;
    QImage& GetBitmapBackgroundCut();
    QImage& GetBitmapPolyBackgroundCut();

    int Median() const;
    int ScatterRadius(double Part) const;
    int Density(int Radius) const;
    double Diameter() const;
    QString DiameterStr() const;
    void InvertSpecial();
    int32_t GetHistogramMax(int Lo, int Hi) const;
    int GetHistogramMaxInd(int Lo, int Hi) const;
    int GetGreyLevel(int Lo, int Hi) const;
    int64_t Integral() const;
    double RadialSum() const;
    std::vector<int32_t> GetHistogramColorImage(uint16_t Ignore) const;
    uint8_t GetPixel8(int X, int Y) const;
    void SetPixel8(int X, int Y, uint8_t V);
    TRGB48 GetPixel48(int X, int Y) const;
    void SetPixel48(int X, int Y, const TRGB48& V);
    TPointF CenterOfSymmetry(double Threshold);
    int Breakaway() const;
    float NonZeroAverageGradient() const;
    void MakeUpImage();

private:
    bool Inside(int X, int Y) const {
        return X >= 0 && Y >= 0 && X < Width() && Y < Height() && size_t(Y) * Width() + X < bwimage.size();
    }
    // Whether the buffers hold Width x Height pixels.
    bool Filled() const { return size_t(std::max(ImageSize(), 0)) <= bwimage.size(); }
    void CopyInfoButNewImage(const TImageInfo& Src);
    // Im made white on first use.
    void CreateBitmap();
    void FillBitmap(const TByteMatrix& M);
};

}  // namespace zentrel
