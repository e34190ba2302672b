// Frames per second through the PixeLINK driver's GetFrame for the default
// PixeLINK laser camera (1280 x 1024, 8-bit) at binning 4, 2 and 1, from a
// world in-process whose exposures take a thousandth of their time. The
// peer is the same library calls without the driver (stream on, the frame,
// stream off) in the same run. The driver's own share, the widening of the
// frame's bytes into samples, is timed apart on a frame of the same size:
// the difference of the two grabs is within the socket's noise.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RecordingReporter.h"
#include "SimWorld.h"
#include "cameras/drivers/PixeLINKApi.h"
#include "cameras/drivers/PxL.h"
#include "cameras/drivers/PxlFrameSamples.h"
#include "core/services/DefaultIniFile.h"

namespace {

using namespace zentrel;

constexpr uint32_t LaserSerial = 714001234;
const int Binnings[] = {4, 2, 1};

struct TDriverBench {
    TDriverBench() : World(Options()) {
        QDir(Folder.path()).mkdir("program");
        StartDefaultIniFile({Folder.path() + "/program/Zentrel", Folder.path() + "/roaming", "", "", QString()});
        World.Stage().SetSwitch(sim::TSimSwitch::Laser, true);
        World.OpenSdkSocket(Folder.filePath("world"));
        setenv("ZENTREL_SIM_SOCKET", Folder.filePath("world").toLocal8Bit().constData(), 1);
        SetPxlLibraryName(ZENTREL_PXL_STANDIN);
        if (LoadPxlApi()) Camera = std::make_unique<TPxlCamera>(LaserSerial);
    }
    static sim::TSimOptions Options() {
        sim::TSimOptions options;
        options.TimeFactor = 0.001;
        return options;
    }
    QTemporaryDir Folder;
    sim::TSimWorld World;
    std::unique_ptr<TPxlCamera> Camera;
};

TDriverBench& Bench() {
    static TDriverBench bench;
    return bench;
}

// The camera at the binning, or null with the run marked as failed.
TPxlCamera* CameraAt(benchmark::State& state) {
    TPxlCamera* camera = Bench().Camera.get();
    if (!camera || camera->NoCamera()) {
        state.SkipWithError("the stand-in or its camera is missing");
        return nullptr;
    }
    camera->SetBinning(Binnings[state.range(0)]);
    return camera;
}

void BM_DriverGetFrame(benchmark::State& state) {
    TPxlCamera* camera = CameraAt(state);
    if (!camera) return;
    for (auto _ : state) {
        if (!camera->GetFrame()) {
            state.SkipWithError("a grab failed");
            break;
        }
        benchmark::DoNotOptimize(camera->Buf);
    }
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LibraryPeer(benchmark::State& state) {
    TPxlCamera* camera = CameraAt(state);
    if (!camera) return;
    const TPxlEntryPoints& api = PxlApi();
    const auto handle = reinterpret_cast<pxl::THandle>(static_cast<uintptr_t>(camera->handle));
    pxl::TPxlFrameDesc desc{};
    for (auto _ : state) {
        api.PxLSetStreamState(handle, pxl::PxlStreamStart);
        desc.Size = pxl::PxlFrameDescSize;
        const int32_t code = api.PxLGetNextFrame(handle, uint32_t(camera->BufSize), camera->Buf, &desc);
        api.PxLSetStreamState(handle, pxl::PxlStreamStop);
        if (pxl::PxlFailed(code)) {
            state.SkipWithError("a grab failed");
            break;
        }
        benchmark::DoNotOptimize(camera->Buf);
    }
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DriverShare(benchmark::State& state) {
    TPxlCamera* camera = CameraAt(state);
    if (!camera) return;
    const size_t pixels = size_t(camera->Width()) * camera->Height();
    for (auto _ : state) {
        benchmark::DoNotOptimize(WidenPxlBytes(camera->Buf, pixels));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DriverGetFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryPeer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DriverShare)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary(const TRecordingReporter& reporter) {
    for (int i = 0; i < 3; ++i) {
        const std::string arg = "/" + std::to_string(i);
        const double driver = reporter.MedianSeconds("BM_DriverGetFrame" + arg);
        const double library = reporter.MedianSeconds("BM_LibraryPeer" + arg);
        const double own = reporter.MedianSeconds("BM_DriverShare" + arg);
        if (driver <= 0 || library <= 0 || own <= 0) continue;
        std::printf("PixeLINK driver, laser camera at binning %d: %.1f frames/s through GetFrame; per frame "
                    "stand-in %.3f ms, driver's own %.3f ms (driver's own / stand-in = %.4f)\n",
                    Binnings[i], 1 / driver, library * 1e3, own * 1e3, own / library);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunAndSummarise(argc, argv, PrintSummary);
}
