// The last steps of the plate camera's frame processing: the statistics over
// the mask and the plate image cut to the mask's box, stretched to 0..254
// with 255 outside the plate (colour: 65535 in all channels outside).
#include <algorithm>

#include "cameras/application/PlateCamera.h"
#include "cameras/application/PixelRounding.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

struct TMaskStatistics {
    int Left = 0, Top = 0, Right = -1, Bottom = -1;  // the box; Right < 0 when no cell is masked
    int32_t Smallest = 65535, Largest = 0;
    int32_t SmallestChannel = 65535, LargestChannel = 0;
};

TMaskStatistics MaskStatistics(const TByteMatrix& Mask, const std::vector<uint16_t>& Wbuf1,
                               const TRGB48* Colour, int W) {
    TMaskStatistics s;
    s.Left = W;
    s.Top = int(Mask.size());
    for (int y = 0; y < int(Mask.size()); ++y) {
        const TByteVector& row = Mask[size_t(y)];
        for (int x = 0; x < W; ++x) {
            if (row[size_t(x)] == 0) continue;
            s.Left = std::min(s.Left, x);
            s.Right = std::max(s.Right, x);
            s.Top = std::min(s.Top, y);
            s.Bottom = std::max(s.Bottom, y);
            const int32_t v = Wbuf1[size_t(y) * W + x];
            s.Smallest = std::min(s.Smallest, v);
            s.Largest = std::max(s.Largest, v);
            if (!Colour) continue;
            const TRGB48& p = Colour[size_t(y) * W + x];
            s.SmallestChannel = std::min({s.SmallestChannel, int32_t(p.Blue), int32_t(p.Green), int32_t(p.Red)});
            s.LargestChannel = std::max({s.LargestChannel, int32_t(p.Blue), int32_t(p.Green), int32_t(p.Red)});
        }
    }
    if (s.Largest == s.Smallest) s.Largest = s.Smallest + 1;
    if (s.LargestChannel == s.SmallestChannel) s.LargestChannel = s.SmallestChannel + 1;
    return s;
}

}  // namespace

void TPlateCamera::Stretch(TImageData& Frame, bool Colour, int W) {
    const TMaskStatistics s = MaskStatistics(Mask, Wbuf1, Colour ? Frame.cimage.data() : nullptr, W);
    Frame.Histogram.fill(0);
    const int boxWidth = s.Right < 0 ? 0 : s.Right - s.Left + 1;
    const int boxHeight = s.Right < 0 ? 0 : s.Bottom - s.Top + 1;
    const double scale = 254.0 / double(s.Largest - s.Smallest);
    const bool positive = PositiveImage;
    int64_t sum = 0, counted = 0;
    size_t k = 0;
    for (int y = s.Top; y < s.Top + boxHeight; ++y)
        for (int x = s.Left; x < s.Left + boxWidth; ++x, ++k) {
            if (Mask[size_t(y)][size_t(x)] == 0) {
                Frame.bwimage[k] = 255;
                continue;
            }
            const int32_t t = std::min(int32_t(RoundSmall(scale * (Wbuf1[size_t(y) * W + x] - s.Smallest))), 254);
            const uint8_t level = uint8_t(positive ? t : 254 - t);
            Frame.bwimage[k] = level;
            ++Frame.Histogram[level];
            sum += level;
            ++counted;
        }
    Frame.Info.Width = boxWidth;
    Frame.Info.Height = boxHeight;
    Frame.Info.OverflowCount = Frame.Histogram[254];
    Frame.Info.Intensity = counted > 0 ? double(sum) / double(counted) : 0.0;
    if (!Colour) return;
    // The colour image is cut in place: each pixel moves to an index at or
    // before its own, after every pixel before it has been read.
    const double channelScale = 254.0 / double(s.LargestChannel - s.SmallestChannel);
    const TRGB48 outside{65535, 65535, 65535};
    k = 0;
    for (int y = s.Top; y < s.Top + boxHeight; ++y)
        for (int x = s.Left; x < s.Left + boxWidth; ++x, ++k)
            Frame.cimage[k] = Mask[size_t(y)][size_t(x)] == 0
                                  ? outside
                                  : (Frame.cimage[size_t(y) * W + x] - s.SmallestChannel) * channelScale;
}

}  // namespace zentrel
