#pragma once
// The fixture of the instrument window's full calibration: the window on
// the simulated instrument of model 2 with the world's cameras at time
// factor 0.002, the calibration state and its stop window started, message
// boxes answered (the question by Answer, the dark target laid when it is
// asked) and recorded; the settings file's keys and the calibration files
// read for comparisons.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <map>
#include <mutex>

#include "AcqFormSupport.h"
#include "SimColonyScan.h"
#include "StepperPeer.h"
#include "TestSupport.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "cameras/windows/UCalibrationStop.h"
#include "core/services/Syslogger.h"
#include "platform/NumberText.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/stages/vxm/VXM.h"
#include "cameras/SimCameras.h"
#include "optics/SimGeometry.h"
#include "optics/SimScene.h"

namespace zentrel::test {

using namespace std::chrono_literals;
using TSettingsMap = std::map<QString, QString>;  // "[Section] Key" -> value

// Every key of a settings file with its value.
inline TSettingsMap AllSettings(const QString& file) {
    TSettingsMap all;
    TIniFile ini(file);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            all["[" + section + "] " + key] = ini.ReadString(section, key, "");
    return all;
}

// The keys whose value differs, or that one of the two lacks.
inline QStringList ChangedKeys(const TSettingsMap& before, const TSettingsMap& after) {
    QStringList changed;
    for (const auto& [key, value] : after)
        if (!before.contains(key) || before.at(key) != value) changed << key;
    for (const auto& [key, value] : before)
        if (!after.contains(key)) changed << key;
    return changed;
}

// The flat-field, distortion-map and calibration-point files' bytes (empty
// for a missing file).
using TFileBytes = std::vector<QByteArray>;
inline TFileBytes CalibrationFiles(const TDevice& d) {
    TFileBytes bytes;
    for (const QString& name : {d.BackgroundFileName(), d.DistortionFileName(), d.VectorsFileName()}) {
        QFile file(name);
        bytes.push_back(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return bytes;
}

class AcqCalibrationTest : public TAcqFormTest {
protected:
    static constexpr double TargetRotation = 0.21;                  // radians
    static constexpr double BeamOffsetX = 0.4, BeamOffsetY = -0.3;  // mm off the laser position

    AcqCalibrationTest() : TAcqFormTest(2, 0.002) { WithCameras = true; }

    void SetUp() override {
        TAcqFormTest::SetUp();
        if (HasFatalFailure()) return;
        StartSyslogger(Dir.path());
        Syslog().SetOnLog([this](const QString& line) {
            std::lock_guard guard(FLogLock);
            FLog << line;
        });
        StartCalibrationState();
        CreateStopCalibration();
        FKept = SetDialogHook({});
        TDialogHook hook = FKept;
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            Boxes << r.Text;
            if (r.Text == "Insert Calibration Plate and click OK") {
                if (LayTargetOnQuestion) LayTarget();
                return Answer;
            }
            return mrOk;
        };
        SetDialogHook(hook);
    }
    void TearDown() override {
        if (HasFailure() && Window) ADD_FAILURE() << "window log:\n" << Window->LogMemo->toPlainText().toStdString();
        if (Window && Window->CalibrationMode) ProcessEventsUntil([this] { return !Window->CalibrationMode; }, 60s);
        JoinCalibrationThreads();
        SetDialogHook(FKept);
        CalLaserSpotArea = FSpotArea;
        CalDotRadius = FDotRadius;
        CalDarkTarget = false;
        delete Window;
        Window = nullptr;
        FreeStopCalibration();
        StopCalibrationState();
        Syslog().SetOnLog({});
        StopSyslogger();
        if (HasFailure()) ADD_FAILURE() << "log:\n" << FLog.join("\n").toStdString();
        TAcqFormTest::TearDown();
    }

    // The window with the world's beam off its laser position; the beam
    // diameter the operator gives is that of a dot (the calibration's laser
    // step looks for a dot-sized spot).
    TAcqForm& OpenCalibrating() {
        TAcqForm& w = Open();
        TDevice& d = *w.Instrument;
        Geometry = Sim.World().Optics().Geometry();
        sim::TSimLaserOptics& beam = Geometry.Sides[0].Laser;
        beam.BeamX = d.LaserPositionX + BeamOffsetX;
        beam.BeamY = d.LaserPositionY + BeamOffsetY;
        Sim.World().Optics().SetGeometry(Geometry);
        TLaserCamera& laser = *d.LaserCamera();
        TImageData frame;
        EXPECT_TRUE(laser.Take(&frame));  // the window's zoom in effect
        const double pixelMM = beam.PixelMM * beam.Width / laser.Width();
        w.LaserBeamDiameter->clear();
        QTest::keyClicks(w.LaserBeamDiameter, QString::number(2 * CalDotRadius / pixelMM * laser.PixelPitch(), 'g', 8));
        // The laser's target pixel is the spot's place that the run measures.
        if (!w.UseLaserOffset->isChecked()) w.UseLaserOffset->click();
        return w;
    }

    void LayTarget() { Sim.World().Optics().SetScene(0, sim::TargetScene(true, 2, TargetRotation)); }

    // Start, eject, question; true once the calibration runs.
    bool Start(TAcqForm& w) {
        w.StartFullCalibration->click();
        return ProcessEventsUntil([&] { return w.CalibrationMode || w.LoadBtn->isEnabled(); }, 30s) &&
               w.CalibrationMode;
    }
    bool WaitForTheEnd(TAcqForm& w, std::chrono::seconds limit = 300s) {
        return ProcessEventsUntil([&] { return !w.CalibrationMode; }, limit);
    }

    TModalResult Answer = mrOk;
    bool LayTargetOnQuestion = true;
    QStringList Boxes;
    sim::TSimGeometry Geometry;

private:
    std::mutex FLogLock;
    QStringList FLog;  // the program's log lines, under FLogLock
    TDialogHook FKept;
    int FSpotArea = CalLaserSpotArea;
    double FDotRadius = CalDotRadius;
};

}  // namespace zentrel::test
