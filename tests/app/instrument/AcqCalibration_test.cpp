// The full calibration from the instrument window on the simulated
// instrument of model 2 with the world's cameras: the refusals, the eject
// and the operator's question, a whole run on the dark target with the
// settings file compared before and after, a stop during the run, and the
// inputs and files that stop it.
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
namespace {

using namespace std::chrono_literals;
using TSettingsMap = std::map<QString, QString>;  // "[Section] Key" -> value

// Every key of a settings file with its value.
TSettingsMap AllSettings(const QString& file) {
    TSettingsMap all;
    TIniFile ini(file);
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            all["[" + section + "] " + key] = ini.ReadString(section, key, "");
    return all;
}

// The keys whose value differs, or that one of the two lacks.
QStringList ChangedKeys(const TSettingsMap& before, const TSettingsMap& after) {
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
TFileBytes CalibrationFiles(const TDevice& d) {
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

// Nothing happens in no-device mode, during a scan (which goes on), while a
// plate image is taken and during a calibration.
TEST_F(AcqCalibrationTest, TheStartIsRefusedWhileTheInstrumentIsBusy) {
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    const QByteArray motorBefore = MotorPeer->Received();
    struct TCase {
        const char* Name;
        std::function<void(bool)> Set;
    };
    const TCase cases[] = {
        {"no device", [](bool on) { NoGizmoMode = on; }},
        {"scan", [&](bool on) { w.Instrument->GetColonies->Running = on; }},
        {"plate image", [&](bool on) { w.TakingPlateImage = on; }},
        {"calibration", [&](bool on) { w.CalibrationMode = on; }},
        {"another calibration", [&](bool on) {
             if (on) Calibration().CalibrationLock.lock();
             else Calibration().CalibrationLock.unlock();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Set(true);
        w.StartFullCalibration->click();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_FALSE(w.StartingCalibration);
        EXPECT_TRUE(w.LoadBtn->isEnabled());
        EXPECT_TRUE(stage.EndMove_Event.IsSet());
        if (std::string(c.Name) == "scan") EXPECT_TRUE(w.Instrument->GetColonies->Running.load());
        c.Set(false);
    }
    EXPECT_EQ(MotorPeer->Received(), motorBefore) << "the stage was sent somewhere";
    EXPECT_TRUE(Boxes.isEmpty());
}

// The mend: Abort in the question gives the load button back.
TEST_F(AcqCalibrationTest, AbortInTheQuestionStartsNothingAndEnablesTheLoadButton) {
    TAcqForm& w = OpenCalibrating();
    Answer = mrAbort;
    w.StartFullCalibration->click();
    EXPECT_FALSE(w.LoadBtn->isEnabled());
    EXPECT_TRUE(w.StartingCalibration);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Boxes.isEmpty(); }, 30s));
    EXPECT_EQ(Boxes, QStringList{"Insert Calibration Plate and click OK"});
    TGizmo& stage = *w.Instrument->Gear();
    EXPECT_NEAR(stage.Xpos(), stage.XLoading(), 1e-3);
    EXPECT_NEAR(stage.Ypos(), stage.YLoading(), 1e-3);
    EXPECT_FALSE(w.StartingCalibration);
    EXPECT_FALSE(w.CalibrationMode);
    EXPECT_TRUE(w.LoadBtn->isEnabled());
    EXPECT_EQ(Calibration().CalInstrument, nullptr);
    EXPECT_FALSE(StopCalibration()->isVisible());
}

// A stage that does not end its move (its controller falls silent): the
// eject fails, the grip stays, nothing is asked and nothing starts.
TEST_F(AcqCalibrationTest, AFailedEjectNeitherDropsNorStarts) {
    MakeStepperStage = [](TIniFile* ini) {
        auto stage = std::make_unique<TVXM>(ini);
        stage->CharWait = [wait = stage->CharWait](TManualResetEvent& e, std::chrono::milliseconds t) {
            return wait(e, std::min<std::chrono::milliseconds>(t, 2s));
        };
        return stage;
    };
    TAcqForm& w = OpenCalibrating();
    const QByteArray relayBefore = RelayPeer->Received();
    MotorPeer->SetSilent(true);
    w.StartFullCalibration->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !w.StartingCalibration; }, 30s));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join("|").toStdString();
    EXPECT_FALSE(w.CalibrationMode);
    EXPECT_TRUE(w.LoadBtn->isEnabled());
    EXPECT_EQ(RelayPeer->Received(), relayBefore) << "the grip was dropped";
    MotorPeer->SetSilent(false);
}

TEST_F(AcqCalibrationTest, AnIntensityDropThatIsNoNumberStopsTheStartWithTheConversionError) {
    TAcqForm& w = OpenCalibrating();
    w.IntensityDropEdit->setText("abc");
    w.StartFullCalibration->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Boxes.size() >= 2; }, 30s));
    EXPECT_EQ(Boxes[0], "Insert Calibration Plate and click OK");
    EXPECT_TRUE(Boxes[1].contains("'abc' is not a valid floating point value")) << Boxes[1].toStdString();
    EXPECT_FALSE(w.CalibrationMode);
    EXPECT_TRUE(w.LoadBtn->isEnabled());
    EXPECT_EQ(Calibration().CalInstrument, nullptr);
    EXPECT_FALSE(QApplication::overrideCursor());
}

// The stop during a run: the failure message, nothing written, the results
// shown as the globals hold them, the thresholds as they were saved.
TEST_F(AcqCalibrationTest, AStopEndsTheRunWithNothingWritten) {
    TAcqForm& w = OpenCalibrating();
    TLaserCamera& laser = *w.Instrument->LaserCamera();
    laser.LaserThresholdLow = 90;
    laser.LaserThresholdHigh = 230;
    TCalibrationState& c = Calibration();
    c.CalibrationError = 0.25;
    c.MaxCalibrationError = 0.5;
    c.CalibratedRadius = 321;
    const TSettingsMap before = AllSettings(IniName());
    const TFileBytes files = CalibrationFiles(*w.Instrument);
    ASSERT_TRUE(Start(w)) << Boxes.join("|").toStdString();
    EXPECT_TRUE(StopCalibration()->isVisible());
    EXPECT_EQ(laser.LaserThresholdLow, 192);
    EXPECT_EQ(w.CenteringMode->currentIndex(), 1);
    // The beam's area at the binning of the zoom in effect (2 on this
    // camera's driver, where the PixeLINK's table has 4).
    ASSERT_EQ(laser.Cam()->Binning(), 2);
    EXPECT_EQ(CalLaserSpotArea, laser.Cam()->DiameterToPixelArea(w.LaserBeamDiameter->text().toDouble(), 2));
    // Once the run has begun: it has taken its first plate shot.
    const auto camera = Sim.World().Cameras().Camera(PlateSerial);
    const int frames = camera->RenderedFrames();
    ASSERT_TRUE(ProcessEventsUntil([&] { return camera->RenderedFrames() > frames; }, 30s));
    w.StopBtnClick();
    ASSERT_TRUE(WaitForTheEnd(w, 60s));
    EXPECT_EQ(Boxes, (QStringList{"Insert Calibration Plate and click OK", "Calibration Failed. Error: Calibration Aborted",
                                  "REMOVE THE CALIBRATION PLATE NOW!!!\r\nPLEASE!!!"}));
    EXPECT_EQ(ChangedKeys(before, AllSettings(IniName())), QStringList());
    EXPECT_EQ(CalibrationFiles(*w.Instrument), files);
    EXPECT_EQ(w.CalError->text(), "0.25");
    EXPECT_EQ(w.MaxCalError->text(), "0.5");
    EXPECT_EQ(w.CalibratedRad->text(), "321");
    EXPECT_EQ(laser.LaserThresholdLow, 90);
    EXPECT_EQ(laser.LaserThresholdHigh, 230);
    EXPECT_EQ(w.CenteringMode->currentIndex(), 0);
    EXPECT_TRUE(w.LoadBtn->isEnabled());
    EXPECT_FALSE(StopCalibration()->isVisible());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(w.Instrument->LaserIsOn);
}

// A whole run on the dark target: exactly the table's keys change, the
// three files are written, the plate sizes take the defaults, and the
// values found are the world's. With ZENTREL_SCREENSHOTS naming a folder,
// the window is saved there once the target's rings have been found.
TEST_F(AcqCalibrationTest, AWholeRunWritesTheResultsAndTheWorldsGeometry) {
    TAcqForm& w = OpenCalibrating();
    TDevice& d = *w.Instrument;
    w.resize(1600, 1000);
    w.show();
    w.PageControl1->setCurrentWidget(w.Page("Service")->parentWidget()->parentWidget());
    w.Radius->setValue(d.DefaultPlateRadius - 20);
    const TSettingsMap before = AllSettings(IniName());
    ASSERT_TRUE(Start(w)) << Boxes.join("|").toStdString();
    ASSERT_TRUE(ProcessEventsUntil([&] { return w.LogMemo->toPlainText().contains("Ring=1 "); }, 120s));
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (!folder.isEmpty()) EXPECT_TRUE(w.grab().save(QDir(folder).filePath("instrument-calibration-running.png")));
    ASSERT_TRUE(WaitForTheEnd(w)) << "the calibration did not end";
    ASSERT_EQ(Boxes, (QStringList{"Insert Calibration Plate and click OK", "Calibration is Done",
                                  "REMOVE THE CALIBRATION PLATE NOW!!!\r\nPLEASE!!!"}));
    const TSettingsMap after = AllSettings(IniName());
    QStringList changed = ChangedKeys(before, after);
    for (const QString& key : changed) {
        static const QStringList written = {
            "[Main] PlateExposure", "[Main] LaserExposure", "[Main] DefaultPlateExposurePosition",
            "[Main] DefaultLaserExposurePosition", "[Laser] CenterOffsetInMMX", "[Laser] CenterOffsetInMMY",
            "[Plate] PlatePositionX", "[Plate] PlatePositionY", "[Plate] WhiteShadingRed",
            "[Plate] WhiteShadingGreen", "[Plate] WhiteShadingBlue", "[Plate] DPM", "[Main] MaskCenterX",
            "[Main] MaskCenterY", "[Laser] LaserPositionX", "[Laser] LaserPositionY",
            // The plate sizes' own handlers.
            "[Main] Radius", "[Main] PlateWidth", "[Main] PlateHeight"};
        EXPECT_TRUE(written.contains(key) || key.startsWith("[Coeff] ImToPicX_") || key.startsWith("[Coeff] ImToPicY_"))
            << key.toStdString();
    }
    for (const char* key : {"[Plate] PlatePositionX", "[Plate] DPM", "[Laser] LaserPositionX", "[Main] MaskCenterX",
                            "[Coeff] ImToPicX_C_0", "[Main] Radius"})
        EXPECT_TRUE(changed.contains(key)) << key;
    for (const QString& file : {d.BackgroundFileName(), d.DistortionFileName(), d.VectorsFileName()})
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
    EXPECT_EQ(w.Radius->value(), d.DefaultPlateRadius);
    EXPECT_EQ(w.PlateWidth->value(), d.DefaultPlateWidth);
    EXPECT_EQ(w.PlateHeight->value(), d.DefaultPlateHeight);
    EXPECT_EQ(d.PlateCamera->NewRadius(), d.DefaultPlateRadius);
    // The values found against the world's true geometry.
    const sim::TSimCameraOptics& plate = Geometry.Sides[0].Plate;
    EXPECT_NEAR(d.PlatePositionX, plate.AxisX, 0.1);
    EXPECT_NEAR(d.PlatePositionY, plate.AxisY, 0.1);
    EXPECT_NEAR(d.DotPerMMCal / plate.DPM, 1.0, 0.005);
    EXPECT_NEAR(d.LaserPositionX, Geometry.Sides[0].Laser.BeamX, 0.05);
    EXPECT_NEAR(d.LaserPositionY, Geometry.Sides[0].Laser.BeamY, 0.05);
    TIniFile ini(IniName());
    EXPECT_FLOAT_EQ(float(ini.ReadFloat("Plate", "PlatePositionX", 0)), d.PlatePositionX);
    EXPECT_FLOAT_EQ(float(ini.ReadFloat("Laser", "LaserPositionY", 0)), d.LaserPositionY);
    EXPECT_EQ(ini.ReadInteger("Main", "PlateExposure", -1), w.PlateExposure->value());
    EXPECT_EQ(d.DefaultLaserExposurePosition, w.LaserExposure->value());
    // The end: the stage at the loading position, the plate cleared without
    // a question, the fit's errors shown.
    TGizmo& stage = *d.Gear();
    ASSERT_TRUE(ProcessEventsUntil([&] { return stage.EndMove_Event.IsSet(); }, 30s));
    EXPECT_NEAR(stage.Xpos(), stage.XLoading(), 1e-3);
    EXPECT_NEAR(stage.Ypos(), stage.YLoading(), 1e-3);
    EXPECT_EQ(w.CalError->text(), FloatToText(Calibration().CalibrationError));
    EXPECT_GT(Calibration().CalibrationError, 0);
    EXPECT_EQ(w.CalibratedRad->text(), QString::number(Calibration().CalibratedRadius));
    EXPECT_EQ(w.SnapSide->text(), QString::number(d.LaserCamera()->Width()));
    EXPECT_FALSE(d.LaserIsOn);
}

// A settings file that cannot be written when the results are saved (it has
// become a folder): the failure is reported instead of the success, no file
// is written, and the former settings are whole once the file is back.
TEST_F(AcqCalibrationTest, ASettingsFileThatCannotBeWrittenKeepsTheFormerCalibration) {
    TAcqForm& w = OpenCalibrating();
    // Both parts off: the run only tells the kind of target, and succeeds.
    w.Exposurecb->setChecked(false);
    w.DistorsionCB->setChecked(false);
    const TSettingsMap before = AllSettings(IniName());
    const TFileBytes files = CalibrationFiles(*w.Instrument);
    const QString kept = IniName() + ".kept";
    ASSERT_TRUE(QFile::rename(IniName(), kept));
    ASSERT_TRUE(QDir().mkpath(IniName()));
    ASSERT_TRUE(Start(w)) << Boxes.join("|").toStdString();
    ASSERT_TRUE(WaitForTheEnd(w));
    ASSERT_EQ(Boxes.size(), 3) << Boxes.join("|").toStdString();
    EXPECT_TRUE(Boxes[1].startsWith("Calibration results were not saved: ")) << Boxes[1].toStdString();
    EXPECT_TRUE(Boxes[1].contains("Device1.ini")) << Boxes[1].toStdString();
    EXPECT_EQ(Boxes[2], "REMOVE THE CALIBRATION PLATE NOW!!!\r\nPLEASE!!!");
    EXPECT_TRUE(QDir(IniName()).isEmpty());
    ASSERT_TRUE(QDir().rmdir(IniName()));
    ASSERT_TRUE(QFile::rename(kept, IniName()));
    EXPECT_EQ(ChangedKeys(before, AllSettings(IniName())), QStringList());
    EXPECT_EQ(CalibrationFiles(*w.Instrument), files);
    EXPECT_TRUE(w.LoadBtn->isEnabled());
}

}  // namespace
}  // namespace zentrel::test
