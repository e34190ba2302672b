// The rotary calibration (CalibrateMini) on the simulated instrument of
// model 4 in-process at time factor 1: the rotary controller on a world
// line, the plate and laser cameras through the pylon stand-in, the world's
// geometry off the model's defaults as in the tests. The operator's answers
// clear the stage and then put the dot target on it.
//
// Printed: the result, the wall time of the run, the shots (frames the
// world rendered for both cameras), the stage's motions (the controller's
// "GN" commands), and the peer: the time the run's callers spent waiting
// for the stage's tasks (the simulated motions at their nominal speed), with
// the ratio of the wall time to it and the time left for everything else
// (exposures, frame processing, spot detection and the map).

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "BaslerBenchWorld.h"
#include "RotaryControllerPeer.h"
#include "SimWorld.h"
#include "ThreadClock.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationMini.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/baby/Baby.h"
#include "optics/SimScene.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

namespace {

using namespace zentrel;
using bench::Since;
using bench::TClock;

constexpr uint32_t PlateSerial = 40123456;
constexpr uint32_t LaserSerial = 40123458;
constexpr uint8_t Model = 4;

struct TBench {
    QTemporaryDir Dir;
    std::unique_ptr<sim::TSimWorld> World;
    sim::TRotaryControllerPeer* Rotary = nullptr;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TBaslerCamera> PlateCamera, LaserCamera;
    std::unique_ptr<TDevice> Instrument;
    std::atomic<double> MoveSeconds{0};

    bool Start() {
        sim::TSimOptions options;
        options.Model = Model;
        options.TimeFactor = 1;
        World = bench::StartBaslerBenchWorld(Dir, options);
        World->Optics().SetNoiseLevel(0);
        sim::TSimGeometry g = World->Optics().Geometry();
        g.Rotary.CentreX = 0.4;
        g.Rotary.CentreY = -0.3;
        g.Rotary.Deviation = 0.03;
        g.Sides[0].Laser.BeamX = -0.8;
        g.Sides[0].Laser.BeamY = -12.5;
        World->Optics().SetGeometry(g);
        World->Optics().SetScene(0, sim::EmptyScene());
        Rotary = &static_cast<sim::TRotaryControllerPeer&>(
            World->AddLine(std::make_unique<sim::TRotaryControllerPeer>(*World, "rotary")));
        Ini = TIniFile::InMemory("instrument.ini");
        Ini->WriteString("Main", "MotorPort", Rotary->Path());
        InstrumentID = "DRUV";
        const QString port = Rotary->Path();
        auto stage = std::make_unique<TBaby2>(Ini.get(), [port] { return QStringList{port}; });
        stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            const TClock::time_point t = TClock::now();
            const bool ended = event.WaitFor(timeout);
            MoveSeconds = MoveSeconds + Since(t);
            return ended;
        };
        Instrument = std::make_unique<TDevice>(std::move(stage));
        PlateCamera = bench::OpenBenchBasler(PlateSerial);
        LaserCamera = bench::OpenBenchBasler(LaserSerial);
        return PlateCamera && LaserCamera && Instrument->CreatePlateCamera(PlateCamera.get()) &&
               Instrument->CreateLaserCamera(LaserCamera.get());
    }

    int Frames() {
        return World->Cameras().Camera(PlateSerial)->RenderedFrames() +
               World->Cameras().Camera(LaserSerial)->RenderedFrames();
    }
    int Motions() const {
        int n = 0;
        for (const QByteArray& c : Rotary->Executed()) n += c.startsWith("GN");
        return n;
    }
};

void RunReport(TBench& b) {
    const TDialogHook kept = SetDialogHook({[&b](const TMessageBoxRequest& r) {
                                                b.World->Optics().SetScene(
                                                    0, r.Text == "Put The Calibration Plate"
                                                           ? sim::TargetScene(true, Model, 0.21)
                                                           : sim::EmptyScene());
                                                return mrOk;
                                            },
                                            {}});
    const int frames0 = b.Frames(), motions0 = b.Motions();
    b.MoveSeconds = 0;
    const TClock::time_point t = TClock::now();
    const bool ok = CalibrateMini(*b.Instrument);
    const double wall = Since(t), moves = b.MoveSeconds;
    SetDialogHook(kept);
    const TDevice& d = *b.Instrument;
    std::printf("rotary calibration, model 4, time factor 1: %s\n", ok ? "done" : "FAILED");
    std::printf("  found: Deviation %.4f rad, DPM %.3f, rotation centre (%.3f, %.3f) mm, laser (%.3f, %.3f) mm\n",
                d.Deviation, d.DotPerMMCal, d.RotationCenterX, d.RotationCenterY, d.BB_LaserPositionX,
                d.BB_LaserPositionY);
    std::printf("  wall time:                       %.2f s\n", wall);
    std::printf("  shots (both cameras):            %d\n", b.Frames() - frames0);
    std::printf("  stage motions:                   %d\n", b.Motions() - motions0);
    std::printf("  peer, waits for the stage:       %.2f s\n", moves);
    std::printf("  wall time / waits for the stage: %.2f\n", moves > 0 ? wall / moves : 0.0);
    std::printf("  wall time less the waits:        %.2f s\n", wall - moves);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TBench b;
    if (!b.Start()) {
        std::printf("the simulated instrument did not start\n");
        return 1;
    }
    StartCalibrationState();
    RunReport(b);
    StopCalibrationState();
    b.Instrument.reset();
    b.PlateCamera.reset();
    b.LaserCamera.reset();
    bench::StopBaslerBenchWorld(b.World);
    return 0;
}
