// The rotary calibration from the "Mini Velmar" page on the rotary
// simulator of model 3 with the world's cameras, its refusals, and the
// stage positions set by hand.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "AcqFormSupport.h"
#include "SimColonyScan.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "optics/SimGeometry.h"
#include "optics/SimScene.h"
#include "platform/NumberText.h"
#include "platform/Rounding.h"

namespace zentrel::test {
namespace {

// Runs the calibration with nobody at the stage. Each message box goes to a hook that plays the
// operator: it changes the simulated scene as the text asks, notes the text in Boxes and answers
// OK, so a click on the calibration button runs through to its last box.
class AcqMiniCalibrationTest : public TAcqFormTest {
protected:
    // The turn given to the simulated table, which the run has to find again.
    static constexpr double TrueDeviation = 0.03;   // radians
    static constexpr double TargetRotation = 0.21;  // radians

    AcqMiniCalibrationTest() : TAcqFormTest(3, 0.002) { WithCameras = true; }

    void SetUp() override {
        TAcqFormTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so it has to be
        // looked for before going on.
        if (HasFatalFailure()) return;
        StartCalibrationState();
        // SetDialogHook returns the hook it replaces, so setting an empty one is the way to get at
        // the current one. The copy changes the message boxes and keeps the other handlers.
        FKept = SetDialogHook({});
        TDialogHook hook = FKept;
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            Boxes << r.Text;
            // The texts are compared exactly. If the program's wording changes, the scene stays as
            // it was and the run no longer finds what it asked for.
            if (r.Text == "Remove any Plate form the stage") Sim.World().Optics().SetScene(0, sim::EmptyScene());
            if (r.Text == "Put The Calibration Plate" && PutTarget)
                Sim.World().Optics().SetScene(0, sim::TargetScene(true, 3, TargetRotation));
            return mrOk;
        };
        SetDialogHook(hook);
    }
    // The hook goes first because it refers to this fixture. The window is deleted before the
    // calibration state and the base fixture are taken down.
    void TearDown() override {
        SetDialogHook(FKept);
        CalLaserSpotArea = FSpotArea;
        delete Window;
        Window = nullptr;
        StopCalibrationState();
        TAcqFormTest::TearDown();
    }

    // The window on model 3, the world's table off the defaults: its
    // centre, the radial axis's turn, a beam the plate camera sees.
    TAcqForm& OpenRotary() {
        // The window is opened first; then the world's geometry is copied, altered and set back as
        // a whole. Geometry keeps the altered copy, so a test can compare the results with the
        // true values.
        TAcqForm& w = Open(3);
        Geometry = Sim.World().Optics().Geometry();
        Geometry.Rotary.CentreX = 0.4;
        Geometry.Rotary.CentreY = -0.3;
        Geometry.Rotary.Deviation = TrueDeviation;
        Geometry.Sides[0].Laser.BeamX = 1.2;
        Geometry.Sides[0].Laser.BeamY = -2.5;
        Sim.World().Optics().SetGeometry(Geometry);
        Sim.World().Optics().SetScene(0, sim::EmptyScene());
        // Starts unchecked, so a tick at the end of the test was set by the run itself.
        w.RoundPlate->setChecked(false);
        return w;
    }

    // Must be set to false before the click for a run in which the target never appears.
    bool PutTarget = true;
    QStringList Boxes;
    sim::TSimGeometry Geometry;

private:
    TScopedInstrumentID FID{"DRUV"};
    TDialogHook FKept;
    // Read when the fixture is built, before a run can change the global, and written back in
    // TearDown.
    int FSpotArea = CalLaserSpotArea;
};

TEST_F(AcqMiniCalibrationTest, OnModelThreeTheRunEndsDoneWithTheTablesGeometry) {
    TAcqForm& w = OpenRotary();
    TDevice& d = *w.Instrument;
    // The click returns when the run is over, so the results can be checked right after it.
    w.MiniCalibrationBtn->click();
    EXPECT_EQ(Boxes, (QStringList{"Remove any Plate form the stage", "Put The Calibration Plate", "Done"}))
        << Calibration().CalibrationErrorText.toStdString();
    // The radial axis's turn as the plate camera sees it (its own turn added).
    EXPECT_NEAR(d.Deviation, TrueDeviation + Geometry.Sides[0].Plate.Rotation, 0.01);
    EXPECT_EQ(w.DeviationTxt->text(), FloatToText(d.Deviation));
    EXPECT_EQ(w.RotationCenterTXT->text(),
              "(" + FloatToText(d.RotationCenterX) + "," + FloatToText(d.RotationCenterY) + ")");
    EXPECT_EQ(w.CalibrationPlateAngleTxt->text(), FloatToText(Calibration().CalibrationPlateAngle));
    // The plate exposure's bar, key and default position.
    const int position = RoundToInt32(d.PlateCamera->PercentLogExposure() * 10);
    // Tenths of a percent, rounded to a whole bar position; 50 percent gives 500. The bar and both
    // keys must agree on it, and the default of -1 exposes a key that was not written.
    EXPECT_EQ(w.PlateExposure->value(), position);
    TIniFile ini(IniName());
    EXPECT_EQ(ini.ReadInteger("Main", "PlateExposure", -1), position);
    EXPECT_EQ(ini.ReadInteger("Main", "DefaultPlateExposurePosition", -1), position);
    EXPECT_TRUE(w.RoundPlate->isChecked());
    EXPECT_TRUE(ini.ReadBool("Main", "RoundPlate", false));
    EXPECT_FALSE(Calibration().ShowImageHook) << "the hook outlives the run";
    // With ZENTREL_SCREENSHOTS naming a folder, the page with the results.
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    // The checks are done by now; what follows just saves a picture.
    if (folder.isEmpty()) return;
    w.resize(1500, 950);
    w.show();
    // A tab widget accepts only its own pages here, and the page lies two parents above the widget
    // that Page returns.
    w.PageControl1->setCurrentWidget(w.Page("Service")->parentWidget()->parentWidget());
    w.ServicePages->setCurrentWidget(w.Page("Mini Velmar")->parentWidget()->parentWidget());
    QApplication::processEvents();
    EXPECT_TRUE(w.RightPanel->grab().save(QDir(folder).filePath("instrument-mini-velmar.png")));
}

// With the stage left empty the run ends in the error box, but the read-outs still show the
// deviation and centre the instrument holds at that point.
TEST_F(AcqMiniCalibrationTest, ATargetTheWorldHidesEndsInAnErrorShowingTheAttempt) {
    TAcqForm& w = OpenRotary();
    // A recognisable value written beforehand; finding it unchanged at the end shows that a failed
    // run does not overwrite the default.
    TIniFile(IniName()).WriteInteger("Main", "DefaultPlateExposurePosition", 123);
    PutTarget = false;
    w.MiniCalibrationBtn->click();
    EXPECT_EQ(Boxes, (QStringList{"Remove any Plate form the stage", "Put The Calibration Plate", "E R R O R !!!"}));
    const TDevice& d = *w.Instrument;
    EXPECT_EQ(w.DeviationTxt->text(), FloatToText(d.Deviation));
    EXPECT_EQ(w.RotationCenterTXT->text(),
              "(" + FloatToText(d.RotationCenterX) + "," + FloatToText(d.RotationCenterY) + ")");
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("Main", "DefaultPlateExposurePosition", -1), 123);
}

// The stage positions set by hand, and the rotary calibration's refusals,
// on the stages of models 2 and 5.
class AcqHandPositionsTest : public TAcqFormTest {};

TEST_F(AcqHandPositionsTest, EachButtonStoresTheStagesPresentPositionUnderItsKeys) {
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    TGizmo& stage = *d.Gear();
    struct TCase {
        QPushButton* Button;
        const char* Section;
        const char* Key;
        float* X;
        float* Y;
    };
    // Ties each button to its section, its key prefix and the two fields it has to fill.
    const TCase cases[] = {
        {w.SetPlatePostion, "Plate", "PlatePosition", &d.PlatePositionX, &d.PlatePositionY},
        {w.SetLaserPosition, "Laser", "LaserPosition", &d.LaserPositionX, &d.LaserPositionY},
        {w.SetMicroscopPositionBtn, "Microscop", "MicroscopPosition", &d.MicroscopPositionX, &d.MicroscopPositionY},
        {w.SetEclipseBtn, "Main", "LaserEclipse", &d.LaserEclipseX, &d.LaserEclipseY},
    };
    // Every case gets its own x, from 12.75 through 15 and 17.25 to 19.5, so a button that stored
    // an earlier position would be caught.
    float x = 10.5f;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        x += 2.25f;
        ASSERT_TRUE(stage.MoveWait(x, 30.75f));
        c.Button->click();
        EXPECT_EQ(*c.X, stage.Xpos());
        EXPECT_EQ(*c.Y, stage.Ypos());
        TIniFile ini(IniName());
        // The file's number is narrowed to float before the exact comparison, since the stage
        // reports its position as a float.
        EXPECT_EQ(float(ini.ReadFloat(c.Section, QString(c.Key) + "X", -1)), stage.Xpos());
        EXPECT_EQ(float(ini.ReadFloat(c.Section, QString(c.Key) + "Y", -1)), stage.Ypos());
    }
    // Go to the microscope's start position: the move is under way when the
    // click returns.
    d.MicroscopPositionX = 40;
    d.MicroscopPositionY = 12;
    w.GotoMicroscop->click();
    // Reading the position at once would catch the stage on its way, so the test waits for the end
    // of the move first.
    EXPECT_FALSE(stage.EndMove_Event.IsSet());
    ASSERT_TRUE(stage.WaitEndMove());
    EXPECT_NEAR(stage.Xpos(), 40, 1e-3);
    EXPECT_NEAR(stage.Ypos(), 12, 1e-3);
}

// On model 5 both clicks come with the instrument idle, so the model is the reason for the
// refusal. On model 2 the first click comes while the colony thread is marked as running and the
// second while a plate image is being taken, so each condition has to refuse by itself.
TEST_F(AcqHandPositionsTest, TheRotaryCalibrationDoesNothingOnModelFiveOrWhileTheInstrumentIsBusy) {
    for (uint8_t model : {uint8_t(5), uint8_t(2)}) {
        SCOPED_TRACE(int(model));
        TAcqForm& w = Open(model);
        w.RoundPlate->setChecked(false);
        if (model == 2) w.Instrument->GetColonies->Running = true;
        w.MiniCalibrationBtn->click();
        w.Instrument->GetColonies->Running = false;
        w.TakingPlateImage = model == 2;
        w.MiniCalibrationBtn->click();
        w.TakingPlateImage = false;
        // A run that had started would have ticked the box or filled in the deviation.
        EXPECT_FALSE(w.RoundPlate->isChecked());
        EXPECT_EQ(w.DeviationTxt->text(), "");
        // The next round opens a window for another model, so this one has to go. Clearing the
        // pointer prevents a second delete.
        delete Window;
        Window = nullptr;
    }
}

}  // namespace
}  // namespace zentrel::test
