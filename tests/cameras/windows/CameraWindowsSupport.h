#pragma once
// The fixture of the camera windows' tests, on that of the Basler driver:
// the simulated world in-process with two Basler plate cameras (mono with
// ReverseX/Y, colour without) and the PixeLINK camera, a colony plate under
// the plate light without noise, the camera libraries' stand-ins found as
// the program finds them, the program settings in a fresh folder, the error
// list and every line of the log; the camera list started as the program
// starts it, with the test camera (serial 0) added at its end.

#include <cmath>

#include "../drivers/BaslerTestSupport.h"
#include "CameraFrame.h"
#include "cameras/drivers/PixeLINKApi.h"
#include "cameras/drivers/PxL.h"
#include "core/graphics/mycommon.h"

namespace zentrel::test {

inline constexpr uint32_t MonoPlateSerial = 40123456;
inline constexpr uint32_t ColourPlateSerial = 40123457;
inline constexpr uint32_t PixelinkSerial = 714001234;

class TCameraWindowsTest : public TBaslerTest {
protected:
    void SetUp() override {
        TBaslerTest::SetUp();
        Syslog().SetOnLog([this](const QString& line) { Log << line; });
        SetPxlLibraryName(ZENTREL_PXL_STANDIN);
    }
    void TearDown() override {
        TBaslerTest::TearDown();  // frees the cameras before their library goes
        UnloadPxlApi();
        SetPxlLibraryName(QStringLiteral("libPxLAPI40.so"));
    }

    // The world and the camera list of the program.
    void Start() {
        std::vector<sim::TSimCameraSettings> cameras;
        for (const sim::TSimCameraSettings& c : sim::DefaultCameras())
            if (c.Serial == MonoPlateSerial || c.Serial == ColourPlateSerial || c.Serial == PixelinkSerial)
                cameras.push_back(c);
        World(cameras);
        sim::TSimWorld& world = Sim->World();
        world.Optics().SetScene(0, sim::ColonyPlate(3));
        world.Optics().SetNoiseLevel(0);
        world.Stage().SetSwitch(sim::TSimSwitch::PlateLight, true);
        const sim::TSimCameraOptics plate = world.Optics().Geometry().Sides[0].Plate;
        constexpr double stepMM = 0.0025;  // the model-2 stage's step
        world.Stage().SetXY(std::llround(plate.AxisX / stepMM), std::llround(plate.AxisY / stepMM));
        TBaslerTest::Start();
        StartPxlCameras();
        CameraList()->GetCamera(0);
    }

    TVideoDevice* Listed(uint32_t serial) {
        for (int i = 0; i < CameraList()->Count(); ++i)
            if (CameraList()->Items(i)->Serial == serial) return CameraList()->Items(i);
        ADD_FAILURE() << "no camera " << serial;
        return nullptr;
    }

    // The camera's present frame as the world renders it, drawn as the
    // program draws a grey frame.
    QImage WorldPicture(uint32_t serial) {
        const std::shared_ptr<sim::TSimCamera> camera = WorldCamera(serial);
        const sim::TSimFrame frame = sim::RenderCameraFrame(Sim->World(), camera->Settings(), camera->Features());
        QImage picture(frame.Width, frame.Height, QImage::Format_RGB32);
        WordBufferToBitmap(picture, frame.Pixels, true);
        return picture;
    }

    QByteArray SettingsBytes() const { return ReadFile(MainIniFile().FileName()); }

    QStringList Log;
};

}  // namespace zentrel::test
