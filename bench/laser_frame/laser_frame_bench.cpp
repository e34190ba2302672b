// The laser camera's ProcessFrame of a 512 x 512 frame of 12-bit samples (a
// scatter ring round a laser spot, mapped to 8 bits linearly), in
// microseconds per frame. The peer, measured in the same run, is a plain
// pass over the same samples that maps each one and computes each pixel's
// distance from the centre, its radius index and zone as it goes, for the
// same sums. Centring a laser on one colony takes many such frames.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "DriverTestSupport.h"
#include "RecordingReporter.h"
#include "cameras/application/LaserCamera.h"

namespace {

using namespace zentrel;

constexpr int Side = 512;
constexpr int SpotRadius = 40;

// A spot of 3000 within SpotRadius, a ring of 2000 at radius 150, 200 elsewhere.
uint16_t Sample(int x, int y) {
    const double r = std::hypot(x - 255.5, y - 255.5);
    if (r <= SpotRadius) return 3000;
    return uint16_t(200 + 1800 * std::exp(-(r - 150) * (r - 150) / 800.0));
}

struct TLaserFrameBench {
    TLaserFrameBench() {
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) Driver.Buf[size_t(y) * Side + x] = Sample(x, y);
        Laser.SetLaserDiameter((2 * SpotRadius + 1) * Driver.PixelPitch());
        TImageData first;
        Laser.ProcessFrame(first);  // the tables are made once, before the timing
    }
    test::TProgramSettings Settings;
    test::TSensorDriver Driver{test::TSensor{.Width = Side, .Height = Side, .Bits = 12}};
    TLaserCamera Laser{nullptr, &Driver, 2, false};
};

TLaserFrameBench& Bench() {
    static TLaserFrameBench bench;
    return bench;
}

void BM_ProcessFrame(benchmark::State& state) {
    TImageData frame;
    for (auto _ : state) {
        Bench().Laser.ProcessFrame(frame);
        benchmark::DoNotOptimize(frame.Info.midrad);
    }
}

// The sums of the camera's pass, each pixel's geometry computed in place.
struct TPlainSums {
    double W = 0, Wx = 0, Wy = 0, M2 = 0, M3 = 0, V = 0, V2 = 0, D2V = 0, Ring = 0;
    std::array<int32_t, 256> Histogram{};
    std::vector<double> Radial = std::vector<double>(Side / 2 + 1);
};

TPlainSums PlainPass(const uint16_t* samples) {
    TPlainSums s;
    const double mid = (Side - 1) / 2.0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const double d2 = (x - mid) * (x - mid) + (y - mid) * (y - mid), d = std::sqrt(d2);
            if (d > mid) continue;
            const int v = samples[size_t(y) * Side + x] >> 4;
            const double tx = (x - mid) / mid, ty = (y - mid) / mid;
            ++s.Histogram[size_t(v)];
            s.W += v, s.Wx += v * x, s.Wy += v * y;
            s.M2 += v * (tx * tx + ty * ty);
            s.M3 += v * (tx * tx * tx + ty * ty * ty);
            s.V += v, s.V2 += v * v, s.D2V += d2 * v;
            s.Radial[size_t(std::lround(d))] += v;
            if (d > SpotRadius) s.Ring += v;
        }
    return s;
}

void BM_PlainPass(benchmark::State& state) {
    for (auto _ : state) {
        TPlainSums sums = PlainPass(Bench().Driver.Buf);
        benchmark::DoNotOptimize(sums);
    }
}

BENCHMARK(BM_ProcessFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PrintSummary(const TRecordingReporter& reporter) {
    const double ours = reporter.Seconds("BM_ProcessFrame"), peer = reporter.Seconds("BM_PlainPass");
    if (ours <= 0 || peer <= 0) return;
    std::printf("Laser camera ProcessFrame of %d x %d 12-bit: %.0f us per frame; plain per-pixel pass %.0f us; "
                "peer time / ours = %.2f\n",
                Side, Side, ours * 1e6, peer * 1e6, peer / ours);
}

}  // namespace

int main(int argc, char** argv) {
    return RunAndSummarise(argc, argv, PrintSummary);
}
