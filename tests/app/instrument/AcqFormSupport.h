#pragma once
// The instrument window on a test instrument: the simulated instrument
// in-process with its lines linked in the port list (ZENTREL_SIM_PORTS), the
// stage of the model asked for on those lines (the stepper stage for models
// 1 and 2, the rotary stage for 3 and 4, side A of the two-sided stage with
// its four simulated drives and the GPIO chip's stand-in for 5), an instrument object owning it and
// a settings file of its own, and the server list and MainDB on the test's
// application database (TWindowsDbTest). The window's clock is the test's
// and its timers never run by themselves.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "../../database/windows/WindowsTestSupport.h"
#include "MessageSink.h"
#include "SimHarness.h"
#include "app/instrument/AcqForm.h"
#include "devices/stages/Gizmo.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

namespace zentrel::test {

// A black plate picture with light grey discs (not saturated: the finding
// leaves out 255) of radius 12 pixels at the centres given.
inline QImage DiscImage(const std::vector<QPoint>& centres) {
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setBrush(QColor(200, 200, 200));
    painter.setPen(Qt::NoPen);
    for (const QPoint& c : centres) painter.drawEllipse(c, 12, 12);
    return image;
}

class TAcqFormTest : public TWindowsDbTest {
protected:
    TAcqFormTest();
    // The world of another instrument model (where its cameras see the
    // stage), at another time factor.
    TAcqFormTest(uint8_t WorldModel, double TimeFactor);
    ~TAcqFormTest() override;
    void SetUp() override;
    void TearDown() override;

    // The instrument settings file's name.
    QString IniName() const { return Dir.filePath("Device1.ini"); }
    // Makes the stage of the model and the instrument, and the window on them.
    TAcqForm& Open(uint8_t model = 2);
    // Closes the window as the shut-down does (safety checked), freeing it.
    void CloseWindow();
    // From here to the test's end, file dialogs are answered with Picture
    // and recorded in Requests.
    void AnswerFileDialogsWithPicture();
    // DiscImage written as `name` in Dir (BMP for a name ending in "bmp", PNG
    // otherwise); its path.
    QString DiscPicture(const QString& name, const std::vector<QPoint>& centres);
    // A child control by its name.
    template <class T>
    T* Child(const char* name) {
        T* control = Window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    QTemporaryDir Dir;
    const QString Links = Dir.filePath("ports");
    const bool MadeLinks = QDir().mkpath(Links);
    TScopedEnv Ports{"ZENTREL_SIM_PORTS", Links.toLocal8Bit()};
    const uint8_t WorldModel = 2;
    const double WorldTimeFactor = 0.01;
    TSimHarness Sim{sim::TSimOptions{Links, 1, WorldTimeFactor, WorldModel}};
    TMessageSink Owner;
    TDateTime Clock = 46000.5;
    TAcqForm* Window = nullptr;
    QString MotorPath, RelayPath;
    sim::TStepperPeer* MotorPeer = nullptr;  // the stepper and relay lines of models 1 and 2
    sim::TRelayBoardPeer* RelayPeer = nullptr;
    // The instrument's settings file is the program's main settings file.
    bool UseMainFile = false;
    // Makes the stepper stage of models 1 and 2 instead of a plain TVXM.
    std::function<std::unique_ptr<TGizmo>(TIniFile* ini)> MakeStepperStage;
    // Runs after the stage and instrument are made, before the window.
    std::function<void()> BeforeWindow;
    // The hardware version of the two-sided stage (model 5).
    int PelsoraVersion = 2;
    // The world's cameras opened through the camera SDK's stand-in before
    // the window, the instrument's plate and laser cameras made of them
    // (noise off, so frames depend only on the stage, lights and scene).
    bool WithCameras = false;
    static constexpr uint32_t PlateSerial = 40123456;
    static constexpr uint32_t LaserSerial = 40123458;
    // With WithCameras, the world's microscope camera as the instrument's
    // microscope too.
    bool WithMicroscope = false;
    static constexpr uint32_t MicroscopeSerial = 40123459;
    // The file dialogs' answer and questions (AnswerFileDialogsWithPicture).
    QString Picture;
    std::vector<TFileDialogRequest> Requests;

private:
    void StartCameras(TDevice& instrument);
    bool FPelsoraStarted = false;
    bool FCamerasStarted = false;
    std::optional<TScopedEnv> FSearchPath, FSocket;
    std::optional<TDialogHook> FHookBefore;
};

}  // namespace zentrel::test
