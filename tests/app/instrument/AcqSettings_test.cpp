/*
 * Checks how the acquisition window fills its controls from stored settings when it opens and
 * writes them back when it closes. A test prepares the stored state before Open(), because the
 * values are read there, and reads the files again only after CloseWindow(). Two files take part:
 * the instrument's own, named by IniName(), and the program-wide one behind MainIniFile(). The
 * tests hold the border between the two, the design values that stand in for absent or unusable
 * entries, and the behaviour when the two are one file or the instrument's cannot be written.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "app/instrument/AcqSettings.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/services/DefaultIniFile.h"
#include "devices/instrument/Device.h"

namespace zentrel::test {
namespace {

using AcqSettingsTest = TAcqFormTest;

// A file that cannot be opened gives an empty array, so a comparison with expected content fails
// instead of the helper.
QByteArray Bytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(AcqSettingsTest, AnEmptyFileLeavesDesignValuesAndClosingWritesEveryCloseRow) {
    TAcqForm& w = Open();
    // Edit fields are compared as text, so "5.0" must appear with exactly these digits, while
    // numbers and check boxes are compared by value.
    const std::pair<const char*, QVariant> design[] = {
        {"Threshold", 75},          {"MinDiameter", "0.5"},      {"Maxdiameter", "5.0"},
        {"Roundness", "0.5"},       {"FilterWidth", 20},         {"Rank", 0},
        {"RankAveraging", true},    {"Filter", true},            {"RoundPlate", true},
        {"CenterThresholdLowscroll", 64}, {"CenterThresholdHighScroll", 255}, {"CenterThresholdCheck", true},
        {"MaxSteps", 25},           {"agarthickness", "0"},      {"lensdistance", "100"},
        {"ThiknessCompensation", true}, {"MagicNumberEdit", 75}, {"AutoexpFraction", "0.75"},
        {"LaserBeamDiameter", "1.2"}, {"HDRExposure", "0.1"},    {"HDRDecades", "4"},
        {"DynamicRange", 0},        {"Mapto255box", 1},          {"ClearCytomatCache", true},
        {"UseCache", false},        {"ColonyLimit", 0},          {"XStep", "3.8"},
        {"YEnd", "35"},             {"ShortCalibrationChk", true}};
    for (const auto& [name, value] : design) EXPECT_EQ(ControlValue(Child<QWidget>(name)), value) << name;
    EXPECT_EQ(w.Instrument->GetColonies->MagicNumber, 75);
    EXPECT_EQ(w.Analyst->text(), ExePath() + "Ferrux");
    EXPECT_FALSE(w.Instrument->RectPlate);

    CloseWindow();
    // Opened only after the close, so that it reads what closing has written.
    const TIniFile ini(IniName());
    for (const TAcqSetting& row : AcqSettingsTable()) {
        if (row.Written == TAcqWritten::Elsewhere) continue;
        if (QByteArray(row.Section) == "Gizmo") continue;  // only with a stage that has speeds
        EXPECT_TRUE(ini.ValueExists(row.Section, row.Key)) << row.Section << " " << row.Key;
    }
    // The fallback -1 differs from the expected 75, so a missing key fails here instead of passing
    // unseen.
    EXPECT_EQ(ini.ReadInteger("Main", "MagicNumber", -1), 75);
    EXPECT_TRUE(ini.ReadBool("Main", "ShortCalibration", false));
    EXPECT_EQ(ini.ReadString("MainForm", "minDiameter", ""), "0.5");
    EXPECT_EQ(ini.ReadInteger("MainForm", "WindowState", -1), 0);
}

TEST_F(AcqSettingsTest, StoredValuesFillTheirControlsAndAWrongTypeGivesTheDefault) {
    {
        // The block ends this object's life before the window reads the same file.
        TIniFile ini(IniName());
        ini.WriteString("MainForm", "Threshold", "120");
        // "many" is no number, so MaxSteps and maxTrys must both come out at the design value 25.
        // "yes" and "four" below do the same for a switch and a text field.
        ini.WriteString("MainForm", "MaxSteps", "many");
        ini.WriteString("Filter", "FilterOn", "0");
        ini.WriteString("Filter", "RankAveraging", "yes");
        ini.WriteString("Main", "HDRExposure", "0.25");
        ini.WriteString("Main", "HDRDecades", "four");
        ini.WriteString("Main", "MagicNumber", "90");
        ini.WriteString("Main", "RoundPlate", "0");
        ini.WriteString("Main", "DynamicRange", "2");
        ini.WriteString("MainForm", "minDiameter", "1.5");
    }
    TAcqForm& w = Open();
    EXPECT_EQ(w.Threshold->value(), 120);
    EXPECT_EQ(w.MaxSteps->value(), 25);
    EXPECT_FALSE(w.Filter->isChecked());
    EXPECT_TRUE(w.RankAveraging->isChecked());
    EXPECT_EQ(w.HDRExposure->text(), "0.25");
    EXPECT_EQ(w.HDRDecades->text(), "4");
    EXPECT_EQ(w.Instrument->GetColonies->HDRDecades, 4.0);
    EXPECT_EQ(w.Instrument->GetColonies->HDRSample, 2);
    EXPECT_EQ(w.MagicNumberEdit->value(), 90);
    EXPECT_EQ(w.MagicNumberBar->value(), 90);
    EXPECT_FALSE(w.RoundPlate->isChecked());
    // RectPlate is the inverse of the RoundPlate box: the stored "0" unchecks the box and sets the
    // flag.
    EXPECT_TRUE(w.Instrument->RectPlate);
    EXPECT_EQ(w.MinDiameter->text(), "1.5");
    EXPECT_EQ(w.Instrument->GetColonies->maxTrys, 25);
}

TEST_F(AcqSettingsTest, MainFileKeysAndWindowKeysStayInTheirOwnFiles) {
    MainIniFile().WriteBool("Main", "NoGizmoMode", false);
    MainIniFile().WriteBool("Cytomat", "Cytomat", true);
    TAcqForm& w = Open();
    EXPECT_TRUE(w.CytomatOn->isChecked());
    EXPECT_TRUE(w.CytomatBtn->isVisibleTo(&w));
    EXPECT_FALSE(w.NoGizmo->isChecked());
    CloseWindow();
    const TIniFile ini(IniName());
    EXPECT_FALSE(ini.ValueExists("Main", "NoGizmoMode"));
    EXPECT_FALSE(ini.SectionExists("Cytomat"));
    for (const char* section : {"MainForm", "Filter", "emails"}) EXPECT_FALSE(MainIniFile().SectionExists(section));
    EXPECT_FALSE(MainIniFile().ValueExists("Main", "MagicNumber"));
}

TEST_F(AcqSettingsTest, AnInstrumentFileThatIsTheMainFileIsNotFreed) {
    UseMainFile = true;
    Open();
    CloseWindow();
    EXPECT_EQ(MainIniFile().ReadInteger("MainForm", "Threshold", -1), 75);
    // Writing and reading through the main file after the close shows that the window left the
    // shared object alive.
    MainIniFile().WriteInteger("Main", "Probe", 1);
    EXPECT_EQ(MainIniFile().ReadInteger("Main", "Probe", 0), 1);
}

TEST_F(AcqSettingsTest, AnUnreadableFileOpensOnDefaultsAndClosingReportsTheWriteErrorOnce) {
    // The settings file is a folder once the stage has read its ports.
    BeforeWindow = [this] {
        // The plain file has to go first, since a folder cannot be made under a name that is
        // taken.
        QFile::remove(IniName());
        QDir().mkpath(IniName());
        QFile marker(QDir(IniName()).filePath("marker"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        // The content is compared after the close, to show that the failed write left the folder
        // as it was.
        marker.write("kept");
    };
    TAcqForm& w = Open();
    EXPECT_EQ(w.Threshold->value(), 75);
    EXPECT_EQ(w.MagicNumberEdit->value(), 75);
    TScriptedDialogs dialogs({mrOk});
    CloseWindow();
    // One text for the whole close, although many rows are written; the assertion also guards the
    // index below.
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains("Device1.ini")) << dialogs.Texts()[0].toStdString();
    EXPECT_TRUE(QFileInfo(IniName()).isDir());
    EXPECT_EQ(Bytes(QDir(IniName()).filePath("marker")), "kept");
}

}  // namespace
}  // namespace zentrel::test
