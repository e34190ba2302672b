// A colony scan of 300 colonies without centring (maxTrys 1) on the
// simulated instrument of model 2: the stepper stage on the world's serial
// lines, the laser camera through the pylon stand-in and the Basler driver,
// the instrument object with its colony thread, and the samples added on the
// main thread. The world runs a billion times faster than real time, so that
// a move's travel and an exposure's wait vanish.
//
// The laser camera works at zoom 4 (a 256-pixel square), as the window's 4X.
// The scan is timed from Run to WM_SCANFINISHED, and the stage's moves inside
// it (queueing each move and waiting for its end) are timed on the way. The
// peer walks the same tour by hand: each colony's two stage moves (to the
// colony and to its best position) and one bare GetFrame of the camera
// driver (the world's render and the socket transport). The program's own
// time a colony is the scan's time less its moves and the peer's frames: the
// spot measures and the tour, the laser camera's processing, the thread's
// hand-overs, the sample built on the main thread and the messages.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "RecordingReporter.h"
#include "SimWorld.h"
#include "StepperBenchWorld.h"
#include "ThreadClock.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "optics/SimScene.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

namespace {

using namespace zentrel;
using bench::Since;
using bench::TClock;

constexpr int ColonyCount = 300;
constexpr uint32_t LaserSerial = 40123458;
constexpr int PlateSide = 1001;

// Seconds of the last run of each benchmark.
struct TShares {
    double Moves = 0, Frames = 0;
};
TShares ScanShares, PeerShares;
int ScannedColonies = 0;

// The stage of model 2 whose moves (queueing and the wait for their end) are
// timed.
class TTimedVXM final : public TVXM {
public:
    using TVXM::TVXM;
    bool Move(float x, float y, unsigned EndMoveMessage) override {
        const TClock::time_point start = TClock::now();
        const bool queued = TVXM::Move(x, y, EndMoveMessage);
        Seconds += Since(start);
        return queued;
    }
    bool WaitEndMove() override {
        const TClock::time_point start = TClock::now();
        const bool ended = TVXM::WaitEndMove();
        Seconds += Since(start);
        return ended;
    }
    std::atomic<double> Seconds{0};
};

struct TScanRig {
    TScanRig() {
        Ini = std::make_unique<TIniFile>(Dir.filePath("instrument.ini"));
        World = bench::StartStepperBenchWorld(Dir, 1e-9, *Ini).World;
        const sim::TSimScene scene = sim::ColonyPlate(7, ColonyCount);
        World->Optics().SetScene(0, scene);
        Driver = bench::OpenBenchBasler(LaserSerial);
        if (!Driver) return;
        auto stage = std::make_unique<TTimedVXM>(Ini.get(), [] { return QStringList(); });
        Stage = stage.get();
        Instrument = std::make_unique<TDevice>(std::move(stage));
        Instrument->ParentHandle = uint64_t(Window.Handle());
        Instrument->CreateLaserCamera(Driver.get());
        Instrument->LaserCamera()->NewZoom = 4;
        Instrument->GetColonies->maxTrys = 1;
        FillPlate(scene);
    }
    ~TScanRig() {
        Instrument.reset();
        Driver.reset();
        bench::StopBaslerBenchWorld(World);
    }

    // One accepted spot per colony of the world's plate, where the plate
    // image of the model's scale shows it.
    void FillPlate(const sim::TSimScene& scene) {
        TPlate& plate = *Instrument->Plate;
        plate.Image = QImage(PlateSide, PlateSide, QImage::Format_Indexed8);
        plate.Image.fill(0);
        plate.DPM = Instrument->Dot_Per_MM;
        TSpotList& spots = *plate.SpotList;
        spots.Origin = TPointDouble((PlateSide - 1) / 2.0, (PlateSide - 1) / 2.0);
        for (const sim::TSimColony& c : scene.Colonies) {
            TPointList& spot = *spots.Add();
            spot.Ok = true;
            spot.xydr.X = spots.Origin.X + c.X * plate.DPM;
            spot.xydr.Y = spots.Origin.Y - c.Y * plate.DPM;
            spot.xydr.D = 2 * c.Radius;
        }
    }

    // A fresh start: no samples, every spot accepted, the stage at home.
    void Reset() {
        TPlate& plate = *Instrument->Plate;
        plate.ClearSampleList();
        for (int i = 0; i < plate.SpotList->Count(); ++i) {
            (*plate.SpotList)[i].Ok = true;
            (*plate.SpotList)[i].SampleIndex = -1;
        }
        Instrument->Gear()->MoveWait(0, 0);
    }

    QTemporaryDir Dir;
    std::unique_ptr<sim::TSimWorld> World;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TBaslerCamera> Driver;
    bool Finished = false;
    TMessageWindow Window{[this](unsigned msg, WPARAM, LPARAM) -> LRESULT {
        Finished = Finished || msg == WM_SCANFINISHED;
        return 0;
    }};
    std::unique_ptr<TDevice> Instrument;
    TTimedVXM* Stage = nullptr;
};

TScanRig* Rig = nullptr;

void BM_ColonyScan(benchmark::State& state) {
    if (!Rig->Instrument) {
        state.SkipWithError("no laser camera");
        return;
    }
    TPlate& plate = *Rig->Instrument->Plate;
    for (auto _ : state) {
        Rig->Reset();
        Rig->Finished = false;
        Rig->Stage->Seconds = 0;
        const TClock::time_point start = TClock::now();
        Rig->Instrument->GetColonies->Run(&plate, 0.1, 0, 0, false, false);
        while (!Rig->Finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double scan = Since(start);
        ScanShares.Moves = Rig->Stage->Seconds;
        state.SetIterationTime(scan);
    }
    ScannedColonies = plate.Count();
    if (ScannedColonies == 0) state.SkipWithError("no sample");
}

// The same tour by hand: the moves through the stage, the frames from the
// camera driver alone.
void BM_MovesAndFrames(benchmark::State& state) {
    TPlate& plate = *Rig->Instrument->Plate;
    if (plate.Count() == 0) {
        state.SkipWithError("no scan to follow");
        return;
    }
    TGizmo& gear = *Rig->Instrument->Gear();
    std::vector<TPointDouble> tour;
    for (int i = 0; i < plate.Count(); ++i) tour.emplace_back(plate.GetSample(i)->StageX, plate.GetSample(i)->StageY);
    for (auto _ : state) {
        gear.MoveWait(0, 0);
        PeerShares = {};
        Rig->Stage->Seconds = 0;
        for (const TPointDouble& p : tour) {
            gear.MoveWait(float(p.X), float(p.Y));
            gear.MoveWait(float(p.X), float(p.Y));
            const TClock::time_point frame = TClock::now();
            Rig->Driver->GetFrame();
            PeerShares.Frames += Since(frame);
        }
        PeerShares.Moves = Rig->Stage->Seconds;
        state.SetIterationTime(PeerShares.Moves + PeerShares.Frames);
    }
}

void PrintSummary(const TRecordingReporter& reporter) {
    const double scan = reporter.Seconds("BM_ColonyScan");
    const double peer = reporter.Seconds("BM_MovesAndFrames");
    if (scan <= 0 || peer <= 0 || ScannedColonies == 0) return;
    const double n = ScannedColonies;
    const double moves = ScanShares.Moves / n, frames = PeerShares.Frames / n;
    const double own = scan / n - moves - frames;
    std::printf("colony scan of %d colonies, maxTrys 1, zoom 4: %.2f ms a colony in all\n", ScannedColonies,
                scan / n * 1e3);
    std::printf("  the program's own time %.2f ms a colony (aim below 5 ms); the stage's moves %.2f ms a colony "
                "(by hand %.2f ms), own/moves %.2f; the camera's bare frames %.2f ms a colony\n",
                own * 1e3, moves * 1e3, PeerShares.Moves / n * 1e3, moves > 0 ? own / moves : 0.0, frames * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TScanRig rig;
    Rig = &rig;
    for (const TNamedBenchmark& b :
         {TNamedBenchmark{"BM_ColonyScan", BM_ColonyScan}, {"BM_MovesAndFrames", BM_MovesAndFrames}})
        benchmark::RegisterBenchmark(b.Name, b.Function)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    Rig = nullptr;
    return 0;
}
