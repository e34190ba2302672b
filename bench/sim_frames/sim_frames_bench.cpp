// Frames per second of the simulated instrument's cameras, on one render
// thread and on all cores: a 1024 x 1280 plate-camera frame of a plate with
// 300 colonies in mono 8 and in Bayer RG 12, and a 2048 x 2048 laser-camera
// frame at binning 4 on a colony. The camera benchmarks subtract these from
// their own frame times. The peer is the synthetic plate generator of the
// colony-count benchmark (tools/synthetic_plate) drawing a 1024 x 1024
// photograph with 300 colonies on one thread; the summary gives each
// frame's time per megapixel over the peer's.

#include "CameraFrames.h"
#include "RecordingReporter.h"
#include "SimWorld.h"
#include "SyntheticPlate.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace zentrel::sim;

constexpr int Colonies = 300;

// A model-2 world with the plate under the plate camera, both lights on
// and the colony nearest the plate centre under the beam for the laser frames.
struct TBenchWorld {
    explicit TBenchWorld(bool underBeam) {
        World.Optics().SetScene(0, ColonyPlate(7, Colonies));
        World.Stage().SetSwitch(TSimSwitch::PlateLight, true);
        World.Stage().SetSwitch(TSimSwitch::Laser, true);
        const TSimSideGeometry g = World.Optics().Geometry().Sides[0];
        const TSimColony c = World.Optics().Scene(0)->Colonies[4];  // one near the centre
        const double x = underBeam ? g.Laser.BeamX - c.X : g.Plate.AxisX, y = underBeam ? g.Laser.BeamY + c.Y : g.Plate.AxisY;
        World.Stage().SetXY(std::llround(x / 0.0025), std::llround(y / 0.0025));
    }
    TSimWorld World;
};

int Threads(const benchmark::State& state) {
    return state.range(0) ? int(state.range(0)) : int(std::thread::hardware_concurrency());
}

void RunFrames(benchmark::State& state, bool laser, int bits, TSimBayer bayer, int binning, double megapixels) {
    TBenchWorld bench(laser);
    TSimFrameRequest request;
    request.Bits = bits;
    request.Bayer = bayer;
    request.Binning = binning;
    request.Exposure = laser ? 0.0005 : 0.01;
    request.Threads = Threads(state);
    for (auto _ : state) {
        const TSimFrame frame = laser ? RenderLaserFrame(bench.World, request) : RenderPlateFrame(bench.World, request);
        benchmark::DoNotOptimize(frame.Pixels.data());
    }
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MP/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlateMono8(benchmark::State& state) { RunFrames(state, false, 8, TSimBayer::None, 1, 1024 * 1280 / 1e6); }
void BM_PlateBayer12(benchmark::State& state) { RunFrames(state, false, 12, TSimBayer::RG, 1, 1024 * 1280 / 1e6); }
void BM_LaserBinning4(benchmark::State& state) { RunFrames(state, true, 16, TSimBayer::None, 4, 2048 * 2048 / 1e6); }

void BM_SyntheticPlatePeer(benchmark::State& state) {
    uint32_t seed = 1;
    for (auto _ : state) {
        const auto plate = zentrel::bench::MakeSyntheticPlate(1024, Colonies, seed++);
        benchmark::DoNotOptimize(plate.Image.constBits());
    }
    state.counters["MP/s"] = benchmark::Counter(1024 * 1024 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PlateMono8)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlateBayer12)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaserBinning4)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SyntheticPlatePeer)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary(const TRecordingReporter& reporter) {
    const double peer = reporter.Seconds("BM_SyntheticPlatePeer") / (1024 * 1024 / 1e6);
    const struct {
        const char* name;
        const char* what;
        double megapixels;
    } rows[] = {{"BM_PlateMono8", "plate 1024 x 1280 mono 8", 1024 * 1280 / 1e6},
                {"BM_PlateBayer12", "plate 1024 x 1280 Bayer RG 12", 1024 * 1280 / 1e6},
                {"BM_LaserBinning4", "laser 2048 x 2048 binning 4", 2048 * 2048 / 1e6}};
    for (const auto& row : rows)
        for (const char* threads : {"1", "0"}) {
            const std::string name = std::string(row.name) + "/threads:" + threads;
            const double seconds = reporter.Seconds(name);
            if (seconds <= 0) continue;
            std::printf("%s, %s: %.1f frames/s", row.what, *threads == '1' ? "one thread" : "all cores", 1 / seconds);
            if (peer > 0) std::printf(", time per megapixel / synthetic plate generator's = %.2f", seconds / row.megapixels / peer);
            std::printf("\n");
        }
}

}  // namespace

int main(int argc, char** argv) {
    return RunAndSummarise(argc, argv, PrintSummary);
}
