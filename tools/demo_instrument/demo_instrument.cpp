// demo_instrument [--fresh | --two-sided]: sets the program up for the run
// command's simulated instrument (zentrel-sim of model 2, named to the
// program by ZENTREL_SIM_PORTS and ZENTREL_SIM_SOCKET) and calibrates it, as
// an operator does at the first start of a new instrument:
// - the main settings: [Gizmo] DeviceID and GizmoModel "DRUV", DeviceName,
//   the plate, laser and microscope cameras' serials of the simulated
//   instrument; [Cytomat] Cytomat on;
// - the instrument settings file (in ConfigPath, beside the main settings):
//   the stage's lines (motor, relay board, heater) on the simulator's links;
//   the plate hotel's line in the hotel's settings (CytomatIniFileName);
// - the judge's model copied from the program's "models" folder into the
//   user's models folder (ModelsFolder);
// - with the dark calibration target laid on the stage, the full calibration
//   on the calibration thread, its results written as the instrument window
//   writes them (WriteCalibrationResults), then the stage to its loading
//   position.
// Each part is done when it is missing, every part with --fresh; the lines
// are pointed at the links on every run (they are the run's).
// --two-sided sets up the two-sided instrument (zentrel-sim of model 5 with
// the drives AX, AY, BX and BY) in the settings folder of its run instead:
// [Gizmo] GizmoModel and GizmoModel2 "PELSORA", DeviceName "SideA" and
// DeviceName2 "SideB", the shared plate camera and a laser camera per side,
// once; [Motors] the drives' lines and hardware version 2, on every run; the
// judge's model. It calibrates nothing. It shows no
// window: questions are answered yes and messages go to the standard error
// output.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "SimSdkClient.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationResults.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/PxL.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "core/text/ExceptionText.h"
#include "core/text/FileHelpers.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Rounding.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

const QString DeviceName = QStringLiteral("Demo");
// The simulated instrument's cameras (zentrel-sim's default cameras).
constexpr int PlateSerial = 40123456, LaserSerial = 40123458, MicroscopeSerial = 40123459;
// Side B's laser camera on the two-sided instrument.
constexpr int SecondLaserSerial = 714001234;
// The serial lines' speeds as the stage's port pickers set them: 9600 baud
// for the controller, 115200 for the relay boards.
constexpr int MotorBaud = 7, RelayBaud = 13;
const QString JudgeModel = QStringLiteral("corvel_fdeep.json");
// A whole calibration on the simulated instrument takes a few minutes.
constexpr qint64 CalibrationLimitMs = 30 * 60 * 1000;

void Say(const QString& text) { std::fprintf(stderr, "demo_instrument: %s\n", qPrintable(text)); }

// Questions are answered yes (a new camera is in its default state); every
// message goes to the standard error output.
void MessagesToOutput() {
    SetDialogHook({[](const TMessageBoxRequest& request) {
                       Say(request.Text);
                       return (request.Buttons & mbYes) ? mrYes : mrOk;
                   },
                   [](const TFileDialogRequest&) { return QString(); }});
}

QString Link(const QString& name) {
    const QString folder = qEnvironmentVariable("ZENTREL_SIM_PORTS");
    if (folder.isEmpty()) throw Exception("ZENTREL_SIM_PORTS names no simulated instrument");
    return QDir(folder).filePath(name);
}

QString InstrumentFileName() { return ConfigPath() + DeviceName + QStringLiteral(".ini"); }

// The main settings of the instrument: done once [Gizmo] GizmoModel is set.
void SetUpMainSettings(bool Fresh) {
    TIniFile& ini = MainIniFile();
    if (!Fresh && ini.ValueExists("Gizmo", "GizmoModel")) return;
    ini.Batch([&] {
        ini.WriteString("Gizmo", "DeviceID", "DRUV");
        ini.WriteString("Gizmo", "GizmoModel", "DRUV");
        ini.WriteString("Gizmo", "DeviceName", DeviceName);
        ini.WriteInteger("Gizmo", "PlateCameraID", PlateSerial);
        ini.WriteInteger("Gizmo", "LaserCameraID", LaserSerial);
        ini.WriteInteger("Gizmo", "MicroscopCameraID", MicroscopeSerial);
        ini.WriteBool("Cytomat", "Cytomat", true);
    });
    Say("set up the instrument " + DeviceName + " in " + ini.FileName());
}

// The lines of the run's simulator, written on every run.
void PointAtLinks(TIniFile& Instrument) {
    Instrument.Batch([&] {
        Instrument.WriteString("Main", "MotorPort", Link("motor"));
        Instrument.WriteInteger("Main", "MotorBaud", MotorBaud);
        Instrument.WriteString("Main", "RelayPort", Link("relay"));
        Instrument.WriteInteger("Main", "RelayBaud", RelayBaud);
        Instrument.WriteString("Main", "HeaterPort", Link("heater"));
        Instrument.WriteInteger("Main", "HeaterBaud", RelayBaud);
    });
    TIniFile(CytomatIniFileName()).WriteString("Cytomat", "Port", Link("hotel"));
}

void InstallJudgeModel(bool Fresh) {
    const QString target = ModelsFolder() + JudgeModel;
    if (!Fresh && QFile::exists(target)) return;
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/models/") + JudgeModel;
    QDir().mkpath(ModelsFolder());
    QFile::remove(target);
    if (!QFile::copy(source, target)) throw Exception("cannot copy " + source + " to " + target);
}

void LayOnStage(const std::string& Scene) {
    std::string reply;
    if (sim::AskWorld("STAGE " + Scene, reply) != sim::TSdkAnswer::Ok)
        throw Exception(QString::fromStdString("the simulator did not lay " + Scene + ": " + reply));
}

// What the instrument window sets before it starts a calibration: the
// intensity drop, the dot radius of the target, the laser camera's centring
// thresholds 192 and 255 (kept to be put back) and the area of the laser
// beam's spot (1.2 mm) in laser-camera pixels.
void PrepareCalibration(TDevice& Instrument) {
    TCalibrationState& c = Calibration();
    c.IntensityDrop = 0.5;
    c.ShortCalibration = false;
    CalDotRadius = 10 / 20.0;
    TLaserCamera& laser = *Instrument.LaserCamera();
    laser.LaserThresholdSaveLow = laser.LaserThresholdLow.load();
    laser.LaserThresholdSaveHigh = laser.LaserThresholdHigh.load();
    laser.LaserThresholdLow = 192;
    laser.LaserThresholdHigh = 255;
    laser.SetLaserDiameter(1.2);
    CalLaserSpotArea = laser.LaserAreaInPixels();
}

// Starts the calibration thread and waits for its WM_CALIBRATIONDONE.
void RunCalibration(TDevice& Instrument) {
    bool done = false;
    TMessageWindow window([&done](unsigned msg, WPARAM, LPARAM) {
        done = done || msg == WM_CALIBRATIONDONE;
        return LRESULT(0);
    });
    Instrument.ParentHandle = static_cast<uint64_t>(window.Handle());
    TCalibrationThread* thread = TCalibrationThread::Create(&Instrument, true, true);
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < CalibrationLimitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (!done) {
        Calibration().CalibrationAbort = true;
        thread->WaitFor();
        throw Exception("the calibration did not end within 30 minutes");
    }
    thread->WaitFor();
    TakeOver(&Calibration());
    const QString error = Calibration().CalibrationErrorText;
    if (!error.isEmpty()) throw Exception("Calibration Failed. Error: " + error);
}

int Track(const TCustomCamera& Camera) { return RoundToInt32(10 * Camera.PercentLogExposure()); }

// The window's end of a calibration: the laser camera's thresholds back,
// the results written, the plate masks of the calibration, the laser off
// and the stage at its loading position.
void WriteResults(TDevice& Instrument, TIniFile& Ini) {
    TLaserCamera& laser = *Instrument.LaserCamera();
    laser.LaserThresholdLow = laser.LaserThresholdSaveLow.load();
    laser.LaserThresholdHigh = laser.LaserThresholdSaveHigh.load();
    Instrument.Laser(0);
    WriteCalibrationResults(Instrument, Ini, true, true, Track(*Instrument.PlateCamera), Track(laser));
    Ini.Batch([&] {
        Ini.WriteInteger("Main", "Radius", Instrument.DefaultPlateRadius);
        Ini.WriteInteger("Main", "PlateWidth", Instrument.DefaultPlateWidth);
        Ini.WriteInteger("Main", "PlateHeight", Instrument.DefaultPlateHeight);
    });
    Instrument.Gear()->Eject(0);
    Instrument.Gear()->WaitEndMove();
}

TVideoDevice* Camera(int Serial) {
    TVideoDevice* camera = CameraList()->GetCamera(uint32_t(Serial));
    if (!camera || camera->Serial != uint32_t(Serial))
        throw Exception(QStringLiteral("the simulated instrument has no camera %1").arg(Serial));
    return camera;
}

// The full calibration, when the instrument has none (no distortion map).
void Calibrate(TIniFile& Ini, bool Fresh) {
    const QFileInfo file(Ini.FileName());
    const QString map = file.path() + "/" + file.completeBaseName() + ".tab";
    if (!Fresh && QFile::exists(map) && Ini.ValueExists("Plate", "DPM")) return;
    auto stage = std::make_unique<TVXM>(&Ini, [] { return ListComPorts(); });
    if (!stage->Connected) throw Exception("the simulated stage does not answer on " + Link("motor"));
    TDevice instrument(std::move(stage));
    if (!instrument.CreatePlateCamera(Camera(PlateSerial)) || !instrument.CreateLaserCamera(Camera(LaserSerial)))
        throw Exception("the simulated cameras did not open");
    LayOnStage("dark-target");
    Say("calibrating " + DeviceName + " on the dark target (a few minutes)");
    PrepareCalibration(instrument);
    RunCalibration(instrument);
    WriteResults(instrument, Ini);
    LayOnStage("empty");
    Say("calibrated; the results are in " + Ini.FileName());
}

// The two-sided instrument's main settings, once, and its drives' lines.
void SetUpTwoSided() {
    TIniFile& ini = MainIniFile();
    ini.Batch([&] {
        if (!ini.ValueExists("Gizmo", "GizmoModel")) {
            ini.WriteString("Gizmo", "DeviceID", "PELSORA");
            ini.WriteString("Gizmo", "GizmoModel", "PELSORA");
            ini.WriteString("Gizmo", "DeviceName", "SideA");
            ini.WriteString("Gizmo", "GizmoModel2", "PELSORA");
            ini.WriteString("Gizmo", "DeviceName2", "SideB");
            ini.WriteInteger("Gizmo", "PlateCameraID", PlateSerial);
            ini.WriteInteger("Gizmo", "LaserCameraID", LaserSerial);
            ini.WriteInteger("Gizmo", "LaserCameraID2", SecondLaserSerial);
            Say("set up the two-sided instrument SideA and SideB in " + ini.FileName());
        }
        const char* const drives[][2] = {{"A_comX", "AX"}, {"A_comY", "AY"}, {"B_comX", "BX"}, {"B_comY", "BY"}};
        for (const auto& [key, line] : drives) ini.WriteString("Motors", key, Link(line));
        ini.WriteInteger("Motors", "Version", 2);
    });
    InstallJudgeModel(false);
}

void SetUp(bool Fresh) {
    SetUpMainSettings(Fresh);
    TIniFile ini(InstrumentFileName());
    PointAtLinks(ini);
    InstallJudgeModel(Fresh);
    Calibrate(ini, Fresh);
}

// The program's settings file: "zentrel.ini" in the settings folder.
TFolderSources ProgramFolderSources() {
    TFolderSources sources = PlatformFolderSources();
    sources.ProgramFile = QCoreApplication::applicationDirPath() + QStringLiteral("/zentrel");
    return sources;
}

void StartTheModules() {
    StartDefaultIniFile(ProgramFolderSources());
    StartSyslogger();
    StartErrorMessages();
    StartConstants1();
    StartVideoDevice();
    StartBasler();
    StartPxlCameras();
    StartCalibrationState();
}

void StopTheModules() {
    StopCalibrationState();
    StopVideoDevice();
    StopBasler();
    StopConstants1();
    StopErrorMessages();
    StopSyslogger();
    StopDefaultIniFile();
}

}  // namespace

}  // namespace zentrel

int main(int argc, char** argv) {
    using namespace zentrel;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() > 2 || (a.size() == 2 && a[1] != "--fresh" && a[1] != "--two-sided")) {
        std::fprintf(stderr, "usage: demo_instrument [--fresh | --two-sided]\n");
        return 2;
    }
    MessagesToOutput();
    StartTheModules();
    int result = 0;
    try {
        if (a.value(1) == "--two-sided") SetUpTwoSided();
        else SetUp(a.size() == 2);
    } catch (const std::exception&) {
        Say(ExceptionText(std::current_exception()));
        result = 1;
    }
    StopTheModules();
    return result;
}
