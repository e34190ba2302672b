/*
 * Builds an instrument window on simulated hardware and takes it apart again. A test sets the
 * fixture's option fields first, then calls Open, which creates the simulated lines, writes their
 * paths to the settings, and makes the stage, the instrument and the window in that order, each
 * handed to the next. Cameras and the BeforeWindow callback come between instrument and window.
 * Flags note which drivers were started, so that TearDown stops only those, after the window is
 * gone.
 */
#include "AcqFormSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <utility>

#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "cameras/drivers/CameraList.h"
#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "devices/instrument/Device.h"
#include "PelsoraDrives.h"
#include "devices/stages/Pelsora.h"
#include "devices/stages/baby/Baby.h"
#include "devices/stages/vxm/VXM.h"

namespace zentrel::test {

TAcqFormTest::TAcqFormTest() = default;
// Both members are declared ahead of Sim in the class, so they hold these values when Sim is built
// from them.
TAcqFormTest::TAcqFormTest(uint8_t AWorldModel, double TimeFactor)
    : WorldModel(AWorldModel), WorldTimeFactor(TimeFactor) {}
TAcqFormTest::~TAcqFormTest() = default;

void TAcqFormTest::SetUp() {
    TWindowsDbTest::SetUp();
    if (HasFatalFailure()) return;
    Servers().SetSelected(DatabaseNick());
    // A setting shared by the whole program; it is reset before and after each test so that none
    // inherits it.
    NoGizmoMode = false;
}

void TAcqFormTest::TearDown() {
    // The window was given the instrument, and with it the stage, so it goes before the drives and
    // cameras they work on are stopped.
    delete Window;
    Window = nullptr;
    if (FPelsoraStarted) StopPelsoraWorld();
    if (FCamerasStarted) {
        StopVideoDevice();
        StopBasler();
        UnloadPylon();
    }
    NoGizmoMode = false;
    if (FHookBefore) SetDialogHook(*std::exchange(FHookBefore, std::nullopt));
    TWindowsDbTest::TearDown();
}

void TAcqFormTest::AnswerFileDialogsWithPicture() {
    TDialogHook hook = SetDialogHook({});
    // Only the first call keeps the hook found. On a second call the current hook is already the
    // one set here, and keeping that would lose the original that TearDown puts back.
    if (!FHookBefore) FHookBefore = hook;
    hook.FileDialog = [this](const TFileDialogRequest& r) {
        Requests.push_back(r);
        // Picture is read when a dialog opens, so a test may change it between two dialogs.
        return Picture;
    };
    SetDialogHook(hook);
}

QString TAcqFormTest::DiscPicture(const QString& name, const std::vector<QPoint>& centres) {
    const QImage image = DiscImage(centres);
    const QString path = Dir.filePath(name);
    EXPECT_TRUE(image.save(path, name.endsWith("bmp") ? "BMP" : "PNG"));
    return path;
}

TAcqForm& TAcqFormTest::Open(uint8_t model) {
    TIniFile* ini = UseMainFile ? &MainIniFile() : new TIniFile(IniName());
    std::unique_ptr<TGizmo> stage;
    if (model == 5) {
        const std::array<int, 4> start = {-66000, 180000, -73500, 177000};
        AddPelsoraDrives(Sim, MainIniFile(), start, Dir.path());
        // The drives and the version go into the main settings before the motors are started from
        // that same file.
        MainIniFile().WriteInteger("Motors", "Version", PelsoraVersion);
        StartPelsoraMotors({&MainIniFile(), nullptr, {}});
        FPelsoraStarted = true;
        stage = std::make_unique<TPelsora>(ini);
    } else if (IsRotaryModel(model)) {
        MotorPath = Sim.AddRotaryLine("rotary").Path();
        ini->WriteString("Main", "MotorPort", MotorPath);
        stage = std::make_unique<TBaby>(model, ini);
    } else {
        MotorPeer = &Sim.AddStepperLine("motor");
        MotorPath = MotorPeer->Path();
        RelayPeer = &Sim.AddRelayLine("relay");
        RelayPath = RelayPeer->Path();
        // The port paths must be in the settings before the stage is made from them.
        ini->WriteString("Main", "MotorPort", MotorPath);
        ini->WriteString("Main", "RelayPort", RelayPath);
        stage = MakeStepperStage ? MakeStepperStage(ini) : std::make_unique<TVXM>(ini);
    }
    auto instrument = std::make_unique<TDevice>(std::move(stage));
    if (WithCameras) StartCameras(*instrument);
    if (BeforeWindow) BeforeWindow();
    // The clock is read from the fixture on each call, so a test moves the window's time by
    // assigning Clock.
    Window = TAcqForm::CreateNew(Owner.Handle(), std::move(instrument),
                                 TAcqFormOptions{[this] { return Clock; }, false});
    // The fixture deletes the window itself; with deletion on close, that would free it twice.
    Window->setAttribute(Qt::WA_DeleteOnClose, false);
    return *Window;
}

void TAcqFormTest::StartCameras(TDevice& instrument) {
    Sim.World().Optics().SetNoiseLevel(0);
    Sim.World().OpenSdkSocket(Dir.filePath("world"));
    // The library path and the socket name must be in the environment before the drivers start
    // below.
    FSearchPath.emplace("LD_LIBRARY_PATH", QFileInfo(ZENTREL_PYLON_STANDIN).path().toLocal8Bit());
    FSocket.emplace("ZENTREL_SIM_SOCKET", Dir.filePath("world").toLocal8Bit());
    for (const sim::TSimCameraSettings& c : Sim.World().Options().Cameras) {
        if (c.Maker != "Basler") continue;
        QFile features(ExePath() + QString::fromStdString(c.Model) + "_" + QString::number(c.Serial) + ".pfs");
        if (features.open(QIODevice::WriteOnly)) features.write("# Zentrel camera features 1\n");
    }
    StartVideoDevice();
    StartBasler();
    FCamerasStarted = true;
    const auto driver = [](uint32_t serial) -> TVideoDevice* {
        for (int i = 0; i < CameraList()->Count(); ++i)
            if (CameraList()->Items(i)->Serial == serial) return CameraList()->Items(i);
        // Does not stop the test: a missing camera is reported, and the null result leaves it out
        // of the instrument.
        ADD_FAILURE() << "no camera " << serial;
        return nullptr;
    };
    if (TVideoDevice* plate = driver(PlateSerial)) instrument.CreatePlateCamera(plate);
    if (TVideoDevice* laser = driver(LaserSerial)) instrument.CreateLaserCamera(laser);
    if (WithMicroscope)
        if (TVideoDevice* microscope = driver(MicroscopeSerial)) instrument.CreateMicroscopCamera(microscope);
}

void TAcqFormTest::CloseWindow() {
    Window->SafetyChecked = true;
    Window->close();
    delete Window;
    // TearDown deletes Window again, which does nothing for a null pointer.
    Window = nullptr;
}

}  // namespace zentrel::test
