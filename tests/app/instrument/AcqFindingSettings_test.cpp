// The finding, centring, plate-shape and cache settings of the instrument
// window on the simulated instrument: what each control applies and what it
// stores in the instrument settings file, typed as an operator types.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "AcqFormSupport.h"
#include "analysis/plates/Plate.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"
#include "imaging/cache/Caches.h"
#include "platform/Dialogs.h"

namespace zentrel::test {
namespace finding_settings {

// The tests change a control of the open window, then compare the settings file and the
// instrument's own fields with it.
class AcqFindingSettingsTest : public TAcqFormTest {
protected:
    // The instrument file as written so far.
    QString Stored(const QString& section, const QString& key) {
        TIniFile ini(IniName());
        return ini.ReadString(section, key, QStringLiteral("<none>"));
    }
    // Sends one key press per character, so the edit's handlers run on every partial text. The
    // keys add to what the control holds; a caller that wants only the new text must clear or
    // select it first.
    static void Type(QWidget* control, const QString& text) {
        QTest::keyClicks(control, text);
    }
};

// The cases build on each other and must stay in this order. From high 150, low moved to 200
// pushes high to 200; high moved to 120 pulls low down to 120; low moved to 50 is already below
// high and leaves it at 120.
TEST_F(AcqFindingSettingsTest, TheCentringThresholdsKeepLowAtMostHigh) {
    TAcqForm& w = Open();
    w.CenterThresholdHighScroll->setValue(150);
    struct Case {
        const char* Name;
        QScrollBar* Moved;
        int To, Low, High;
    };
    const Case cases[] = {
        {"low above high", w.CenterThresholdLowscroll, 200, 200, 200},
        {"high below low", w.CenterThresholdHighScroll, 120, 120, 120},
        {"low below high", w.CenterThresholdLowscroll, 50, 50, 120},
    };
    TLaserCamera* laser = w.Instrument->LaserCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Moved->setValue(c.To);
        EXPECT_EQ(w.CenterThresholdLowscroll->value(), c.Low);
        EXPECT_EQ(w.CenterThresholdHighScroll->value(), c.High);
        EXPECT_EQ(w.CenterThresholdLow->text(), QString::number(c.Low));
        EXPECT_EQ(w.CenterThresholdHigh->text(), QString::number(c.High));
        // The pointer is null on an instrument without a laser camera; then only the bars and
        // their labels are compared.
        if (laser) {
            EXPECT_EQ(laser->LaserThresholdLow, c.Low);
            EXPECT_EQ(laser->LaserThresholdHigh, c.High);
        }
    }
}

TEST_F(AcqFindingSettingsTest, TypingInTheFindingEditsEnablesApplyAndEnterAppliesAndDisables) {
    TAcqForm& w = Open();
    EXPECT_FALSE(w.ApplyBtn->isEnabled());
    w.Maxdiameter->clear();
    Type(w.Maxdiameter, "4.5");
    EXPECT_TRUE(w.ApplyBtn->isEnabled());
    // The value is stored as it is typed, before it is applied; Enter and the Apply button only
    // take over the finding settings and disable the button again.
    EXPECT_EQ(Stored("MainForm", "maxDiameter"), "4.5");
    QTest::keyClick(w.Maxdiameter, Qt::Key_Return);
    EXPECT_FALSE(w.ApplyBtn->isEnabled());
    // The edit is not cleared here, so the key lands behind the text already there: "0.5" becomes
    // "0.51".
    Type(w.Roundness, "1");
    EXPECT_TRUE(w.ApplyBtn->isEnabled());
    EXPECT_EQ(Stored("MainForm", "Roundness"), "0.51");
    w.ApplyBtn->click();
    EXPECT_FALSE(w.ApplyBtn->isEnabled());
    // QLineEdit sends textEdited only for a user's typing and not for setText, which is how a
    // value filled in by code can be told from an edit.
    w.MinDiameter->setText("0.7");
    EXPECT_EQ(Stored("MainForm", "minDiameter"), "<none>") << "the program's own filling is no edit";

    w.Threshold->setValue(90);
    EXPECT_EQ(w.Thresholdlabel->text(), "90");
}

TEST_F(AcqFindingSettingsTest, ABeamDiameterThatIsNoNumberIsShownAndStoredAsTyped) {
    TAcqForm& w = Open();
    w.LaserBeamDiameter->clear();
    // Emptied after the edit is cleared, so that a message about the empty text cannot pass for
    // one about "abc".
    Boxes.clear();
    Type(w.LaserBeamDiameter, "abc");
    ASSERT_FALSE(Boxes.isEmpty());
    // The last box is the one compared because the text is checked while it is typed, and only the
    // last key completes "abc". The bad text is stored all the same.
    EXPECT_EQ(Boxes.last(), "Laser Beam Diameter: 'abc' is not a valid floating point value");
    EXPECT_EQ(Stored("Main", "LaserBeamDiameter"), "abc");

    Boxes.clear();
    w.LaserBeamDiameter->clear();
    Type(w.LaserBeamDiameter, "0.8");
    EXPECT_EQ(Stored("Main", "LaserBeamDiameter"), "0.8");
    if (TLaserCamera* laser = w.Instrument->LaserCamera()) {
        EXPECT_DOUBLE_EQ(laser->LaserDiameter(), 0.8);
    }

    w.Grooves->clear();
    Type(w.Grooves, "x");
    EXPECT_EQ(Boxes.last(), "Grooves: 'x' is not a valid integer value");
    w.Grooves->clear();
    Type(w.Grooves, "300");
    // Spectrum settings go straight into fields of the window, so these checks need no camera.
    EXPECT_EQ(w.GroovesPerMM, 300);
    w.Order->setValue(3);
    EXPECT_EQ(w.GratingOrder, 3);
}

TEST_F(AcqFindingSettingsTest, CheckBoxesStoreUnderTheirOwnNamesAndStepsAndLimitsAtOnce) {
    TAcqForm& w = Open();
    for (QCheckBox* box : {w.UseCache, w.ClearCytomatCache, w.UseLaserOffset, w.Colorify}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // The expected value is worked out from the state found, so the test does not depend on
        // how a box is set at the start. The object name doubles as the settings key, and renaming
        // a box would lose its stored value.
        const bool was = box->isChecked();
        box->click();
        EXPECT_EQ(Stored("Main", box->objectName()), was ? "0" : "1");
    }
    w.MaxSteps->setValue(40);
    EXPECT_EQ(Stored("MainForm", "MaxSteps"), "40");
    EXPECT_EQ(w.Instrument->GetColonies->maxTrys, 40);
    w.ColonyLimit->setValue(12);
    EXPECT_EQ(Stored("Main", "ColonyLimit"), "12");
    w.ShowPlot->setCurrentIndex(2);
    // QComboBox sends activated only when a user picks an item, so setCurrentIndex alone would not
    // stand for the operator's choice and the signal is sent by hand.
    emit w.ShowPlot->activated(2);
    EXPECT_EQ(Stored("Main", "ShowPlot"), "2");
}

// The edit and the bar set each other. The spies count every change signal: one on each side for
// 120 and one more on each side for 60, so a value bouncing back and changing again would show as
// an extra count.
TEST_F(AcqFindingSettingsTest, AMagicNumberEditReachesTheBarOnceAndComesBackToNeither) {
    TAcqForm& w = Open();
    QSignalSpy edit(w.MagicNumberEdit, &QSpinBox::valueChanged);
    QSignalSpy bar(w.MagicNumberBar, &QScrollBar::valueChanged);
    w.MagicNumberEdit->setValue(120);
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(bar.count(), 1);
    EXPECT_EQ(w.MagicNumberBar->value(), 120);
    EXPECT_EQ(w.Instrument->GetColonies->MagicNumber, 120);
    w.MagicNumberBar->setValue(60);
    EXPECT_EQ(edit.count(), 2);
    EXPECT_EQ(bar.count(), 2);
    EXPECT_EQ(w.MagicNumberEdit->value(), 60);
    EXPECT_EQ(w.Instrument->GetColonies->MagicNumber, 60);
}

TEST_F(AcqFindingSettingsTest, ThePlateShapeSwitchesItsSizes) {
    TAcqForm& w = Open();
    // Puts the box in a known state first; setChecked sends no clicked signal, so the click below
    // is the first operator action and turns the plate rectangular.
    w.RoundPlate->setChecked(true);
    w.RoundPlate->click();
    EXPECT_TRUE(w.Instrument->RectPlate);
    EXPECT_FALSE(w.Radius->isEnabled());
    EXPECT_TRUE(w.PlateWidth->isEnabled());
    EXPECT_EQ(Stored("Main", "RoundPlate"), "0");
    w.RoundPlate->click();
    EXPECT_FALSE(w.Instrument->RectPlate);
    EXPECT_TRUE(w.Radius->isEnabled());
    EXPECT_FALSE(w.PlateHeight->isEnabled());
    // No camera device: the sizes change nothing.
    w.Radius->setValue(w.Radius->value() - 5);
    EXPECT_EQ(Stored("Main", "Radius"), "<none>");
}

class AcqPlateMaskTest : public AcqFindingSettingsTest {
protected:
    // Open reads WithCameras when it builds the instrument, so it has to be set before the test
    // body runs. PlateCamera is dereferenced below and needs it.
    AcqPlateMaskTest() { WithCameras = true; }
};

TEST_F(AcqPlateMaskTest, ARadiusTypedAboveItsMaximumStoresTheMaximum) {
    TAcqForm& w = Open();
    TPlateCamera& camera = *w.Instrument->PlateCamera;
    const int most = w.Radius->maximum();
    // Makes sure that the number typed really lies above the maximum; otherwise the test would
    // prove nothing.
    ASSERT_LT(most, 99999);
    // With the old value selected, the typed digits replace it instead of being added to it.
    w.Radius->selectAll();
    Type(w.Radius, "99999");
    QTest::keyClick(w.Radius, Qt::Key_Return);
    EXPECT_EQ(w.Radius->value(), most);
    EXPECT_EQ(camera.NewRadius(), most);
    EXPECT_EQ(Stored("Main", "Radius"), QString::number(most));
    w.PlateWidth->setValue(300);
    w.PlateHeight->setValue(200);
    EXPECT_EQ(camera.NewPlateWidth(), 300);
    EXPECT_EQ(camera.NewPlateHeight(), 200);
    EXPECT_EQ(Stored("Main", "PlateWidth"), "300");
    EXPECT_EQ(Stored("Main", "PlateHeight"), "200");
}

// The colony cache in a folder of the test's, one room per plate name.
class AcqCacheTest : public AcqFindingSettingsTest {
protected:
    void SetUp() override {
        AcqFindingSettingsTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        CreateGlobalCache(Dir.filePath("cache"));
    }
    void TearDown() override {
        FreeGlobalCache();
        AcqFindingSettingsTest::TearDown();
    }
    // A room for a plate with one accepted spot.
    void Track(const QString& name) {
        // The single point, the centre at 50, 50 and both accepted flags describe one spot in the
        // middle of a 100 by 100 picture.
        TPlate plate;
        plate.PlateName = name;
        plate.DPM = 10;
        plate.Image = QImage(100, 100, QImage::Format_Grayscale8);
        TPointList& spot = *plate.SpotList->Add();
        spot.Add(50, 50);
        spot.Ok = spot.AreaOk = true;
        spot.xydr.X = spot.xydr.Y = 50;
        spot.xydr.D = 1;
        GlobalCache()->Track(QString(), plate);
    }
    // Each tracked plate name has its own file, so the number of files is the number of rooms.
    QStringList RoomFiles() const { return QDir(Dir.filePath("cache")).entryList(QDir::Files); }
};

TEST_F(AcqCacheTest, StartingTheHotelsSchedulerClearsTheCacheWhenAskedAndTheExportWritesText) {
    TAcqForm& w = Open();
    Track("P1");
    Track("P2");
    ASSERT_EQ(RoomFiles().size(), 2);

    const QString exported = Dir.filePath("cache.txt");
    // SetDialogHook returns the hook it replaces, so setting an empty one is the way to read the
    // current one. The copy changes only the file dialog's answer, and the old hook is put back
    // once the export is done.
    TDialogHook hook = SetDialogHook({});
    TDialogHook answering = hook;
    answering.FileDialog = [&](const TFileDialogRequest&) { return exported; };
    SetDialogHook(answering);
    w.ExportCacheBtn->click();
    SetDialogHook(hook);
    QFile text(exported);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray content = text.readAll();
    EXPECT_TRUE(content.contains("P1") && content.contains("P2")) << content.constData();

    TCytomatOptions options;
    options.IniFileName = Dir.filePath("Cytomat.ini");
    // Without its timers the hotel does nothing by itself, and the cache can change only through
    // the calls below.
    options.StartTimers = false;
    TCytomat hotel(options);
    w.BindCytomat(hotel);
    // Both conditions are tried apart before they meet: a start with the box off keeps the two
    // files, a stop with it on keeps them too, and only a start with it on empties the folder and
    // the count.
    w.ClearCytomatCache->setChecked(false);
    hotel.SetRunning(true);
    EXPECT_EQ(RoomFiles().size(), 2) << "not asked to clear";
    hotel.SetRunning(false);
    w.ClearCytomatCache->setChecked(true);
    hotel.SetRunning(false);
    EXPECT_EQ(RoomFiles().size(), 2) << "a stop clears nothing";
    hotel.SetRunning(true);
    EXPECT_TRUE(RoomFiles().isEmpty());
    EXPECT_EQ(GlobalCache()->Count(), 0);

    // The cache must still take a plate after it was cleared, and the button clears it without any
    // start of the hotel.
    Track("P3");
    w.ClearCacheBtn->click();
    EXPECT_TRUE(RoomFiles().isEmpty());
}

}  // namespace finding_settings
}  // namespace zentrel::test
