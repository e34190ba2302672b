#pragma once
// The fixture of the rotary calibration's tests: a rotary instrument (model 3
// or 4, the case's parameter) on the rotary controller's simulator with the
// world's plate and laser cameras, the calibration state started and the
// world's geometry off the model's defaults: the radial axis turned by
// Deviation, the turntable's centre, the beam, and the plate camera's scale
// (sim::TrueGeometry's) and turn. The operator's answers to the run's two
// questions change what lies on the stage: nothing, then the dot target.
//
// Expected values come from the world: TrueImageMM gives a world point in
// image mm (from the camera's image centre, Y up, the camera's turn taken
// out), ScenePointUnderBeam how far a scene point lies from the beam with
// the table at a stage position.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <memory>

#include "../CameraInstrument.h"
#include "SimColonyScan.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "core/threads/WaitClock.h"
#include "devices/instrument/Device.h"
#include "devices/stages/baby/Baby.h"
#include "optics/InstrumentPose.h"
#include "optics/SimGeometry.h"
#include "optics/SimScene.h"
#include "platform/Dialogs.h"

namespace zentrel::test {

class TMiniCalibrationTest : public TCameraInstrumentTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    static constexpr double TrueDeviation = 0.03;               // radians
    static constexpr double CentreX = 0.4, CentreY = -0.3;      // mm
    static constexpr double TargetRotation = 0.21;              // radians

    sim::TSimOptions WorldOptions() override { return LongMoveWorld(GetParam()); }

    void SetUp() override {
        TCameraInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        Scale = 1;
        SetWorldGeometry();
        Instrument = OpenRotaryInstrument(GetParam(), *Ini, Sim->AddRotaryLine().Path(), Sink.Handle());
        ASSERT_EQ(Instrument->GetGizmoType(), GetParam());
        ASSERT_TRUE(Instrument->CreateLaserCamera(Camera(LaserSerial)));
        ASSERT_TRUE(Instrument->CreatePlateCamera(Camera(PlateSerial)));
        StartCalibrationState();
        FKeptHook = SetDialogHook({[this](const TMessageBoxRequest& r) { return Answer(r); }, {}});
        Sim->World().Optics().SetScene(0, sim::EmptyScene());
    }

    void TearDown() override {
        SetDialogHook(FKeptHook);
        if (HasFailure()) ADD_FAILURE() << "log:\n" << Log().join("\n").toStdString();
        StopCalibrationState();
        Instrument.reset();
        TCameraInstrumentTest::TearDown();
    }

    // The world's geometry off the defaults: the table's centre, the radial
    // axis's turn and a beam that the plate camera sees inside the
    // calibration's mask.
    void SetWorldGeometry() {
        Geometry = Sim->World().Optics().Geometry();
        Geometry.Rotary.CentreX = CentreX;
        Geometry.Rotary.CentreY = CentreY;
        Geometry.Rotary.Deviation = TrueDeviation;
        sim::TSimLaserOptics& l = Geometry.Sides[0].Laser;
        l.BeamX = GetParam() == 3 ? 1.2 : -0.8;
        l.BeamY = GetParam() == 3 ? -2.5 : -12.5;
        Sim->World().Optics().SetGeometry(Geometry);
    }

    // The operator: the stage cleared, then the target put on (unless the
    // case leaves it off).
    TModalResult Answer(const TMessageBoxRequest& r) {
        Questions << r.Text;
        if (r.Text == "Remove any Plate form the stage") Sim->World().Optics().SetScene(0, sim::EmptyScene());
        if (r.Text == "Put The Calibration Plate" && PutTarget)
            Sim->World().Optics().SetScene(0, sim::TargetScene(true, GetParam(), TargetRotation));
        if (OnQuestion) OnQuestion(r.Text);
        return mrOk;
    }

    // The calibration state set for one step called on its own.
    void AssignState() {
        TCalibrationState& c = Calibration();
        c.CalInstrument = Instrument.get();
        c.CalPlateCamera = Instrument->PlateCamera.get();
        c.CalLaserCamera = Instrument->LaserCamera();
        c.CalGear = Instrument->Gear();
    }

    const sim::TSimCameraOptics& PlateOptics() const { return Geometry.Sides[0].Plate; }
    // The radial axis's angle as the plate camera sees it: the camera's own
    // turn adds to it.
    double ImageDeviation() const { return TrueDeviation + PlateOptics().Rotation; }
    // A world point (mm) in image mm.
    TPointDouble TrueImageMM(double wx, double wy) const {
        return TPointDouble(wx, wy).Turn(-PlateOptics().Rotation);
    }
    // The turntable's centre in the world at a radial travel.
    TPointDouble WorldCentre(double radial) const {
        sim::TSimPose pose;
        pose.Y = radial;
        sim::TSimPlacement p = sim::ScenePlacement(Sim->World().Optics().Snapshot(0), 0, pose);
        return {p.X, p.Y};
    }
    // The world place of scene point s with the table at (angle, radial).
    TPointDouble WorldOf(const TPointDouble& s, double angle, double radial) const {
        sim::TSimPose pose;
        pose.X = angle;
        pose.Y = radial;
        sim::TSimPlacement p = sim::ScenePlacement(Sim->World().Optics().Snapshot(0), 0, pose);
        TPointDouble w;
        p.ToWorld(s.X, s.Y, w.X, w.Y);
        return w;
    }
    TPointDouble Beam() const { return {Geometry.Sides[0].Laser.BeamX, Geometry.Sides[0].Laser.BeamY}; }
    double TrueDPM() const { return PlateOptics().DPM; }

    TPlateCamera& Plate() { return *Instrument->PlateCamera; }
    TGizmo& Gear() { return *Instrument->Gear(); }
    double Setting(const char* section, const char* key) {
        return Ini->ReadFloat(section, key, std::nan(""));
    }

    std::unique_ptr<TDevice> Instrument;
    sim::TSimGeometry Geometry;
    TManualWaitClock Clock;
    QStringList Questions;
    bool PutTarget = true;
    std::function<void(const QString&)> OnQuestion;

private:
    TScopedInstrumentID FID{"DRUV"};
    TDialogHook FKeptHook;
};

// Advances a manual clock to each pause's end while a run waits on it.
class TClockDriver {
public:
    explicit TClockDriver(TManualWaitClock& Clock)
        : FThread([this, &Clock] {
              while (!FStop) Clock.AdvanceToNextDeadline(std::chrono::milliseconds(50));
          }) {}
    ~TClockDriver() {
        FStop = true;
        FThread.join();
    }
    TClockDriver(const TClockDriver&) = delete;
    TClockDriver& operator=(const TClockDriver&) = delete;

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

}  // namespace zentrel::test
