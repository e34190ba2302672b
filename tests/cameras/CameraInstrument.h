#pragma once
// The fixture of the application cameras' tests: the simulated instrument
// in-process (a stepper-motor controller and a relay board on lines of their
// own, the world's cameras behind its SDK socket, named in
// ZENTREL_SIM_SOCKET), the folder of the camera SDK stand-ins on
// LD_LIBRARY_PATH, the program settings in a fresh program folder, the
// error list and the log; the stepper stage of model 2 opened on the lines
// with an instrument that owns it, whose messages go to a message sink; and
// the cameras opened as the program opens them (Basler, then PixeLINK).
// Everything is stopped after each case.
//
// The world runs at TimeFactor of its nominal speed; the stage's waits take
// Scale of their nominal time: their full length by default, so that a busy
// machine does not fail a move; a case that wants a stalled stage to fail a
// task quickly lowers it.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <memory>

#include "MessageSink.h"
#include "SimHarness.h"
#include "TestSupport.h"
#include "cameras/drivers/Basler.h"
#include "cameras/drivers/BaslerAPI.h"
#include "cameras/drivers/CameraList.h"
#include "cameras/drivers/PixeLINKApi.h"
#include "cameras/drivers/PxL.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/constants/DeviceInfo.h"
#include "devices/stages/vxm/VXM.h"
#include "drivers/DriverTestSupport.h"
#include "platform/IniFile.h"

namespace zentrel::test {

// The instrument owning the stage: transforms through the stage, switches
// forwarded to it and counted.
class TCameraInstrument : public TDeviceInfo {
public:
    TCameraInstrument(uint8_t model, TGizmo* stage) : Model(model), Stage(stage) {}

    uint8_t Model;
    TGizmo* Stage;
    std::atomic<int> PlateLightOns{0};

    double GetXPos() override { return Stage->Xpos(); }
    double GetYPos() override { return Stage->Ypos(); }
    void PlateToStage(const TPointDouble& ip, TPointDouble& sp) override { sp = Stage->LaserToStage(ip); }
    void StageToImage(const TPointDouble& sp, const TPointDouble& Origin, TPointDouble& ip) override {
        const TPointDouble q = Stage->StageToLaser(sp);
        ip = TPointDouble(Origin.X + q.X * Dot_Per_MM, Origin.Y - q.Y * Dot_Per_MM);
    }
    void PlateLight(int OnOff) override {
        if (OnOff) ++PlateLightOns;
        Stage->PlateLight(OnOff);
    }
    void Laser(int OnOff) override { Stage->Laser(OnOff); }
    void HeaterFan(int OnOff) override { Stage->HeaterFan(OnOff); }
    void HeaterCoil(int OnOff) override { Stage->HeaterCoil(OnOff); }
    TPointDouble GetDelta(double dx, double dy) override { return TPointDouble(dx, dy); }
    uint8_t GetGizmoType() override { return Model; }
};

class TCameraInstrumentTest : public ::testing::Test {
protected:
    // The default cameras of the world (sim::DefaultCameras()).
    static constexpr uint32_t PlateSerial = 40123456;
    static constexpr uint32_t ColourPlateSerial = 40123457;
    static constexpr uint32_t LaserSerial = 40123458;
    static constexpr uint32_t MicroscopeSerial = 40123459;
    static constexpr uint32_t PxlLaserSerial = 714001234;

    // The world a case starts with; a fixture may give other cameras.
    virtual sim::TSimOptions WorldOptions() {
        sim::TSimOptions options;
        options.TimeFactor = 0.01;
        return options;
    }
    // The world of a fixture whose stage makes long moves (from its home to
    // the plate): the default cameras, the model's stage, and waits scaled
    // down so far that those moves finish well within the stage's waits.
    static sim::TSimOptions LongMoveWorld(uint8_t Model = 2) {
        sim::TSimOptions options;
        options.Model = Model;
        options.TimeFactor = 0.002;
        return options;
    }

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        StartErrorMessages();
        StartSyslogger(Dir.path());
        Syslog().SetOnLog([this](const QString& line) {
            std::lock_guard guard(FLogLock);
            FLog << line;
        });
        NoGizmoMode = false;
        const sim::TSimOptions options = WorldOptions();
        Sim = std::make_unique<TSimHarness>(options);
        Sim->World().Optics().SetNoiseLevel(0);
        Sim->World().OpenSdkSocket(Dir.filePath("world"));
        for (const sim::TSimCameraSettings& c : options.Cameras)
            if (c.Maker == "Basler") WriteFile(FeatureFile(c), "# Zentrel camera features 1\n");
        Motor = &Sim->AddStepperLine("motor");
        Relay = &Sim->AddRelayLine("relay", sim::TRelayRole::Lights);
        OpenStage();
        StartVideoDevice();
        StartBasler();
        StartPxlCameras();
    }

    void TearDown() override {
        // The stage's worker reports an ended move to its owner: it is joined
        // before the owner goes.
        Stage.reset();
        Device.reset();
        StopVideoDevice();
        StopBasler();
        UnloadPylon();
        UnloadPxlApi();
        Syslog().SetOnLog({});
        StopSyslogger();
        StopErrorMessages();
        NoGizmoMode = false;
    }

    // The stage of model 2 on the world's lines, owned by the instrument.
    void OpenStage(uint8_t model = 2) {
        Ini = std::make_unique<TIniFile>(Dir.filePath("instrument.ini"));
        Ini->WriteString("Main", "MotorPort", Motor->Path());
        Ini->WriteInteger("Main", "MotorBaud", 7);
        Ini->WriteString("Main", "RelayPort", Relay->Path());
        Ini->WriteInteger("Main", "RelayBaud", 13);
        Stage = std::make_unique<TVXM>(Ini.get(), [] { return QStringList(); });
        Stage->CharWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            return ScaledWait(event, timeout);
        };
        Stage->EndMoveWait = [this](TManualResetEvent& event, std::chrono::milliseconds timeout) {
            return ScaledWait(event, timeout);
        };
        Device = std::make_unique<TCameraInstrument>(model, Stage.get());
        Device->ConfigFile = Ini.get();
        Device->ParentHandle = static_cast<uint64_t>(Sink.Handle());
        Stage->SetOwner(Device.get());
    }

    bool ScaledWait(TManualResetEvent& event, std::chrono::milliseconds timeout) const {
        return event.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(timeout * Scale.load()));
    }

    static QString FeatureFile(const sim::TSimCameraSettings& c) {
        return ExePath() + QString::fromStdString(c.Model) + "_" + QString::number(c.Serial) + ".pfs";
    }

    // The opened driver of a world camera.
    TVideoDevice* Camera(uint32_t serial) {
        for (int i = 0; i < CameraList()->Count(); ++i)
            if (CameraList()->Items(i)->Serial == serial) return CameraList()->Items(i);
        ADD_FAILURE() << "no camera " << serial;
        return nullptr;
    }
    std::shared_ptr<sim::TSimCamera> WorldCamera(uint32_t serial) { return Sim->World().Cameras().Camera(serial); }

    // The lines of the error procedure so far.
    QStringList Errors() const {
        QStringList lines;
        for (int i = 0; i < PendingErrors()->Count(); ++i) lines << PendingErrors()->GetString(i);
        return lines;
    }
    // The log's lines so far.
    QStringList Log() const {
        std::lock_guard guard(FLogLock);
        return FLog;
    }
    void ClearMessages() {
        while (PendingErrors()->Count() > 0) PendingErrors()->Delete(0);
        std::lock_guard guard(FLogLock);
        FLog.clear();
    }

    TProgramSettings Settings;
    QTemporaryDir Dir;
    TScopedEnv SearchPath{"LD_LIBRARY_PATH", QFileInfo(ZENTREL_PYLON_STANDIN).path().toLocal8Bit()};
    TScopedEnv Socket{"ZENTREL_SIM_SOCKET", Dir.filePath("world").toLocal8Bit()};
    std::unique_ptr<TSimHarness> Sim;
    sim::TStepperPeer* Motor = nullptr;
    sim::TRelayBoardPeer* Relay = nullptr;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TVXM> Stage;
    std::unique_ptr<TCameraInstrument> Device;
    TMessageSink Sink;
    std::atomic<double> Scale{1.0};

private:
    mutable std::mutex FLogLock;
    QStringList FLog;
};

}  // namespace zentrel::test
