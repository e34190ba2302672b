// Frames and megabytes per second through the PixeLINK library's stand-in:
// PxLGetNextFrame of a 1024 x 1280 8-bit frame and of a 2048 x 2048 frame of
// 12-bit samples in two bytes (most significant byte first), from a world
// in-process over its socket. Each grab's time is counted without its own
// render (the world camera's LastRenderSeconds), so the figures are the
// requests', the socket's and the copies' own; the render alone is timed for
// scale. The peer is memcpy of the frame's bytes in the same run; the summary
// gives the grab's time over the peer's.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RecordingReporter.h"
#include "SimWorld.h"
#include "cameras/CameraFrame.h"
#include "platform/DynamicLibrary.h"
#include "platform/PixeLINKSdk.h"

namespace {

using namespace zentrel::sim;
using namespace zentrel::pxl;

struct TFrameKind {
    const char* Name;
    uint32_t Serial;
    int Width, Height, Bits;
    uint32_t Bytes() const { return uint32_t(Width) * Height * (Bits > 8 ? 2 : 1); }
};
const TFrameKind Kinds[] = {{"1024 x 1280 8-bit", 714009001, 1024, 1280, 8},
                            {"2048 x 2048 12-bit", 714009002, 2048, 2048, 12}};

TSimCameraSettings BenchCamera(const TFrameKind& kind) {
    TSimCameraSettings c = PixelinkCamera(kind.Serial, "PL-BENCH", TSimCameraRole::Laser, kind.Width, kind.Height);
    c.TwoByteBits = kind.Bits;
    c.Stored = {FloatsFeature("22", {kind.Bits > 8 ? 1.0 : 0.0}, {0}, {1})};
    for (TSimFeature& f : c.Features)
        if (f.Name == "7") f.Values = {0.0001};  // the shortest exposure
    return c;
}

// The world with the two cameras, exposures a thousandth of their time, its
// socket named for the library, which it loads.
struct TBench {
    TBench() : World(Options()) {
        World.Stage().SetSwitch(TSimSwitch::Laser, true);
        World.OpenSdkSocket(Folder.filePath("world"));
        setenv("ZENTREL_SIM_SOCKET", Folder.filePath("world").toLocal8Bit().constData(), 1);
        Library.Load(ZENTREL_PXL_STANDIN);
        Initialize = Library.Function<TPxLInitialize>("PxLInitialize");
        Load = Library.Function<TPxLLoadSettings>("PxLLoadSettings");
        Stream = Library.Function<TPxLSetStreamState>("PxLSetStreamState");
        Grab = Library.Function<TPxLGetNextFrame>("PxLGetNextFrame");
        Uninitialize = Library.Function<TPxLUninitialize>("PxLUninitialize");
    }
    static TSimOptions Options() {
        TSimOptions options;
        options.TimeFactor = 0.001;
        options.Cameras = {BenchCamera(Kinds[0]), BenchCamera(Kinds[1])};
        return options;
    }
    QTemporaryDir Folder;
    TSimWorld World;
    zentrel::TDynamicLibrary Library;
    TPxLInitialize Initialize = nullptr;
    TPxLLoadSettings Load = nullptr;
    TPxLSetStreamState Stream = nullptr;
    TPxLGetNextFrame Grab = nullptr;
    TPxLUninitialize Uninitialize = nullptr;
};

TBench& Bench() {
    static TBench bench;
    return bench;
}

void BM_Grab(benchmark::State& state) {
    const TFrameKind& kind = Kinds[state.range(0)];
    TBench& b = Bench();
    THandle handle = nullptr;
    if (!b.Grab || b.Initialize(kind.Serial, &handle) != PxlSuccess || b.Load(handle, 0) != PxlSuccess ||
        b.Stream(handle, PxlStreamStart) != PxlSuccess) {
        state.SkipWithError("the stand-in or its camera is missing");
        return;
    }
    const std::shared_ptr<TSimCamera> camera = b.World.Cameras().Camera(kind.Serial);
    std::vector<unsigned char> buffer(kind.Bytes());
    TPxlFrameDesc desc{};
    for (auto _ : state) {
        desc.Size = PxlFrameDescSize;
        const auto start = std::chrono::steady_clock::now();
        if (b.Grab(handle, uint32_t(buffer.size()), buffer.data(), &desc) != PxlSuccess) {
            state.SkipWithError("a grab failed");
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(std::max(0.0, seconds - camera->LastRenderSeconds()));
        benchmark::DoNotOptimize(buffer.data());
    }
    b.Uninitialize(handle);
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Render(benchmark::State& state) {
    const TFrameKind& kind = Kinds[state.range(0)];
    TBench& b = Bench();
    const std::shared_ptr<TSimCamera> camera = b.World.Cameras().Camera(kind.Serial);
    std::vector<TSimFeature> features = camera->Features();
    for (TSimFeature& f : features)
        if (f.Name == "22") f.Values = {kind.Bits > 8 ? 1.0 : 0.0};
    for (auto _ : state) {
        const TSimFrame frame = RenderCameraFrame(b.World, camera->Settings(), features);
        benchmark::DoNotOptimize(frame.Pixels.data());
    }
}

void BM_CopyPeer(benchmark::State& state) {
    const TFrameKind& kind = Kinds[state.range(0)];
    std::vector<unsigned char> from(kind.Bytes(), 7), to(kind.Bytes());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
}

BENCHMARK(BM_Grab)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Render)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPeer)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary(const TRecordingReporter& reporter) {
    for (int i = 0; i < 2; ++i) {
        const std::string arg = "/" + std::to_string(i);
        const double grab = reporter.MedianSeconds("BM_Grab" + arg);
        const double render = reporter.MedianSeconds("BM_Render" + arg);
        const double copy = reporter.MedianSeconds("BM_CopyPeer" + arg);
        if (grab <= 0) continue;
        std::printf("PixeLINK stand-in, %s: requests, socket and copies %.2f ms a frame (render alone %.2f ms, "
                    "not counted): %.1f frames/s, %.0f MB/s",
                    Kinds[i].Name, grab * 1e3, render * 1e3, 1 / grab, Kinds[i].Bytes() / grab / 1e6);
        if (copy > 0) std::printf("; time over one memcpy's = %.1f", grab / copy);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunAndSummarise(argc, argv, PrintSummary);
}
