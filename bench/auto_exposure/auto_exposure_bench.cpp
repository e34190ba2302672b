// Laser auto-exposure and the microscope panorama on the simulated
// instrument's Basler cameras, from an in-process world whose clock runs a
// thousand times fast, so the exposures' waits nearly vanish.
//
// BM_AutoExposure: the 100 colonies of a world plate, each put under the
// beam in turn; each search starts from the running exposure as a colony
// scan keeps it (0.75 of the last plus 0.25 of the new). Counters: images
// per search (each one camera exposure), mean and worst. The peer, in the
// same run on the same colonies: a plain bisection over the camera's 0..100
// logarithmic exposure scale from scratch, until an image lands in the band
// or its interval is no wider than 2 MinExposure; the ratio is the peer's
// mean over the search's.
//
// BM_PanoramaTiles: a 10 x 10 panorama of 1280 x 1024 microscope images
// written as bitmaps; the stage completes its moves at once. Counter: tiles
// per second.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "BaslerBenchWorld.h"
#include "BenchInstrument.h"
#include "SimWorld.h"
#include "cameras/acquisition/AcquisitionOwner.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/Gizmo.h"

namespace {

using namespace zentrel;
using namespace zentrel::sim;

constexpr uint32_t LaserSerial = 40123458, MicroscopeSerial = 40123459;
constexpr double StepMM = 0.0025;  // the world's stage step
constexpr int Target = 100;

// The instrument as the colony thread sees it: its cameras.
class TColonyBenchInstrument final : public bench::TBenchInstrument, public TAcquisitionOwner {
public:
    TLaserCamera* LaserCameraStatic() const override { return LaserCam; }
    TLaserCamera* MicroscopCameraStatic() const override { return MicroscopeCam; }
    TLaserCamera* LaserCam = nullptr;
    TLaserCamera* MicroscopeCam = nullptr;
};

struct TRig {
    TRig() {
        TSimOptions options;
        options.TimeFactor = 1e-3;
        World = bench::StartBaslerBenchWorld(Dir, options);
        StartSyslogger(Dir.path());
        World->Stage().SetSwitch(TSimSwitch::Laser, true);
        World->Optics().SetNoiseLevel(0);
        LaserDriver = bench::OpenBenchBasler(LaserSerial);
        MicroscopeDriver = bench::OpenBenchBasler(MicroscopeSerial);
        if (!LaserDriver || !MicroscopeDriver) return;
        Laser = std::make_unique<TLaserCamera>(&Instrument, LaserDriver.get(), 2, false);
        Microscope = std::make_unique<TLaserCamera>(&Instrument, MicroscopeDriver.get(), 2, true);
        Instrument.LaserCam = Laser.get();
        Instrument.MicroscopeCam = Microscope.get();
        Stage = std::make_unique<TGizmo>(nullptr);
        Thread = std::make_unique<TGetColoniesThread>(&Instrument, false);
        Thread->Gear = Stage.get();
        // Started only once the loop is idle, so that its first pass does
        // not clear the Running of the run just asked for.
        Thread->Ready.WaitFor(std::chrono::seconds(10));
    }
    ~TRig() {
        Thread.reset();
        Stage.reset();
        Microscope.reset();
        Laser.reset();
        MicroscopeDriver.reset();
        LaserDriver.reset();
        StopSyslogger();
        bench::StopBaslerBenchWorld(World);
    }
    bool Ok() const { return Laser && Microscope; }

    QTemporaryDir Dir;
    std::unique_ptr<TSimWorld> World;
    std::unique_ptr<TBaslerCamera> LaserDriver, MicroscopeDriver;
    TColonyBenchInstrument Instrument;
    std::unique_ptr<TLaserCamera> Laser, Microscope;
    std::unique_ptr<TGizmo> Stage;
    std::unique_ptr<TGetColoniesThread> Thread;
};

int Frames(TRig& rig) { return rig.World->Cameras().Camera(LaserSerial)->RenderedFrames(); }

// The peer: bisection over the camera's 0..100 logarithmic exposure scale.
int PlainBisection(TRig& rig, TImageData& image) {
    TVideoDevice& cam = *rig.LaserDriver;
    const int b = int(std::nearbyint(Target * 0.1));
    double lo = 0, hi = 100;
    auto exposure = [&](double p) {
        cam.SetPercentLogExposure(p);
        return double(cam.Exposure());
    };
    const int before = Frames(rig);
    for (;;) {
        const double p = (lo + hi) / 2;
        exposure(p);
        if (!rig.Laser->Take(&image)) break;
        const int m = rig.Laser->GetMagicNumber(image);
        if (m >= Target - b && m <= Target + b) break;
        (m > Target + b ? hi : lo) = p;
        if (exposure(hi) - exposure(lo) <= 2 * double(cam.MinExposure())) break;
    }
    return Frames(rig) - before;
}

void BM_AutoExposure(benchmark::State& state) {
    TRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("the world's Basler cameras did not open");
        return;
    }
    const TSimScene plate = ColonyPlate(11, 100);
    rig.World->Optics().SetScene(0, plate);
    const TSimLaserOptics beam = rig.World->Optics().Geometry().Sides[0].Laser;
    MagicNumberMethod = 4;
    rig.Thread->MagicNumber = Target;
    TImageData image;
    double sum = 0, peerSum = 0;
    int worst = 0, peerWorst = 0, n = 0;
    for (auto _ : state) {
        double E = 0.01;
        for (const TSimColony& c : plate.Colonies) {
            rig.World->Stage().SetXY(std::llround((beam.BeamX - c.X) / StepMM), std::llround((beam.BeamY + c.Y) / StepMM));
            rig.Laser->SetExposure(float(E));
            const int before = Frames(rig);
            rig.Thread->AutoExposure(rig.Laser.get(), image);
            const int images = Frames(rig) - before;
            E = 0.75 * E + 0.25 * rig.Laser->Exposure();
            const int peer = PlainBisection(rig, image);
            sum += images, peerSum += peer, ++n;
            worst = std::max(worst, images), peerWorst = std::max(peerWorst, peer);
        }
    }
    state.counters["colonies"] = n;
    state.counters["images_mean"] = sum / n;
    state.counters["images_worst"] = worst;
    state.counters["bisection_mean"] = peerSum / n;
    state.counters["bisection_worst"] = peerWorst;
    state.counters["bisection_over_search"] = peerSum / sum;
    std::printf("auto-exposure: %.2f images mean, %d worst; plain log bisection: %.2f mean, %d worst; ratio %.2f\n",
                sum / n, worst, peerSum / n, peerWorst, peerSum / sum);
}

void BM_PanoramaTiles(benchmark::State& state) {
    TRig rig;
    if (!rig.Ok()) {
        state.SkipWithError("the world's Basler cameras did not open");
        return;
    }
    rig.World->Optics().SetScene(0, ColonyPlate(11, 100));
    rig.Instrument.MicroscopPositionX = 50;
    rig.Instrument.MicroscopPositionY = 50;
    QTemporaryDir folder;
    int tiles = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rig.Thread->Panorama(0, 1, 9, 0, 1, 9, folder.path());
        while (rig.Thread->Running) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tiles += int(QDir(folder.path()).entryList(QDir::Files).size());
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files)) QFile::remove(folder.filePath(f));
    }
    state.counters["tiles_per_second"] = tiles / seconds;
    std::printf("panorama: %d tiles, %.1f tiles per second\n", tiles, tiles / seconds);
}

}  // namespace

BENCHMARK(BM_AutoExposure)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanoramaTiles)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
