#pragma once
// The fixture of the camera windows' tests: the simulated world in-process
// with two Basler plate cameras (mono with ReverseX/Y, colour without) and
// the PixeLINK camera, a colony plate under the plate light without noise,
// the camera libraries' stand-ins found as the program finds them, the
// program settings in a fresh folder, the error list and the log; the camera
// list started as the program starts it, with the test camera (serial 0)
// added at its end.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "../drivers/DriverTestSupport.h"
#include "CameraFrame.h"
#include "SimHarness.h"
#include "TestSupport.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/PixeLINKApi.h"
#include "cameras/drivers/PxL.h"
#include "core/graphics/mycommon.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"

namespace zentrel::test {

inline constexpr uint32_t MonoPlateSerial = 40123456;
inline constexpr uint32_t ColourPlateSerial = 40123457;
inline constexpr uint32_t PixelinkSerial = 714001234;

class TCameraWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QFile::copy(ZENTREL_PYLON_STANDIN, Dir.filePath("libPylonC_v7_4.so")));
        StartErrorMessages();
        StartSyslogger(Dir.path());
        Syslog().SetOnLog([this](const QString& line) { Log << line; });
        NoGizmoMode = false;
        SetPxlLibraryName(ZENTREL_PXL_STANDIN);
    }
    void TearDown() override {
        StopVideoDevice();
        StopBasler();
        UnloadPylon();
        UnloadPxlApi();
        SetPxlLibraryName(QStringLiteral("libPxLAPI40.so"));
        Syslog().SetOnLog({});
        StopSyslogger();
        StopErrorMessages();
    }

    // The world and the camera list of the program; the Basler cameras'
    // feature files are written, so no question is asked.
    void Start() {
        sim::TSimOptions options;
        options.TimeFactor = 0.01;
        options.Cameras.clear();
        for (const sim::TSimCameraSettings& c : sim::DefaultCameras())
            if (c.Serial == MonoPlateSerial || c.Serial == ColourPlateSerial || c.Serial == PixelinkSerial)
                options.Cameras.push_back(c);
        Sim = std::make_unique<TSimHarness>(options);
        sim::TSimWorld& world = Sim->World();
        world.Optics().SetScene(0, sim::ColonyPlate(3));
        world.Optics().SetNoiseLevel(0);
        world.Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
        const sim::TSimCameraOptics plate = world.Optics().Geometry().Sides[0].Plate;
        constexpr double stepMM = 0.0025;  // the model-2 stage's step
        world.Stage().SetXY(std::llround(plate.AxisX / stepMM), std::llround(plate.AxisY / stepMM));
        world.OpenSdkSocket(Dir.filePath("world"));
        for (const sim::TSimCameraSettings& c : options.Cameras)
            if (c.Maker == "Basler")
                WriteFile(ExePath() + QString::fromStdString(c.Model) + "_" + QString::number(c.Serial) + ".pfs",
                          "# Zentrel camera features 1\n");
        StartVideoDevice();
        StartBasler();
        StartPxlCameras();
        CameraList()->GetCamera(0);
    }

    TVideoDevice* Listed(uint32_t serial) {
        for (int i = 0; i < CameraList()->Count(); ++i)
            if (CameraList()->Items(i)->Serial == serial) return CameraList()->Items(i);
        ADD_FAILURE() << "no camera " << serial;
        return nullptr;
    }
    sim::TSimCamera& WorldCamera(uint32_t serial) { return *Sim->World().Cameras().Camera(serial); }

    // The camera's present frame as the world renders it, drawn as the
    // program draws a grey frame.
    QImage WorldPicture(uint32_t serial) {
        sim::TSimCamera& camera = WorldCamera(serial);
        const sim::TSimFrame frame = sim::RenderCameraFrame(Sim->World(), camera.Settings(), camera.Features());
        QImage picture(frame.Width, frame.Height, QImage::Format_RGB32);
        WordBufferToBitmap(picture, frame.Pixels, true);
        return picture;
    }

    QStringList Errors() const {
        QStringList lines;
        for (int i = 0; i < PendingErrors()->Count(); ++i) lines << PendingErrors()->GetString(i);
        return lines;
    }
    QByteArray SettingsBytes() const { return ReadFile(MainIniFile().FileName()); }

    TProgramSettings Settings;
    QTemporaryDir Dir;
    TScopedEnv SearchPath{"LD_LIBRARY_PATH", Dir.path().toLocal8Bit()};
    TScopedEnv Socket{"ZENTREL_SIM_SOCKET", Dir.filePath("world").toLocal8Bit()};
    std::unique_ptr<TSimHarness> Sim;
    QStringList Log;
};

}  // namespace zentrel::test
