#pragma once
// A camera frame of the simulated instrument and the request for one: the
// sensor region (ROI, in sensor pixels), binning, flips, quarter turn,
// pixel format (mono 8 to 16 bit, Bayer RG or BG in 8 or 12 bit), exposure
// and gain. The sensor's pixels are read as whole numbers of the format's
// range (saturating at its top), binning adds b x b of them (saturating
// again), then shot and read noise are added, and the result is flipped
// (columns, then rows) and turned clockwise.
//
// Noise: one World().Random() number per frame, spread over the pixels by a
// counter-based hash of (number, pixel index before flipping), so a seed
// repeats frames whatever the number of render threads. The noise of a
// pixel is close to normal (a sum of four uniform numbers).

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentrel::sim {

enum class TSimBayer { None, RG, BG };

struct TSimFrameRequest {
    int Side = 0;                                  // two-sided instrument: 0 A, 1 B
    int Left = 0, Top = 0, Width = 0, Height = 0;  // ROI; a size of 0 reaches the sensor's edge
    int Binning = 1;
    bool FlipX = false, FlipY = false;
    int QuarterTurns = 0;  // clockwise
    int Bits = 8;          // 8..16; Bayer 8 or 12
    TSimBayer Bayer = TSimBayer::None;
    double Exposure = 0.01;  // seconds
    double Gain = 1.0;
    int Threads = 0;  // render threads, 0: one per core
};

struct TSimFrame {
    int Width = 0, Height = 0, Bits = 8;
    std::vector<uint16_t> Pixels;  // row by row
    QString Error;                 // a request that cannot be met: why (and no pixels)
    uint16_t At(int x, int y) const { return Pixels[size_t(y) * Width + x]; }
};

// The light on sensor row y, columns x0 .. x1 - 1, as shares of the full
// scale (before saturation), into out.
using TSensorRow = std::function<void(int y, int x0, int x1, double* out)>;

struct TSensorNoise {
    uint32_t Key = 0;
    double Level = 0.0;  // 0: none
};

// The frame of a sensor of width x height pixels whose light row gives.
TSimFrame RenderSensor(const TSimFrameRequest& request, int width, int height, const TSensorRow& row,
                       TSensorNoise noise);

}  // namespace zentrel::sim
