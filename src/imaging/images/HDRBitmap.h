#pragma once
// A high-dynamic-range image accumulated from 8-bit frames of one scene taken
// at different exposures, and its renderings: linear over 24 bits,
// logarithmic over a number of decades, and a row-derivative compression.
// A value record; each holder uses its own on one thread at a time.

#include "platform/numerics/MatrixTypes.h"

#include <QImage>
#include <cstdint>
#include <span>

namespace zentrel {

struct TDoubleBitmap {
    // Values in grey levels of the reference exposure; -1 marks a pixel not set.
    TDoubleMatrix map;
    TDoubleMatrix drx;  // row derivative used by GetBitmapDerivSinh
    double fExposure = 0.0;      // exposure of the first frame added; 0 when none
    double LastExposure = 0.0;   // exposure of the latest frame added
    double SavedExposure = 0.0;  // set by the caller: the camera exposure before the series
    double decades = 0.0;        // decades of the logarithmic rendering
    int32_t Saturated = 0;       // pixels never set, counted by Finale
    double Intensity = 0.0;      // mean value after Finale
    bool Finalized = false;
    double Rawmax = 0.0;  // largest set value (at least 0)
    double Rawmin = 0.0;  // smallest set value

    static TDoubleBitmap Create(double adecades);

    int Height() const { return static_cast<int>(map.size()); }
    int Width() const { return map.empty() ? 0 : static_cast<int>(map[0].size()); }

    void Erase();
    // Adds one frame of aWidth x aHeight bytes, top row first. Nothing happens
    // for an exposure that is not positive or a buffer shorter than the frame.
    void Add(double Exposure, std::span<const uint8_t> Bitmap, int aWidth, int aHeight);
    // Fixes Rawmin and Rawmax, gives unset pixels Rawmax (counted in
    // Saturated) and computes Intensity.
    void Finale();

    // Renderings; all but GetMatrixLog raise "HDR Bitmap was not finalized"
    // before Finale, and an empty record gives a null image.
    QImage GetBitmapLin() const;  // 32 bits, each pixel a 24-bit value
    QImage GetBitmapLog() const;  // 8-bit grey
    TDoubleMatrix GetMatrixLog();  // 0..255; runs Finale itself when needed
    QImage GetBitmapDerivSinh();   // 8-bit grey; map is replaced by the rendered values

    // Per row: the first value kept, then the differences m[j] - m[j-1].
    static TDoubleMatrix DerivX(const TDoubleMatrix& m);
    // Per row: the first value kept, then the running sums.
    static TDoubleMatrix IntegrateX(const TDoubleMatrix& m);

private:
    void CheckFinalized() const;
    TDoubleMatrix LogValues() const;
};

}  // namespace zentrel
