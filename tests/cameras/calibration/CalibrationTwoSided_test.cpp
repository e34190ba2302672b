// The calibration's branches for the two-sided instrument (model 5), side A
// of the simulated two-sided stage: its four servo drives on the world's
// lines, the lights on the GPIO chip's stand-in, the world's cameras.
#include <gtest/gtest.h>

#include <QDir>

#include "../CameraInstrument.h"
#include "PelsoraDrives.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "devices/instrument/Device.h"
#include "devices/stages/Pelsora.h"
#include "optics/SimGeometry.h"
#include "optics/SimScene.h"

namespace zentrel::test {
namespace {

class CalibrationTwoSidedTest : public TCameraInstrumentTest {
protected:
    sim::TSimOptions WorldOptions() override { return LongMoveWorld(5); }

    void SetUp() override {
        TCameraInstrumentTest::SetUp();
        if (HasFatalFailure()) return;
        Stage.reset();
        Device.reset();
        QDir(Dir.path()).mkdir("pelsora");
        const std::array<int, 4> start = {-66000, 180000, -73500, 177000};
        const auto drives = AddPelsoraDrives(*Sim, *Ini, start, Dir.filePath("pelsora"));
        QStringList ports;
        for (const sim::TServoDrivePeer* d : drives) ports << d->Path();
        Ini->WriteInteger("Motors", "Version", Sim->World().Optics().Geometry().PelsoraVersion);
        StartPelsoraMotors({Ini.get(), nullptr, [ports] { return ports; }});
        auto stage = std::make_unique<TPelsora>(Ini.get());
        stage->Pause = [](std::chrono::milliseconds) {};
        stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            const bool ended = event.WaitFor(timeout);
            std::lock_guard guard(FLock);
            Reached.push_back(TPointDouble(Instrument->Gear()->Xpos(), Instrument->Gear()->Ypos()));
            return ended;
        };
        Instrument = std::make_unique<TDevice>(std::move(stage));
        Instrument->ParentHandle = static_cast<uint64_t>(Sink.Handle());
        Instrument->ConfigFile = Ini.get();
        ASSERT_TRUE(Instrument->CreatePlateCamera(Camera(PlateSerial)));
        ASSERT_TRUE(Instrument->CreateLaserCamera(Camera(LaserSerial)));
        Instrument->OnPlateLight = [this](int OnOff) { LightOns += OnOff != 0; };
        Sim->World().Optics().SetScene(0, sim::TargetScene(true, 5, 0.1));
        CalLaserSpotArea = Instrument->LaserCamera()->LaserAreaInPixels() / 2;
        StartCalibrationState();
    }

    void TearDown() override {
        StopCalibrationState();
        Instrument.reset();
        StopPelsoraWorld();
        CalLaserSpotArea = FSavedLaserSpotArea;
        CalDarkTarget = false;
        TCameraInstrumentTest::TearDown();
    }

    std::vector<TPointDouble> Positions() {
        std::lock_guard guard(FLock);
        return Reached;
    }

    std::unique_ptr<TDevice> Instrument;
    std::atomic<int> LightOns{0};

private:
    std::mutex FLock;
    std::vector<TPointDouble> Reached;
    int FSavedLaserSpotArea = CalLaserSpotArea;
};

TEST_F(CalibrationTwoSidedTest, SideAShootsWithThePlateLightTakesItsBackgroundThenMeasuresTheScaleAlongY) {
    TCalibrationThread t(Instrument.get(), true, false);
    t.Prepare();
    TCalibrationState& c = Calibration();
    const int laserStart = WorldCamera(LaserSerial)->RenderedFrames();
    const int plateStart = WorldCamera(PlateSerial)->RenderedFrames();
    int laserAtBackground = -1;
    c.ShowMatrixHook = [&](const TByteMatrix&) { laserAtBackground = WorldCamera(LaserSerial)->RenderedFrames(); };
    ASSERT_TRUE(t.CalibrateExposure()) << Log().join("\n").toStdString();
    const int plateShots = WorldCamera(PlateSerial)->RenderedFrames() - plateStart;
    // Each shot of the plate camera had the plate light switched on before it.
    EXPECT_GE(LightOns, plateShots);
    EXPECT_GE(plateShots, 3);
    // The flat field came after the plate camera's bisection, before the
    // laser camera's first shot.
    EXPECT_EQ(laserAtBackground, laserStart);
    EXPECT_GT(WorldCamera(LaserSerial)->RenderedFrames(), laserStart);
    EXPECT_TRUE(Instrument->PlateCamera->Hasbackground());
    ASSERT_TRUE(t.CalibrateLaserOffset());
    ASSERT_TRUE(t.CalibratePlate()) << Log().join("\n").toStdString();
    // The world counts the drives' encoders in units of its own, which the
    // program's motor settings do not share, so its geometry is not compared
    // here; the branch is: the scale's two shots are taken along Y.
    const float x = Instrument->PlatePositionX, y = Instrument->PlatePositionY;
    const std::vector<TPointDouble> reached = Positions();
    const auto visited = [&](double px, double py) {
        return std::any_of(reached.begin(), reached.end(), [&](const TPointDouble& p) {
            return std::abs(p.X - px) < 0.01 && std::abs(p.Y - py) < 0.01;
        });
    };
    EXPECT_TRUE(visited(x, y - 12));
    EXPECT_TRUE(visited(x, y - 10));
    c.ShowMatrixHook = nullptr;
}

}  // namespace
}  // namespace zentrel::test
