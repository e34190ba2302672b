// Live frames per second: Shoot wakes the camera's live-view thread, which
// grabs through the Basler driver on the pylon stand-in, processes the frame
// into the live image (the samples mapped to 8 bits, the histogram) and
// posts WM_CAMERAFRAME; the main thread takes the image over, draws it into
// a 32-bit QImage and clears its flag. Two frames: the 1024 x 1280 Mono8
// plate camera and a 512 x 512 Mono12 camera, from an in-process world whose
// time factor makes the exposure's wait vanish. The world's render is not
// counted (the world camera's LastRenderSeconds).
//
// Each stage's share of a frame is timed on the way: wake (Shoot to the
// thread's BeforeFrame), grab (the driver's GetFrame with the stand-in,
// render not counted), process (ProcessFrame), delivery (the post to the
// window's handler) and draw (to the 32-bit image). The program's share is
// all but the grab. The peer: the driver's bare GetFrame in a loop on the
// same camera, the most a live view could reach.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "RecordingReporter.h"
#include "BaslerBenchWorld.h"
#include "BenchInstrument.h"
#include "SimWorld.h"
#include "ThreadClock.h"
#include "cameras/application/UGetPicture.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "devices/constants/DeviceInfo.h"
#include "platform/Messages.h"
#include "platform/ThreadHandoff.h"

namespace {

using namespace zentrel;
using namespace zentrel::sim;
using bench::Since;
using bench::TClock;

struct TFrameKind {
    const char* Name;
    uint32_t Serial;
    TImageFormat Format;
};
constexpr TFrameKind Plate8{"Plate8", 40123456, IFmono8};
constexpr TFrameKind Small12{"Small12", 40123480, IFmono16};

// Seconds summed over the frames of the last run, per stage.
struct TShares {
    double Wake = 0, Grab = 0, Process = 0, Delivery = 0, Draw = 0;
    int Frames = 0;
};
std::map<std::string, TShares> Shares;

using bench::TBenchInstrument;

// The samples mapped to 8 bits by the driver's tables, every level counted;
// each stage's moment kept for the main thread.
class TBenchCamera final : public TCustomCamera {
public:
    TBenchCamera(TDeviceInfo* owner, TVideoDevice* device, std::shared_ptr<TSimCamera> world)
        : TCustomCamera(owner, device, 2), World(std::move(world)) {}
    ~TBenchCamera() override { StopLiveView(); }

    void BeforeFrame() override { Before = TClock::now(); }
    void ProcessFrame(TImageData& Frame) override {
        Processing = TClock::now();
        Render = World->LastRenderSeconds();
        Frame.SetFrameSize(fCam->Width(), fCam->Height());
        fCam->MapTo255(fCam->Buf, Frame.bwimage.data(), Frame.bwimage.size());
        Frame.RebuildHistogram(true);
        Processed = TClock::now();
    }

    std::shared_ptr<TSimCamera> World;
    TClock::time_point Before, Processing, Processed;  // handed over with the live image
    double Render = 0;
};

// The program folder, the world with its cameras, the stand-in found on the
// library path and the driver's camera of the kind at its least exposure.
struct TBenchRig {
    explicit TBenchRig(const TFrameKind& kind) {
        TSimOptions options;
        options.TimeFactor = 1e-9;
        options.Cameras.push_back(
            BaslerCamera(Small12.Serial, "zA512-12", TSimCameraRole::Plate, 512, 512, {"Mono12"}, true));
        World = bench::StartBaslerBenchWorld(Dir, options);
        Driver = bench::OpenBenchBasler(kind.Serial);
        if (!Driver) return;
        Driver->SetImageFormat(kind.Format);
        Driver->SetExposure(Driver->MinExposure());
        Camera = std::make_unique<TBenchCamera>(&Instrument, Driver.get(), World->Cameras().Camera(kind.Serial));
    }
    ~TBenchRig() {
        Camera.reset();
        Driver.reset();
        bench::StopBaslerBenchWorld(World);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TSimWorld> World;
    std::unique_ptr<TBaslerCamera> Driver;
    TBenchInstrument Instrument;
    std::unique_ptr<TBenchCamera> Camera;
};

void RunLive(benchmark::State& state, const TFrameKind& kind) {
    TBenchRig rig(kind);
    if (!rig.Camera) {
        state.SkipWithError("no camera");
        return;
    }
    TBenchCamera& cam = *rig.Camera;
    TShares& shares = Shares[kind.Name];
    shares = {};  // the shares of the last run, the one reported
    QImage shown;
    bool drawn = false;
    TClock::time_point shoot;
    TMessageWindow window([&](unsigned msg, WPARAM wParam, LPARAM) -> LRESULT {
        auto* image = reinterpret_cast<TImageData*>(wParam);
        if (msg != WM_CAMERAFRAME || !NewImagePending(*image)) return 0;
        TakeOver(image);
        const TClock::time_point received = TClock::now();
        shown = image->GetBitmap().convertToFormat(QImage::Format_RGB32);
        shares.Wake += std::chrono::duration<double>(cam.Before - shoot).count();
        shares.Grab += std::chrono::duration<double>(cam.Processing - cam.Before).count() - cam.Render;
        shares.Process += std::chrono::duration<double>(cam.Processed - cam.Processing).count();
        shares.Delivery += std::chrono::duration<double>(received - cam.Processed).count();
        shares.Draw += Since(received);
        ++shares.Frames;
        state.SetIterationTime(Since(shoot) - cam.Render);
        SetNewImage(*image, false);
        drawn = true;
        return 0;
    });
    rig.Instrument.ParentHandle = uint64_t(window.Handle());
    for (auto _ : state) {
        drawn = false;
        shoot = TClock::now();
        cam.Shoot();
        while (!drawn) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (shown.format() != QImage::Format_RGB32) state.SkipWithError("nothing drawn");
}

// The peer: the driver's GetFrame alone, render not counted.
void RunDriver(benchmark::State& state, const TFrameKind& kind) {
    TBenchRig rig(kind);
    if (!rig.Camera) {
        state.SkipWithError("no camera");
        return;
    }
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        if (!rig.Driver->GetFrame()) {
            state.SkipWithError("no frame");
            break;
        }
        state.SetIterationTime(std::max(0.0, Since(start) - rig.Camera->World->LastRenderSeconds()));
    }
}

void BM_LivePlate8(benchmark::State& state) { RunLive(state, Plate8); }
void BM_DriverPlate8(benchmark::State& state) { RunDriver(state, Plate8); }
void BM_LiveSmall12(benchmark::State& state) { RunLive(state, Small12); }
void BM_DriverSmall12(benchmark::State& state) { RunDriver(state, Small12); }

void PrintSummary(const TRecordingReporter& reporter) {
    const struct {
        const char* What;
        const char* Name;
    } rows[] = {{"1024 x 1280 Mono8", "Plate8"}, {"512 x 512 Mono12", "Small12"}};
    for (const auto& row : rows) {
        const double live = reporter.Seconds(std::string("BM_Live") + row.Name);
        const double driver = reporter.Seconds(std::string("BM_Driver") + row.Name);
        const TShares& s = Shares[row.Name];
        if (live <= 0 || s.Frames == 0) continue;
        const double n = s.Frames;
        const double program = (s.Wake + s.Process + s.Delivery + s.Draw) / n;
        std::printf("%s: %.1f live frames/s (%.2f ms a frame, render not counted); the driver's bare GetFrame "
                    "%.1f frames/s, live/bare %.2f\n",
                    row.What, 1 / live, live * 1e3, driver > 0 ? 1 / driver : 0.0, driver > 0 ? driver / live : 0.0);
        std::printf("  shares a frame: wake %.2f ms, grab (stand-in and driver) %.2f ms, process %.2f ms, "
                    "delivery %.2f ms, draw %.2f ms; the program's share %.2f ms\n",
                    s.Wake / n * 1e3, s.Grab / n * 1e3, s.Process / n * 1e3, s.Delivery / n * 1e3, s.Draw / n * 1e3,
                    program * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RegisterManualMilliseconds({{"BM_LivePlate8", BM_LivePlate8},
                                {"BM_DriverPlate8", BM_DriverPlate8},
                                {"BM_LiveSmall12", BM_LiveSmall12},
                                {"BM_DriverSmall12", BM_DriverSmall12}});
    return RunAndSummarise(argc, argv, PrintSummary);
}
