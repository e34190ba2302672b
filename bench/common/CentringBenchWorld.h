#pragma once
// The simulated instrument of model 2 in-process for the centring benches:
// the stepper stage and relay board on the world's lines, the Basler laser
// camera through the pylon stand-in at zoom 1, an instrument object over
// them, whose colony thread the benches drive. The stage's wait hook adds up
// the time callers spend waiting for moves and, while Scanning, reads the
// colony thread's processor time at its first and last wait.

#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <vector>

#include "SimColonyScan.h"
#include "SimWorld.h"
#include "StepperBenchWorld.h"
#include "ThreadClock.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/drivers/VideoDevice.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "optics/SimScene.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

namespace zentrel::bench {

inline constexpr uint32_t LaserSerial = 40123458;

// The instrument on the world's lines; the seconds its callers spent
// waiting for the stage's moves.
struct TBench {
    QTemporaryDir Dir;
    std::unique_ptr<sim::TSimWorld> World;
    sim::TStepperPeer* Motor = nullptr;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TBaslerCamera> Camera;
    std::unique_ptr<TDevice> Instrument;
    std::unique_ptr<TMessageWindow> Window;
    std::atomic<int> Finished{0};
    std::atomic<double> MoveSeconds{0};
    // The colony thread's processor time at its first and last wait for a
    // move of the scan (read by the wait hook, which runs on the caller).
    std::atomic<bool> Scanning{false};
    std::atomic<double> ColonyCpuFirst{-1}, ColonyCpuLast{0};

    bool Start() {
        Ini = TIniFile::InMemory("instrument.ini");
        TStepperBenchWorld stepper = StartStepperBenchWorld(Dir, 0.001, *Ini);
        World = std::move(stepper.World);
        Motor = stepper.Motor;
        auto stage = std::make_unique<TVXM>(Ini.get(), [] { return QStringList(); });
        stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            if (Scanning && !IsMainThread()) {
                const double cpu = ThreadCpuSeconds();
                if (ColonyCpuFirst < 0) ColonyCpuFirst = cpu;
                ColonyCpuLast = cpu;
            }
            const TClock::time_point t = TClock::now();
            const bool ended = event.WaitFor(timeout);
            MoveSeconds = MoveSeconds + Since(t);
            return ended;
        };
        Instrument = std::make_unique<TDevice>(std::move(stage));
        Window = std::make_unique<TMessageWindow>([this](unsigned msg, WPARAM, LPARAM) {
            if (msg == WM_SCANFINISHED) ++Finished;
            return LRESULT(0);
        });
        Instrument->ParentHandle = static_cast<uint64_t>(Window->Handle());
        Camera = OpenBenchBasler(LaserSerial);
        if (!Camera || !Instrument->CreateLaserCamera(Camera.get())) return false;
        TLaserCamera& laser = *Instrument->LaserCamera();
        test::SetLaserForScan(laser);
        TImageData frame;
        return laser.Take(&frame);
    }

    TGetColoniesThread& Thread() { return *Instrument->GetColonies; }
    TGizmo& Gear() { return *Instrument->Gear(); }
    sim::TSimCamera& WorldCamera() { return *World->Cameras().Camera(LaserSerial); }

    // The world's beam (ox, oy) mm off the instrument's laser position, on
    // the laser sensor's centre.
    void PlaceBeam(double ox, double oy) {
        sim::TSimGeometry g = World->Optics().Geometry();
        sim::TSimLaserOptics& l = g.Sides[0].Laser;
        const TPointDouble p = Instrument->LaserPosition();
        l.BeamX = p.X + ox;
        l.BeamY = p.Y + oy;
        l.BeamPixelX = l.BeamPixelY = 0;
        World->Optics().SetGeometry(g);
    }

    // The discs on the world's plate and one accepted spot per disc on the
    // instrument's plate.
    void Colonies(const std::vector<sim::TSimDisc>& discs, uint32_t seed) {
        test::PlaceColonies(World->Optics(), *Instrument->Plate, Instrument->Dot_Per_MM, discs, seed);
    }
};

}  // namespace zentrel::bench
