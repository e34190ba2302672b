// The plate camera's ProcessFrame on a 1024 x 1280 frame with flat field and
// distortion map, grey (Mono8) and colour (a BayerBG8 frame as the driver
// leaves it: the demosaiced colour buffer and its largest channel as grey),
// in milliseconds: it sets the live view's pace. The peer: the least a role
// does with a frame, each sample's low byte into the 8-bit image with every
// level counted, on the same frame.
//
// BuildMap for 1024 x 1280 from a 9 x 9 grid of calibration point pairs
// (a barrel distortion of 2 pixels in the corners), on one worker and on
// one worker per logical processor; the ratio is the speed-up.

#include <QString>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "DriverTestSupport.h"
#include "RecordingReporter.h"
#include "cameras/application/PlateCamera.h"
#include "core/threads/UMultiThread.h"

namespace {

using namespace zentrel;

constexpr int W = 1024, H = 1280;

// The calibration grid: target points and where the optics put them.
void DistortedGrid(TMap& Map) {
    Map.src.clear();
    Map.dst.clear();
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, corner = std::hypot(cx, cy);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            const double x = -cx + i * (2 * cx / 8), y = -cy + j * (2 * cy / 8);
            const double k = 1 + 2.0 / corner * std::pow(std::hypot(x, y) / corner, 2);
            Map.dst.push_back(TPointDouble(x, y));
            Map.src.push_back(TPointDouble(x * k, y * k));
        }
}

struct TRig {
    explicit TRig(bool Colour) : Driver(test::TSensor{.Width = W, .Height = H, .Bits = 8, .Colour = Colour}) {
        Plate = std::make_unique<TPlateCamera>(nullptr, &Driver, 2);
        Plate->StopLiveView();
        auto* rgb = reinterpret_cast<TRGB48*>(Driver.rgbbuf);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double r = std::hypot(x - W / 2.0, y - H / 2.0) / std::hypot(W / 2.0, H / 2.0);
                const uint16_t v = uint16_t(std::lround(200 * (1 - 0.3 * r * r)) + (x * 7 + y * 13) % 17);
                const size_t i = size_t(y) * W + x;
                Driver.Buf[i] = v;
                if (Colour) rgb[i] = {uint16_t(v * 3 / 4), v, uint16_t(v * 7 / 8)};
            }
        Driver.WhiteShading = {1.1f, 1.0f, 1.3f};
        Plate->BackgroundFrame.assign(Driver.Buf, Driver.Buf + size_t(W) * H);
        Plate->FilterBackground(9.11f);
        DistortedGrid(Plate->ImgToLaserMap);
        Plate->BuildMap();
    }
    test::TSensorDriver Driver;
    std::unique_ptr<TPlateCamera> Plate;
};


void RunProcess(benchmark::State& state, bool Colour) {
    TRig rig(Colour);
    TImageData frame;
    // The flat field works on the driver's buffers in place: each frame
    // starts from the same raw frame, restored outside the timing.
    const std::vector<uint16_t> grey(rig.Driver.Buf, rig.Driver.Buf + size_t(W) * H);
    const auto* rgb = reinterpret_cast<TRGB48*>(rig.Driver.rgbbuf);
    const std::vector<TRGB48> colour(rgb, rgb + (Colour ? size_t(W) * H : 0));
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(grey.begin(), grey.end(), rig.Driver.Buf);
        std::copy(colour.begin(), colour.end(), reinterpret_cast<TRGB48*>(rig.Driver.rgbbuf));
        state.ResumeTiming();
        rig.Plate->ProcessFrame(frame);
    }
    state.counters["width"] = frame.Width();
}

void RunLowBytePeer(benchmark::State& state, bool Colour) {
    TRig rig(Colour);
    TImageData frame;
    for (auto _ : state) {
        frame.SetFrameSize(W, H);
        for (size_t i = 0; i < frame.bwimage.size(); ++i) frame.bwimage[i] = uint8_t(rig.Driver.Buf[i] & 0xFF);
        frame.RebuildHistogram(true);
        benchmark::DoNotOptimize(frame.bwimage.data());
    }
}

void RunBuildMap(benchmark::State& state, int Workers) {
    TRig rig(false);
    TMultiThread pool(Workers);
    for (auto _ : state) {
        DistortedGrid(rig.Plate->ImgToLaserMap);
        rig.Plate->BuildMap(pool);
    }
}

void BM_ProcessMono8(benchmark::State& state) { RunProcess(state, false); }
void BM_ProcessBayerBG8(benchmark::State& state) { RunProcess(state, true); }
void BM_PeerMono8(benchmark::State& state) { RunLowBytePeer(state, false); }
void BM_PeerBayerBG8(benchmark::State& state) { RunLowBytePeer(state, true); }
void BM_BuildMapOneCore(benchmark::State& state) { RunBuildMap(state, 1); }
void BM_BuildMapAllCores(benchmark::State& state) { RunBuildMap(state, 0); }

void PrintSummary(const TRecordingReporter& reporter) {
    for (const char* kind : {"Mono8", "BayerBG8"}) {
        const double process = reporter.Seconds(std::string("BM_Process") + kind);
        const double peer = reporter.Seconds(std::string("BM_Peer") + kind);
        if (process <= 0) continue;
        std::printf("ProcessFrame 1024 x 1280 %s with flat field and map: %.2f ms (at most %.0f live frames/s); "
                    "the low-byte peer %.2f ms, ratio %.1f\n",
                    kind, process * 1e3, 1 / process, peer * 1e3, peer > 0 ? process / peer : 0.0);
    }
    const double one = reporter.Seconds("BM_BuildMapOneCore");
    const double all = reporter.Seconds("BM_BuildMapAllCores");
    if (one > 0 && all > 0)
        std::printf("BuildMap 1024 x 1280: one core %.0f ms, all %u cores %.0f ms, speed-up %.1f\n", one * 1e3,
                    std::thread::hardware_concurrency(), all * 1e3, one / all);
}

}  // namespace

int main(int argc, char** argv) {
    test::TProgramSettings settings;
    RegisterMilliseconds({{"BM_ProcessMono8", BM_ProcessMono8},
                          {"BM_PeerMono8", BM_PeerMono8},
                          {"BM_ProcessBayerBG8", BM_ProcessBayerBG8},
                          {"BM_PeerBayerBG8", BM_PeerBayerBG8},
                          {"BM_BuildMapOneCore", BM_BuildMapOneCore},
                          {"BM_BuildMapAllCores", BM_BuildMapAllCores}});
    return RunAndSummarise(argc, argv, PrintSummary);
}
