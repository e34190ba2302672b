// Steps 1 to 3 of the calibration (exposures and flat field, laser offset,
// plate position, dots per mm and the target's rings) on the simulated
// instrument of model 2 in-process: the stepper stage and relay board on the
// world's lines, the Basler plate and laser cameras through the pylon
// stand-in, an instrument object over them and a dark target on the stage.
//
// For the world at time factor 1 (moves, exposures and light waits at their
// nominal length) and at 0.001: the shots of each camera, the stage's moves,
// the wall time, the time spent waiting for moves (the peer: the simulated
// mechanics), the program's own processor time (the steps run on this
// thread; the world renders its frames on threads of its own) and its share
// of the wall time.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "BaslerBenchWorld.h"
#include "RelayBoardPeer.h"
#include "SimWorld.h"
#include "StepperPeer.h"
#include "ThreadClock.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "optics/SimScene.h"
#include "platform/IniFile.h"

namespace {

using namespace zentrel;
using bench::Since;
using bench::TClock;
using bench::ThreadCpuSeconds;

constexpr uint32_t PlateSerial = 40123456;
constexpr uint32_t LaserSerial = 40123458;

struct TRun {
    double Wall = 0, Cpu = 0, MoveWait = 0;
    int PlateShots = 0, LaserShots = 0, Moves = 0;
    bool Done = false;
};

// The instrument on a world at TimeFactor; the moves its callers waited for.
struct TBench {
    QTemporaryDir Dir;
    std::unique_ptr<sim::TSimWorld> World;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TBaslerCamera> PlateCamera, LaserCamera;
    std::unique_ptr<TDevice> Instrument;
    std::atomic<int> Moves{0};
    std::atomic<double> MoveSeconds{0};

    bool Start(double TimeFactor) {
        sim::TSimOptions options;
        options.TimeFactor = TimeFactor;
        World = bench::StartBaslerBenchWorld(Dir, options);
        World->Stage().SetSwitch(sim::TSimSwitch::Laser, true);
        World->Optics().SetScene(0, sim::TargetScene(true, 2, 0.21));
        auto& motor = World->AddLine(std::make_unique<sim::TStepperPeer>(*World, "motor", false));
        auto& relay = World->AddLine(std::make_unique<sim::TRelayBoardPeer>(*World, "relay", sim::TRelayRole::Lights));
        Ini = TIniFile::InMemory("instrument.ini");
        Ini->WriteString("Main", "MotorPort", motor.Path());
        Ini->WriteInteger("Main", "MotorBaud", 7);
        Ini->WriteString("Main", "RelayPort", relay.Path());
        Ini->WriteInteger("Main", "RelayBaud", 13);
        InstrumentID = "DRUV";
        auto stage = std::make_unique<TVXM>(Ini.get(), [] { return QStringList(); });
        stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            ++Moves;
            const TClock::time_point t = TClock::now();
            const bool ended = event.WaitFor(timeout);
            MoveSeconds = MoveSeconds + Since(t);
            return ended;
        };
        Instrument = std::make_unique<TDevice>(std::move(stage));
        PlateCamera = bench::OpenBenchBasler(PlateSerial);
        LaserCamera = bench::OpenBenchBasler(LaserSerial);
        if (!PlateCamera || !LaserCamera) return false;
        if (!Instrument->CreatePlateCamera(PlateCamera.get()) || !Instrument->CreateLaserCamera(LaserCamera.get()))
            return false;
        CalLaserSpotArea = Instrument->LaserCamera()->LaserAreaInPixels() / 2;
        StartCalibrationState();
        return true;
    }

    void Stop() {
        StopCalibrationState();
        Instrument.reset();
        PlateCamera.reset();
        LaserCamera.reset();
        bench::StopBaslerBenchWorld(World);
    }

    int Shots(uint32_t serial) { return World->Cameras().Camera(serial)->RenderedFrames(); }

    TRun Steps() {
        TRun r;
        const int plate = Shots(PlateSerial), laser = Shots(LaserSerial);
        Moves = 0;
        MoveSeconds = 0;
        const double cpu = ThreadCpuSeconds();
        const TClock::time_point t = TClock::now();
        TCalibrationThread calibration(Instrument.get(), true, true);
        calibration.Prepare();
        r.Done = calibration.CalibrateExposure() && calibration.CalibrateLaserOffset() && calibration.CalibratePlate();
        r.Wall = Since(t);
        r.Cpu = ThreadCpuSeconds() - cpu;
        r.MoveWait = MoveSeconds;
        r.Moves = Moves;
        r.PlateShots = Shots(PlateSerial) - plate;
        r.LaserShots = Shots(LaserSerial) - laser;
        return r;
    }
};

void Report(double TimeFactor, const TRun& r) {
    std::printf("time factor %g: steps 1 to 3 %s\n", TimeFactor, r.Done ? "succeeded" : "FAILED");
    std::printf("  shots: plate %d, laser %d; stage moves waited for: %d\n", r.PlateShots, r.LaserShots, r.Moves);
    std::printf("  wall time %.2f s, of it waiting for moves %.2f s\n", r.Wall, r.MoveWait);
    std::printf("  program's own processor time %.3f s: %.1f %% of the wall time, %.2f x the moves' waits\n", r.Cpu,
                100 * r.Cpu / r.Wall, r.MoveWait > 0 ? r.Cpu / r.MoveWait : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const double factor : {1.0, 0.001}) {
        TBench b;
        if (!b.Start(factor)) {
            std::printf("the simulated instrument did not start\n");
            return 1;
        }
        Report(factor, b.Steps());
        b.Stop();
    }
    return 0;
}
