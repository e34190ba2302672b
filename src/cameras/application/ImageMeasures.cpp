// The measures of a processed frame: histogram statistics, the laser
// camera's radial measures, the centre of symmetry, the breakaway level and
// the mean gradient, and the synthetic test frame.
#include <algorithm>
#include <cmath>
#include <random>

#include "cameras/application/ImageData.h"
#include "cameras/drivers/VideoDevice.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// Keeps a level usable as a histogram index. A range wholly above the scale, such as 300 to 400,
// shrinks to bin 255 alone.
int ClampLevel(int level) { return std::clamp(level, 0, 255); }

}  // namespace

// Returns the first level at which the running count reaches half of the frame's pixels. With 100
// pixels, 30 at level 10 and 25 at level 20, the sums are 30 and 55, so the result is 20. Pixels
// left out of the histogram still count in the half; if the sum never reaches it, the result is
// 255.
int TImageData::Median() const {
    const int64_t half = ImageSize() / 2;
    int64_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += Histogram[size_t(i)];
        if (sum >= half) return i;
    }
    return 255;
}

int TImageData::ScatterRadius(double Part) const {
    const size_t n = std::min(RadialProfile.size(), RadialCount.size());
    if (n == 0) return 0;
    const double target = double(Info.PixelCount) * Info.Intensity * Part;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        // Tested before ring i is added, so the result is the number of rings needed. With ring
        // light 10, 30, 60 and a target of 40, the sum is 40 on reaching i = 2, which is returned.
        // A target first met by the last ring, or not at all, gives n - 1.
        if (sum >= target) return int(i);
        sum += RadialProfile[i] * RadialCount[i];
    }
    return int(n - 1);
}

// Averages the profile over the cells up to Radius, each ring weighted by its cell count: means 10
// and 20 with 1 and 4 cells give 90 / 5 = 18. A radius past the profile uses all of it; a negative
// one gives 0.
int TImageData::Density(int Radius) const {
    const int n = int(std::min(RadialProfile.size(), RadialCount.size()));
    double sum = 0;
    int64_t count = 0;
    for (int i = 0; i <= std::min(Radius, n - 1); ++i) {
        sum += RadialProfile[size_t(i)] * RadialCount[size_t(i)];
        count += RadialCount[size_t(i)];
    }
    return count <= 0 ? 0 : RoundToInt32(sum / double(count));
}

double TImageData::Diameter() const {
    // The count in bin 255 serves as the area in pixels, so the result depends on that bin having
    // been filled.
    return Camera ? Camera->PixelAreaToDiameter(Histogram[255], Info.Binning) : 0.0;
}

QString TImageData::DiameterStr() const { return QString::number(Diameter(), 'f', 5); }

void TImageData::InvertSpecial() {
    const size_t n = std::min(size_t(std::max(ImageSize(), 0)), bwimage.size());
    for (size_t i = 0; i < n; ++i)
        if (bwimage[i] != 255) bwimage[i] = uint8_t(254 - bwimage[i]);
    RebuildHistogram(false);
}

int32_t TImageData::GetHistogramMax(int Lo, int Hi) const {
    if (Hi < Lo) return 0;
    return *std::max_element(Histogram.begin() + ClampLevel(Lo), Histogram.begin() + ClampLevel(Hi) + 1);
}

int TImageData::GetHistogramMaxInd(int Lo, int Hi) const {
    if (Hi < Lo) return 0;
    // Equal counts give the lowest level. A result of 0 may mean level 0 or a reversed range.
    return int(std::max_element(Histogram.begin() + ClampLevel(Lo), Histogram.begin() + ClampLevel(Hi) + 1) -
               Histogram.begin());
}

int TImageData::GetGreyLevel(int Lo, int Hi) const {
    int64_t weighted = 0, counts = 0;
    // Lo <= Hi is tested on the unclamped values: 300 to 260 would otherwise clamp to 255 at both
    // ends and count that bin.
    for (int i = ClampLevel(Lo); i <= ClampLevel(Hi) && Lo <= Hi; ++i) {
        weighted += int64_t(i) * Histogram[size_t(i)];
        counts += Histogram[size_t(i)];
    }
    // The mean is cut to a whole level: one pixel at 10 and two at 20 give 50 / 3 = 16. Without
    // counts weighted is 0 as well, so 0 is returned.
    return int(counts == 0 ? weighted : weighted / counts);
}

int64_t TImageData::Integral() const {
    int64_t sum = 0;
    for (int i = 0; i < 256; ++i) sum += int64_t(i) * Histogram[size_t(i)];
    return sum;
}

double TImageData::RadialSum() const {
    double sum = 0;
    for (double v : RadialProfile) sum += v;
    return sum;
}

std::vector<int32_t> TImageData::GetHistogramColorImage(uint16_t Ignore) const {
    if (!Info.Color) return {};
    // One bin per level of the bit depth, 4096 for 12 bits; a mean level beyond the table is
    // dropped below.
    std::vector<int32_t> counts(size_t(1) << std::clamp(Info.BitResolution, 1, 16), 0);
    const size_t n = std::min(size_t(std::max(ImageSize(), 0)), cimage.size());
    for (size_t i = 0; i < n; ++i) {
        const TRGB48& c = cimage[i];
        if (c.Blue == Ignore || c.Green == Ignore || c.Red == Ignore) continue;
        const size_t level = (size_t(c.Blue) + c.Green + c.Red) / 3;
        if (level < counts.size()) ++counts[level];
    }
    return counts;
}

// Compares each pixel of the upper half with its mirror image through the centre, and lets each
// pair vote for a point on the line between them. The centroid of the votes, weighted by the
// pair's brightness, is stored in Info.Symmetry and returned. Without votes it is the middle of
// the image. The middle row of an odd height takes no part.
TPointF TImageData::CenterOfSymmetry(double Threshold) {
    const int W = Width(), H = Height();
    const double xc = (W - 1) / 2.0, yc = (H - 1) / 2.0;
    const double R = std::floor(std::min(W - 1, H - 1) / 2.0);
    std::vector<double> B(size_t(std::max(ImageSize(), 0)), 0.0);
    for (int y = 0; Filled() && y < H / 2; ++y)
        for (int x = 0; x < W; ++x) {
            const double h = GetPixel8(x, y), l = GetPixel8(W - 1 - x, H - 1 - y);
            // The second test prevents a division by zero for two black pixels when Threshold is 0
            // or less.
            if (h + l < Threshold || h + l <= 0) continue;
            const double r = std::hypot(y - yc, x - xc);
            // The vote lies R times the pair's contrast from the centre, on the side of the dimmer
            // pixel. With h = 50 and l = 150 the contrast is 0.5, so it lands half of R out
            // towards (x, y); equal pixels vote for the centre.
            const double s = (r > 0 ? R / r : r) * (l - h) / (h + l);
            const int bx = std::clamp(int(Round(xc + (x - xc) * s)), 0, W - 1);
            const int by = std::clamp(int(Round(yc + (y - yc) * s)), 0, H - 1);
            B[size_t(by) * W + bx] += h + l;
        }
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double b = B[size_t(y) * W + x];
            sum += b;
            sx += b * x;
            sy += b * y;
        }
    Info.Symmetry = sum > 0 ? TPointF{float(sx / sum), float(sy / sum)} : TPointF{float(xc), float(yc)};
    return Info.Symmetry;
}

int TImageData::Breakaway() const {
    const int64_t i = Round(Info.Intensity);
    // The order of the tests keeps the index within 2..128.
    if (i > 128 || (i > 1 && Histogram[0] < Histogram[size_t(i)])) return 255;
    const double a = Histogram[0], s = Histogram[1];
    if (a == 0) return 255;
    if (s == 0) return 0;
    // With 100 pixels at level 0 and 127 at level 1 the result is 255 - 100 = 155; the more zeros
    // per one, the lower the level.
    return int(std::clamp<int64_t>(Round(255 - a * 127 / s), 0, 255));
}

float TImageData::NonZeroAverageGradient() const {
    const int W = Width(), H = Height();
    double sum = 0;
    int64_t count = 0;
    for (int y = 1; Filled() && y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            const int dy = GetPixel8(x, y - 1) - GetPixel8(x, y + 1);
            const int dx = GetPixel8(x + 1, y) - GetPixel8(x - 1, y);
            // The squared length of the unhalved central differences, without a root: dx = 3 and
            // dy = 4 give 25. Flat pixels are left out of the mean, and the border is skipped for
            // lack of neighbours.
            const int g = dy * dy + dx * dx;
            if (g > 0) {
                sum += g;
                ++count;
            }
        }
    return count == 0 ? 0.0f : float(sum / double(count));
}

// Draws a noisy grey disc of radius 100 on black, its centre shifted at random from the middle.
// The frame must have its size beforehand, and each call seeds anew, so the images differ.
void TImageData::MakeUpImage() {
    std::mt19937 random{std::random_device{}()};
    std::normal_distribution<double> offset(0.0, 10.0), grey(128.0, 30.0);
    const double cx = (Width() - 1) / 2.0 + offset(random), cy = (Height() - 1) / 2.0 + offset(random);
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            SetPixel8(x, y, std::hypot(x - cx, y - cy) <= 100 ? RoundToByte(grey(random)) : 0);
    RebuildHistogram(false);
}

}  // namespace zentrel
