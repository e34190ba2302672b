#include "SimFrame.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace zentrel::sim {

namespace {

constexpr double FullWell = 10000.0;  // electrons at the full scale
constexpr double ReadNoise = 10.0;    // electrons
// Colour channels of a Bayer sensor under the white plate light.
constexpr double RedGain = 0.85, GreenGain = 1.0, BlueGain = 0.7;

struct TRegion {
    int Left, Top, Width, Height, Binning;
};

// The noise's standard deviation in counts at each whole count value of a
// binned pixel (they are whole: sums of rounded sensor counts, cut at the
// format's top): a table when the frame has more pixels than the format has
// values, computed per pixel otherwise.
class TNoiseScale {
public:
    TNoiseScale(double level, double top, size_t pixels) : FLevel(level), FElectrons(FullWell / top) {
        if (level <= 0 || pixels <= size_t(top)) return;
        FTable.resize(size_t(top) + 1);
        for (size_t v = 0; v < FTable.size(); ++v) FTable[v] = Compute(double(v));
    }
    double Sigma(double v) const { return v >= 0 && v < double(FTable.size()) ? FTable[size_t(v)] : Compute(v); }

private:
    double Compute(double v) const {
        return FLevel * std::sqrt(v * FElectrons + ReadNoise * ReadNoise) / FElectrons;
    }
    double FLevel, FElectrons;  // electrons per count
    std::vector<double> FTable;
};

uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A number of mean 0 and variance 1 for pixel index of the frame with key:
// the sum of four uniform numbers (16 bits each of one hash), close enough
// to normal for camera noise and much cheaper than a logarithm and a cosine.
double Gauss(uint32_t key, uint64_t index) {
    const uint64_t h = SplitMix((uint64_t(key) << 32) ^ SplitMix(index));
    const double sum = double(h & 0xFFFF) + double((h >> 16) & 0xFFFF) + double((h >> 32) & 0xFFFF) + double(h >> 48);
    return (sum / 65536.0 - 2.0) * 1.7320508075688772;  // sqrt(3): the sum's variance is 4 / 12
}

// x rounded to a whole number in the current rounding mode, as std::nearbyint
// gives it, for |x| < 2^51: adding and taking away 1.5 x 2^52 leaves no
// fraction bits. Inline, where nearbyint is a library call per pixel.
double RoundWhole(double x) {
    constexpr double Shift = 6755399441055744.0;
    return (x + Shift) - Shift;
}

// The channel gain of sensor pixel (x, y).
double Channel(TSimBayer bayer, int x, int y) {
    if (bayer == TSimBayer::None) return 1.0;
    const bool odd = (x & 1) != (y & 1);
    if (odd) return GreenGain;
    const bool firstRow = (y & 1) == 0;
    const bool red = (bayer == TSimBayer::RG) == firstRow;
    return red ? RedGain : BlueGain;
}

QString Check(const TSimFrameRequest& r, int width, int height) {
    if (r.Bayer == TSimBayer::None ? (r.Bits < 8 || r.Bits > 16) : (r.Bits != 8 && r.Bits != 12))
        return QStringLiteral("unsupported pixel format");
    if (r.Binning < 1 || r.Binning > 8) return QStringLiteral("binning must be 1 to 8");
    if (r.Left < 0 || r.Top < 0 || r.Width < 0 || r.Height < 0 || r.Left + r.Width > width ||
        r.Top + r.Height > height)
        return QStringLiteral("region outside the sensor");
    if (!(r.Exposure >= 0) || !(r.Gain >= 0) || !std::isfinite(r.Exposure) || !std::isfinite(r.Gain))
        return QStringLiteral("bad exposure or gain");
    return {};
}

// Where binned pixel (x, y) of a columns x rows picture goes in the frame:
// flipped, then turned clockwise by quarter turns.
struct TArrangement {
    int Columns, Rows, Turns, Width;
    bool FlipX, FlipY;
    size_t Index(int x, int y) const {
        const int fx = FlipX ? Columns - 1 - x : x, fy = FlipY ? Rows - 1 - y : y;
        int ox = fx, oy = fy;
        if (Turns == 1) ox = Rows - 1 - fy, oy = fx;
        if (Turns == 2) ox = Columns - 1 - fx, oy = Rows - 1 - fy;
        if (Turns == 3) ox = fy, oy = Columns - 1 - fx;
        return size_t(oy) * Width + ox;
    }
};

// Binned rows first .. last - 1, each pixel straight to its place in out.
void RenderRows(const TSimFrameRequest& r, const TRegion& g, const TSensorRow& row, TSensorNoise noise,
                const TNoiseScale& scale, const TArrangement& place, int first, int last, uint16_t* out) {
    const double top = double((1u << r.Bits) - 1);
    const int columns = g.Width / g.Binning, span = columns * g.Binning;
    std::vector<double> light(static_cast<size_t>(span)), sum(static_cast<size_t>(columns));
    for (int by = first; by < last; ++by) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int k = 0; k < g.Binning; ++k) {
            const int y = g.Top + by * g.Binning + k;
            row(y, g.Left, g.Left + span, light.data());
            // The channel gains of the row's even and odd sensor columns.
            const double gains[2] = {Channel(r.Bayer, 0, y), Channel(r.Bayer, 1, y)};
            // Column by binned column: no division per pixel, the same sums in
            // the same order. A dark pixel adds nothing (the laser camera's
            // frames are dark but for the beam).
            const double* in = light.data();
            for (int bx = 0, i = 0; bx < columns; ++bx) {
                double binned = sum[size_t(bx)];
                for (int j = 0; j < g.Binning; ++j, ++i)
                    if (in[i] > 0) binned += RoundWhole(std::min(in[i] * gains[(g.Left + i) & 1], 1.0) * top);
                sum[size_t(bx)] = binned;
            }
        }
        for (int bx = 0; bx < columns; ++bx) {
            double v = std::min(sum[size_t(bx)], top);
            if (noise.Level > 0) v += scale.Sigma(v) * Gauss(noise.Key, uint64_t(by) * columns + bx);
            out[place.Index(bx, by)] = uint16_t(std::clamp(RoundWhole(v), 0.0, top));
        }
    }
}

}  // namespace

TSimFrame RenderSensor(const TSimFrameRequest& request, int width, int height, const TSensorRow& row,
                       TSensorNoise noise) {
    TSimFrame frame;
    frame.Bits = request.Bits;
    frame.Error = Check(request, width, height);
    if (!frame.Error.isEmpty()) return frame;
    const TRegion g{request.Left, request.Top, request.Width ? request.Width : width - request.Left,
                    request.Height ? request.Height : height - request.Top, request.Binning};
    const int columns = g.Width / g.Binning, rows = g.Height / g.Binning;
    const int turns = ((request.QuarterTurns % 4) + 4) % 4;
    frame.Width = turns % 2 ? rows : columns;
    frame.Height = turns % 2 ? columns : rows;
    frame.Pixels.resize(size_t(columns) * rows);
    const TArrangement place{columns, rows, turns, frame.Width, request.FlipX, request.FlipY};
    // Rows in equal shares, one per thread; each pixel depends only on its place and the noise key.
    const int threads = std::clamp(request.Threads > 0 ? request.Threads : int(std::thread::hardware_concurrency()),
                                   1, std::max(rows, 1));
    const int chunk = (rows + threads - 1) / threads;
    const TNoiseScale scale(noise.Level, double((1u << request.Bits) - 1), frame.Pixels.size());
    std::vector<std::thread> workers;
    for (int first = chunk; first < rows; first += chunk)
        workers.emplace_back(RenderRows, std::cref(request), std::cref(g), std::cref(row), noise, std::cref(scale),
                             std::cref(place), first, std::min(rows, first + chunk), frame.Pixels.data());
    RenderRows(request, g, row, noise, scale, place, 0, std::min(rows, chunk), frame.Pixels.data());
    for (std::thread& w : workers) w.join();
    return frame;
}

}  // namespace zentrel::sim
