// Frames per second through TBaslerCamera::GetFrame on the pylon stand-in:
// a 2048 x 2048 Mono12 laser-camera frame and a 1024 x 1280 BayerBG8 colour
// frame, both with the software flips and the quarter turn on, from an
// in-process world at a time factor that makes the exposure's wait vanish.
// Each frame's time is counted without the world's render (the world
// camera's LastRenderSeconds). Beside it, the driver's own share: the work on
// the grabbed frame (demosaicing, widening, flips, turn) timed alone on the
// same frame; the rest is the stand-in's (requests, socket, copies).

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "RecordingReporter.h"
#include "BaslerBenchWorld.h"
#include "SimWorld.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "cameras/drivers/BaslerFrame.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"

namespace {

using namespace zentrel;
using namespace zentrel::sim;

struct TFrameKind {
    uint32_t Serial;
    TImageFormat Format;
    int Width, Height;
};
constexpr TFrameKind Laser12{40123458, IFmono16, 2048, 2048};
constexpr TFrameKind Colour8{40123470, IFcolor8, 1024, 1280};

// The program folder, the world with its cameras, the stand-in found on the
// library path, and the driver's camera of the kind with flips and turn on.
struct TBenchDriver {
    explicit TBenchDriver(const TFrameKind& kind) {
        TSimOptions options;
        options.TimeFactor = 1e-9;
        options.Cameras.push_back(BaslerCamera(Colour8.Serial, "zA1280-bg", TSimCameraRole::Plate, Colour8.Width,
                                               Colour8.Height, {"BayerBG8"}, false));
        World = bench::StartBaslerBenchWorld(Dir, options);
        World->Stage().SetSwitch(TSimSwitch::Laser, true);
        Camera = bench::OpenBenchBasler(kind.Serial);
        if (!Camera) return;
        Camera->SetImageFormat(kind.Format);
        Camera->SetRoi({0, 0, kind.Width, kind.Height});
        Camera->NoReverseX = Camera->NoReverseY = true;  // flips in software
        Camera->SetFlipHor(true);
        Camera->SetFlipVert(true);
        Camera->SetRotate(90);
        Camera->SetExposure(Camera->MinExposure());
    }
    ~TBenchDriver() {
        Camera.reset();
        bench::StopBaslerBenchWorld(World);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TSimWorld> World;
    std::unique_ptr<TBaslerCamera> Camera;
};

void RunGetFrame(benchmark::State& state, const TFrameKind& kind) {
    TBenchDriver driver(kind);
    if (!driver.Camera) {
        state.SkipWithError("no camera");
        return;
    }
    const auto world = driver.World->Cameras().Camera(kind.Serial);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!driver.Camera->GetFrame()) {
            state.SkipWithError("no frame");
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(std::max(0.0, seconds - world->LastRenderSeconds()));
    }
}

// The driver's work on one grabbed frame, on a copy of the raw frame.
void RunDriverShare(benchmark::State& state, const TFrameKind& kind) {
    TBenchDriver driver(kind);
    TBaslerCamera* cam = driver.Camera.get();
    if (!cam) {
        state.SkipWithError("no camera");
        return;
    }
    const size_t pixels = size_t(kind.Width) * kind.Height;
    std::vector<uint16_t> raw(pixels, 0);
    for (size_t i = 0; i < pixels; ++i) raw[i] = uint16_t((i * 2654435761u) >> 20) & 0x0FFF;
    std::vector<uint16_t> grey(pixels);
    std::vector<TRGB48> colour(pixels);
    TBaslerFrameLayout layout{kind.Width, kind.Height, cam->PixelSize(), cam->PixelBitSize(), cam->ColorImage(),
                              true, true, true};
    for (auto _ : state) {
        std::copy(raw.begin(), raw.end(), grey.begin());
        const auto start = std::chrono::steady_clock::now();
        const TBaslerFrameResult r =
            FinishBaslerFrame(layout, {grey, colour, cam->flipBuffer, cam->rotationbuf, cam->rotationind});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!r.Done) {
            state.SkipWithError("frame refused");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_GetFrameLaser12(benchmark::State& state) { RunGetFrame(state, Laser12); }
void BM_DriverShareLaser12(benchmark::State& state) { RunDriverShare(state, Laser12); }
void BM_GetFrameColour8(benchmark::State& state) { RunGetFrame(state, Colour8); }
void BM_DriverShareColour8(benchmark::State& state) { RunDriverShare(state, Colour8); }

void PrintSummary(const TRecordingReporter& reporter) {
    const struct {
        const char* What;
        const char* Name;
    } rows[] = {{"2048 x 2048 Mono12", "Laser12"}, {"1024 x 1280 BayerBG8", "Colour8"}};
    for (const auto& row : rows) {
        const double total = reporter.Seconds(std::string("BM_GetFrame") + row.Name);
        const double driver = reporter.Seconds(std::string("BM_DriverShare") + row.Name);
        if (total <= 0) continue;
        std::printf("%s, flips and quarter turn on: GetFrame %.2f ms a frame, %.1f frames/s (render not counted); "
                    "driver's own share %.2f ms (%.0f %%), stand-in's %.2f ms\n",
                    row.What, total * 1e3, 1 / total, driver * 1e3, 100 * driver / total, (total - driver) * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterManualMilliseconds({{"BM_GetFrameLaser12", BM_GetFrameLaser12},
                                {"BM_DriverShareLaser12", BM_DriverShareLaser12},
                                {"BM_GetFrameColour8", BM_GetFrameColour8},
                                {"BM_DriverShareColour8", BM_DriverShareColour8}});
    return RunAndSummarise(argc, argv, PrintSummary);
}
