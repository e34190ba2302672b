#pragma once
// The XY calibration benchmarks' instrument: the simulated instrument of
// model 2 in-process at a time factor (the stepper stage and relay board on
// the world's lines, the Basler plate and laser cameras through the pylon
// stand-in, an instrument object over them) with a dark target on the
// stage, turned by 0.21 rad. Counts what a stretch of the calibration costs:
// the shots of each camera, the stage moves waited for and the time spent
// waiting for them (the simulated mechanics), the wall time and the calling
// thread's processor time (the steps run on it; the world renders its frames
// on threads of its own).

#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "BaslerBenchWorld.h"
#include "SimWorld.h"
#include "StepperBenchWorld.h"
#include "ThreadClock.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "optics/SimScene.h"

namespace zentrel::bench {

struct TCalibrationCost {
    double Wall = 0, Cpu = 0, MoveWait = 0;
    int PlateShots = 0, LaserShots = 0, Moves = 0;
    bool Done = false;
};

// The cost's lines: shots, moves, wall time, and the program's own share.
inline void PrintCost(const TCalibrationCost& r) {
    std::printf("  shots: plate %d, laser %d; stage moves waited for: %d\n", r.PlateShots, r.LaserShots, r.Moves);
    std::printf("  wall time %.2f s, of it waiting for moves %.2f s\n", r.Wall, r.MoveWait);
    std::printf("  program's own processor time %.3f s: %.1f %% of the wall time, %.2f x the moves' waits\n", r.Cpu,
                100 * r.Cpu / r.Wall, r.MoveWait > 0 ? r.Cpu / r.MoveWait : 0.0);
    std::fflush(stdout);  // the runs take minutes: each figure as it comes
}

struct TCalibrationBenchWorld {
    static constexpr uint32_t PlateSerial = 40123456;
    static constexpr uint32_t LaserSerial = 40123458;

    QTemporaryDir Dir;
    std::unique_ptr<sim::TSimWorld> World;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TBaslerCamera> PlateCamera, LaserCamera;
    std::unique_ptr<TDevice> Instrument;
    std::atomic<int> Moves{0};
    std::atomic<double> MoveSeconds{0};

    bool Start(double TimeFactor) {
        Ini = TIniFile::InMemory("instrument.ini");
        World = StartStepperBenchWorld(Dir, TimeFactor, *Ini).World;
        World->Optics().SetScene(0, sim::TargetScene(true, 2, 0.21));
        auto stage = std::make_unique<TVXM>(Ini.get(), [] { return QStringList(); });
        stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            ++Moves;
            const TClock::time_point t = TClock::now();
            const bool ended = event.WaitFor(timeout);
            MoveSeconds = MoveSeconds + Since(t);
            return ended;
        };
        Instrument = std::make_unique<TDevice>(std::move(stage));
        PlateCamera = OpenBenchBasler(PlateSerial);
        LaserCamera = OpenBenchBasler(LaserSerial);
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
        StopBaslerBenchWorld(World);
    }

    int Shots(uint32_t serial) { return World->Cameras().Camera(serial)->RenderedFrames(); }

    // What Stretch (a part of the calibration on this thread, True when it
    // succeeded) costs.
    template <class F>
    TCalibrationCost Measure(F&& Stretch) {
        TCalibrationCost r;
        const int plate = Shots(PlateSerial), laser = Shots(LaserSerial);
        Moves = 0;
        MoveSeconds = 0;
        const double cpu = ThreadCpuSeconds();
        const TClock::time_point t = TClock::now();
        r.Done = Stretch();
        r.Wall = Since(t);
        r.Cpu = ThreadCpuSeconds() - cpu;
        r.MoveWait = MoveSeconds;
        r.Moves = Moves;
        r.PlateShots = Shots(PlateSerial) - plate;
        r.LaserShots = Shots(LaserSerial) - laser;
        return r;
    }
};

}  // namespace zentrel::bench
