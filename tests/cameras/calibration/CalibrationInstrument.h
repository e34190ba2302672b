#pragma once
// The fixture of the calibration tests: the colony instrument of model 2 with
// its plate camera opened on the world's plate camera, the calibration state
// started, and a calibration target laid in the world. The world's geometry
// is off the model's defaults: its true plate position, scale and camera
// rotation (sim::TrueGeometry), the beam placed BeamOffset mm off the
// instrument's laser position and BeamPixel sensor pixels off the laser
// sensor's centre, and the target turned by TargetRotation.
//
// Calibrations run as the window starts them (Calibrate: Create, then the
// main thread answers the display hooks until WM_CALIBRATIONDONE) or step by
// step on the test's thread (Unstarted).

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "../acquisition/ColonyInstrument.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "database/constants/Constants1.h"
#include "optics/SimGeometry.h"
#include "optics/SimScene.h"

namespace zentrel::test {

class TCalibrationTest : public TColonyInstrumentTest {
protected:
    static constexpr double TargetRotation = 0.21;  // radians
    static constexpr double BeamOffsetX = 0.4, BeamOffsetY = -0.3;  // mm off the laser position
    static constexpr double BeamPixelX = 36, BeamPixelY = -20;     // sensor pixels off the centre

    sim::TSimOptions WorldOptions() override { return LongMoveWorld(); }

    void SetUp() override {
        TColonyInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        StartCalibrationState();
        ASSERT_TRUE(Instrument->CreatePlateCamera(Camera(PlateSerial)));
        Geometry = Sim->World().Optics().Geometry();
        sim::TSimLaserOptics& l = Geometry.Sides[0].Laser;
        l.BeamX = Instrument->LaserPositionX + BeamOffsetX;
        l.BeamY = Instrument->LaserPositionY + BeamOffsetY;
        l.BeamPixelX = BeamPixelX;
        l.BeamPixelY = BeamPixelY;
        Sim->World().Optics().SetGeometry(Geometry);
        LayTarget(true);
        // What the window sets from the beam diameter and the binning: half
        // the beam's disc saturated.
        CalLaserSpotArea = Laser().LaserAreaInPixels() / 2;
    }

    void TearDown() override {
        CalLaserSpotArea = FSavedLaserSpotArea;
        CalDarkTarget = false;
        JoinCalibrationThreads();
        StopCalibrationState();
        TColonyInstrumentTest::TearDown();
    }

    // A dark (dots let light through) or clear target of the model, turned by
    // TargetRotation, without the dots omitted.
    void LayTarget(bool dark, const std::vector<sim::TSimDotPlace>& omitted = {}) {
        Sim->World().Optics().SetScene(0, sim::TargetScene(dark, 2, TargetRotation, omitted));
    }

    // The world's true plate position: the stage position with the target's
    // centre on the plate camera's axis.
    TPointDouble TruePlatePosition() const {
        return {Geometry.Sides[0].Plate.AxisX, Geometry.Sides[0].Plate.AxisY};
    }
    double TrueDPM() const { return Geometry.Sides[0].Plate.DPM; }
    double TrueCameraRotation() const { return Geometry.Sides[0].Plate.Rotation; }

    // A calibration as the window starts one; the messages it posted.
    void Calibrate(bool ExposureFlag, bool DistorsionFlag, std::chrono::seconds Limit = std::chrono::seconds(120)) {
        const int done = DoneCount() + 1;
        TCalibrationThread* thread = TCalibrationThread::Create(Instrument.get(), ExposureFlag, DistorsionFlag);
        ASSERT_TRUE(Sink.PumpUntilMessages(done, WM_CALIBRATIONDONE, Limit));
        thread->WaitFor();
    }

    int DoneCount() const {
        int n = 0;
        for (const test::TRecordedMessage& m : Sink.Messages()) n += m.Msg == WM_CALIBRATIONDONE;
        return n;
    }

    // A calibration whose steps the test calls on its own thread, after Prepare.
    std::unique_ptr<TCalibrationThread> Unstarted(bool ExposureFlag, bool DistorsionFlag) {
        auto thread = std::make_unique<TCalibrationThread>(Instrument.get(), ExposureFlag, DistorsionFlag);
        thread->Prepare();
        return thread;
    }

    TPlateCamera& Plate() { return *Instrument->PlateCamera; }
    TCalibrationState& State() { return Calibration(); }

    sim::TSimGeometry Geometry;

private:
    int FSavedLaserSpotArea = CalLaserSpotArea;
};

}  // namespace zentrel::test
