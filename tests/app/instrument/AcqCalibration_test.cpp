// The full calibration from the instrument window (AcqCalibrationSupport.h):
// the refusals, the eject and the operator's question, a whole run on the
// dark target with the settings file compared before and after, and the
// inputs and files that stop it. The stop during a run is in
// AcqCalibrationStop_test.cpp (under ThreadSanitizer too).
#include "AcqCalibrationSupport.h"

namespace zentrel::test {
namespace {

// Nothing happens in no-device mode, during a scan (which goes on), while a
// plate image is taken and during a calibration, nor at a stray end message.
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
    // An end message without a calibration of this window's changes nothing.
    ASSERT_TRUE(PostMessage(w.Handle(), WM_CALIBRATIONDONE, 0, 0));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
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
