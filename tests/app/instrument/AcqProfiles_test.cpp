// The instrument window's imaging profiles on the simulated instrument:
// the file of a name and its keys, saving, listing and applying (every
// control given back, each control's handler run), the blank name, a typed
// name without a file, deleting, a file missing keys and a file that cannot
// be read.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"

namespace zentrel::test {
namespace {

// Two profiles, "A" (k = 0) and "B" (k = 1), that differ in every field;
// the thickness list of the instrument file has the two names they pick.
TProfile SampleProfile(int k) {
    // The flag picks the texts and check marks, while the numbers are computed from k. A new field
    // needs different values for 0 and 1, or the apply test could not tell whether its control was
    // set.
    const bool b = k == 1;
    TProfile p;
    p.Profile = b ? "B" : "A";
    // Neither value is in the thickness list, where the two names stand for 1.0 and 3.0. If
    // choosing the name overwrote the thickness when a profile is applied, the comparison would
    // show it.
    p.AgarThickness = b ? "1.5" : "2.5";
    p.LensDistance = b ? "110" : "120";
    p.PlateWidth = 900 - 50 * k;
    p.PlateHeight = 700 - 50 * k;
    p.Radius = 410 + 10 * k;
    p.MaxColonyNumber = 40 - 20 * k;
    p.DynamicRange = 2 - k;
    p.Goodness = 7 - 4 * k;
    // Profile A picks entry 1, "thick", and B entry 0, "thin", so the list's selection has to
    // change from one to the other.
    p.ThicknessName = 1 - k;
    p.MagicNumber = 90 - 30 * k;
    p.RoundPlate = b;
    p.AutoExposure = !b;
    p.ThiknessCompensation = b;
    p.MaxDiameter = b ? "3.0" : "4.0";
    p.MinDiameter = b ? "0.4" : "0.7";
    p.HDRExposure = b ? "0.3" : "0.2";
    p.HDRDecades = b ? "2.0" : "3.0";
    p.Roundness = b ? "0.4" : "0.6";
    p.Threshold = 90 - 30 * k;
    p.Filter = !b;
    p.FilterHalfWidth = 12 - 4 * k;
    p.Rank = 30 - 20 * k;
    p.RankAveraging = b;
    p.FindingCenterTresholdLow = 40 - 10 * k;
    p.FindingCenterTresholdHigh = 200 + 20 * k;
    p.MaxSteps = 30 - 10 * k;
    return p;
}

TProfile ProfileA() { return SampleProfile(0); }
TProfile ProfileB() { return SampleProfile(1); }

class AcqProfilesTest : public TAcqFormTest {
protected:
    TAcqForm& OpenWithThicknesses() {
        // Set before Open() so that the two thickness names are already in the settings when the
        // window reads them. Without them the profiles' ThicknessName would have nothing to
        // select.
        BeforeWindow = [this] {
            TIniFile ini(IniName());
            ini.WriteString("Thickness", "Name0", "thin");
            ini.WriteString("Thickness", "Value0", "1.0");
            ini.WriteString("Thickness", "Name1", "thick");
            ini.WriteString("Thickness", "Value1", "3.0");
        };
        EXPECT_TRUE(QFileInfo(ProfilesFolder()).isDir()) << "the start-up makes the profiles folder";
        return Open();
    }
    // Read from disk on each call. The default tells a key that was never written from a blank
    // name that was stored, which is a real case in the blank name test.
    QString StoredProfile() const { return TIniFile(IniName()).ReadString("Main", "Profile", "<none>"); }
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < Window->ProfileName->count(); ++i) items << Window->ProfileName->itemText(i);
        return items;
    }
    // The operator types a name into the combo.
    void Type(const QString& name) {
        // Selecting everything and inserting replaces the text in one edit, so the window does not
        // meet half a name on the way, which might itself be a stored profile.
        Window->ProfileName->lineEdit()->selectAll();
        Window->ProfileName->lineEdit()->insert(name);
    }
};

// The compensation box turns red when the compensation has been switched off, so its style sheet
// is the visible sign of that state.
bool Red(const QCheckBox* box) { return box->styleSheet().contains("red"); }

TEST_F(AcqProfilesTest, Pro1IsStoredUnderItsHexNameWithTheKeysInOrderAndListedAgain) {
    TAcqForm& w = OpenWithThicknesses();
    w.Threshold->setValue(88);
    w.MinDiameter->setText("0.8");
    w.Filter->setChecked(false);
    Type("Pro1");
    w.SaveProfileBtn->click();

    // The file name is made from the UTF-16 codes of the name, low byte first, in hex: P is 0x50
    // and becomes 5000, r becomes 7200. So a name may hold characters that a file name may not.
    const QString file = ProfilesFolder() + "500072006F003100.ini";
    ASSERT_TRUE(QFileInfo::exists(file));
    // The keys in the order of the file. The comparison is on the list as a whole, so a new,
    // missing or moved key fails it.
    const QStringList order = {"Profile", "PlateWidth", "PlateHeight", "Radius", "RoundPlate", "AutoExposure",
                               "MagicNumber", "MaxColonyNumber", "DynamicRange", "HDRExposure", "HDRDecades",
                               "Goodness", "ThicknessName", "AgarThickness", "ThiknessCompensation", "LensDistance",
                               "MaxDiameter", "MinDiameter", "Roundness", "Threshold", "Filter", "FilterHalfWidth",
                               "Rank", "RankAveraging", "FindingCenterTresholdLow", "FindingCenterTresholdHigh",
                               "MaxSteps"};
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadSection("Profile"), order);
    EXPECT_EQ(ini.ReadString("Profile", "Threshold", ""), "88");
    EXPECT_EQ(ini.ReadString("Profile", "MinDiameter", ""), "0.8");
    EXPECT_EQ(ini.ReadString("Profile", "Filter", ""), "0");
    EXPECT_EQ(StoredProfile(), "Pro1");
    EXPECT_EQ(Items(), QStringList{"Pro1"});
    EXPECT_EQ(w.ProfileName->currentText(), "Pro1");
    ASSERT_EQ(w.Profiles.size(), 1u);
    // The profile kept in memory after saving must equal what the controls give now, not just what
    // was written.
    EXPECT_EQ(w.Profiles[0], w.CaptureProfile());

    // Saving again updates the keys where they stand.
    w.Threshold->setValue(91);
    // The second save finds the file already there. The unchanged key order shows that values are
    // replaced in place and not added at the end.
    w.SaveProfileBtn->click();
    EXPECT_EQ(TIniFile(file).ReadSection("Profile"), order);
    EXPECT_EQ(TIniFile(file).ReadString("Profile", "Threshold", ""), "91");
}

TEST_F(AcqProfilesTest, ChoosingAProfileGivesEveryControlBackAndRunsItsHandlers) {
    TAcqForm& w = OpenWithThicknesses();
    ProfileA().SaveToFile(ProfileFileName("A"));
    ProfileB().SaveToFile(ProfileFileName("B"));
    // The files were written behind the window's back, so it has to list the folder again before
    // the names can be chosen.
    w.ListProfiles();
    ASSERT_EQ(Items(), (QStringList{"A", "B"}));

    for (const TProfile& p : {ProfileA(), ProfileB()}) {
        SCOPED_TRACE(p.Profile.toStdString());
        // Applying B after A changes every control, since the two differ in every field. The full
        // comparison that follows then catches a control that was left out.
        w.ProfileName->setCurrentIndex(w.ProfileName->findText(p.Profile));
        EXPECT_EQ(w.CaptureProfile(), p);
        EXPECT_EQ(StoredProfile(), p.Profile);
        // The handlers' own effects.
        TGetColoniesThread& colonies = *w.Instrument->GetColonies;
        EXPECT_EQ(colonies.maxTrys, p.MaxSteps);
        EXPECT_EQ(colonies.MagicNumber, p.MagicNumber);
        EXPECT_EQ(w.MagicNumberBar->value(), p.MagicNumber);
        EXPECT_EQ(w.Thresholdlabel->text(), QString::number(p.Threshold));
        EXPECT_EQ(w.CenterThresholdLow->text(), QString::number(p.FindingCenterTresholdLow));
        EXPECT_EQ(w.CenterThresholdHigh->text(), QString::number(p.FindingCenterTresholdHigh));
        EXPECT_EQ(w.Instrument->PlateParameters.HalfFilterWidth, p.FilterHalfWidth);
        // The instrument stores the opposite of the check box: a round plate means RectPlate is
        // false, and the radius can be edited for a round plate only.
        EXPECT_EQ(w.Instrument->RectPlate, !p.RoundPlate);
        EXPECT_EQ(w.Radius->isEnabled(), p.RoundPlate);
        const TIniFile ini(IniName());
        // The defaults in these reads, -1, an empty text and the opposite flag, are values the
        // profiles do not have, so a handler that stored nothing is noticed.
        EXPECT_EQ(ini.ReadInteger("Main", "ColonyLimit", -1), p.MaxColonyNumber);
        EXPECT_EQ(ini.ReadString("MainForm", "minDiameter", ""), p.MinDiameter);
        EXPECT_EQ(ini.ReadString("MainForm", "maxDiameter", ""), p.MaxDiameter);
        EXPECT_EQ(ini.ReadString("MainForm", "Roundness", ""), p.Roundness);
        EXPECT_EQ(ini.ReadString("Main", "LensAgarDistance", ""), p.LensDistance);
        EXPECT_EQ(ini.ReadInteger("Main", "ThicknessItem", -1), p.ThicknessName);
        EXPECT_EQ(ini.ReadBool("Main", "RoundPlate", !p.RoundPlate), p.RoundPlate);
        // A changed agar thickness switched the compensation off (red); a
        // profile with compensation switches it on again.
        EXPECT_EQ(Red(w.ThiknessCompensation), !p.ThiknessCompensation);
    }
    // B's compensation is in force on its lens distance and thickness.
    EXPECT_DOUBLE_EQ(w.Instrument->Dot_Per_MM, w.Instrument->DotPerMMCal * (110 + 1.5) / 110);
}

TEST_F(AcqProfilesTest, ABlankNameTypedNamesAndDeletingKeepTheControls) {
    TAcqForm& w = OpenWithThicknesses();
    ProfileA().SaveToFile(ProfileFileName("A"));
    w.ListProfiles();

    // A blank name writes ".ini" and lists an empty name.
    w.ProfileName->setEditText("  ");
    // The blanks are trimmed away before the file name is made. Nothing is left to turn into hex,
    // and the name is just the extension.
    w.SaveProfileBtn->click();
    EXPECT_TRUE(QFileInfo::exists(ProfilesFolder() + ".ini"));
    EXPECT_EQ(Items(), (QStringList{"", "A"}));
    EXPECT_EQ(StoredProfile(), "");

    // A typed name without a file changes nothing and stores nothing.
    const TProfile before = w.CaptureProfile();
    // The controls were captured just before, as typing a name fires the same handler as typing a
    // stored one.
    Type("Nope");
    EXPECT_EQ(w.CaptureProfile().Profile, "Nope");
    TProfile typed = w.CaptureProfile();
    // The typed text is part of the captured profile, so the name is made equal first and the
    // comparison is about the other controls.
    typed.Profile = before.Profile;
    EXPECT_EQ(typed, before);
    EXPECT_EQ(StoredProfile(), "");
    // Reload of a name without a file does nothing either.
    w.ReloadBtn->click();
    EXPECT_EQ(w.ProfileName->currentText(), "Nope");

    // Typing a stored name applies it, trimmed.
    Type(" A ");
    // The capture gives the name without the blanks round it, otherwise it could not equal profile
    // A as stored.
    TProfile a = w.CaptureProfile();
    EXPECT_EQ(a, ProfileA());
    EXPECT_EQ(StoredProfile(), "A");

    // Deleting removes the file and the name; the controls stay.
    w.DelProfileBtn->click();
    EXPECT_FALSE(QFileInfo::exists(ProfileFileName("A")));
    // The entry of the blank name stays, since its file was not touched.
    EXPECT_EQ(Items(), QStringList{""});
    TProfile after = w.CaptureProfile();
    a.Profile = after.Profile;
    EXPECT_EQ(after, a);
    // Deleting a blank name does nothing.
    w.ProfileName->setEditText("");
    // The file of the blank name is still in the folder, so it would vanish here if a blank name
    // were deleted like any other.
    w.DelProfileBtn->click();
    EXPECT_TRUE(QFileInfo::exists(ProfilesFolder() + ".ini"));
}

TEST_F(AcqProfilesTest, MissingKeysGiveZeroEmptyAndFalseAndAnUnreadableFileChangesNoControl) {
    TAcqForm& w = OpenWithThicknesses();
    QFile partial(ProfileFileName("Part"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // Just three keys, with values that differ from an empty profile, so both the keys read and
    // the keys missing can be seen.
    partial.write("[Profile]\nProfile=Part\nThreshold=33\nFilter=1\n");
    partial.close();
    // A profile "Bad" whose file is a folder.
    ASSERT_TRUE(QDir().mkpath(ProfileFileName("Bad")));
    // A folder with the right name and extension is found by the listing but cannot be read as a
    // file, and this works the same whatever rights the user running the test has.
    w.ListProfiles();
    ASSERT_EQ(Items(), (QStringList{"Bad", "Part"}));
    ASSERT_EQ(w.Profiles.size(), 2u);
    TProfile part;
    part.Profile = "Part";
    part.Threshold = 33;
    part.Filter = true;
    EXPECT_EQ(w.Profiles[1], part);
    // The unreadable profile still has its place in Profiles, as a blank one, so positions there
    // go on matching those in the combo box.
    EXPECT_EQ(w.Profiles[0], TProfile());

    TScriptedDialogs dialogs({mrOk});
    const TProfile before = w.CaptureProfile();
    // Choosing the unreadable profile reports it once, with the file's path and the reason. The
    // controls and the stored profile name must stay as they were.
    w.ProfileName->setCurrentIndex(0);
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains(ProfileFileName("Bad"))) << dialogs.Texts()[0].toStdString();
    EXPECT_TRUE(dialogs.Texts()[0].contains("folder")) << dialogs.Texts()[0].toStdString();
    TProfile after = w.CaptureProfile();
    after.Profile = before.Profile;
    EXPECT_EQ(after, before);
    EXPECT_NE(StoredProfile(), "Bad");

    w.ProfileName->setCurrentIndex(1);
    EXPECT_EQ(w.Threshold->value(), 33);
    // Missing keys are applied as well: the text is emptied, the number set to 0 and the box
    // unchecked, rather than the earlier values being left in place.
    EXPECT_EQ(w.MinDiameter->text(), "");
    EXPECT_EQ(w.ColonyLimit->value(), 0);
    EXPECT_FALSE(w.RoundPlate->isChecked());
    EXPECT_TRUE(w.Filter->isChecked());
}

TEST_F(AcqProfilesTest, TheSetUpListsTheProfilesAndSelectsTheStoredOneWithoutApplyingIt) {
    // The window is not open yet, so the folder is made here for the two files to be there when
    // the set-up lists it.
    QDir().mkpath(ProfilesFolder());
    ProfileA().SaveToFile(ProfileFileName("A"));
    ProfileB().SaveToFile(ProfileFileName("B"));
    BeforeWindow = [this] { TIniFile(IniName()).WriteString("Main", "Profile", "B"); };
    TAcqForm& w = Open();
    EXPECT_EQ(Items(), (QStringList{"A", "B"}));
    EXPECT_EQ(w.ProfileName->currentText(), "B");
    // A would set 90 and B 60, so 75 shows that neither has been applied, although B is the name
    // selected.
    EXPECT_EQ(w.Threshold->value(), 75) << "listing applies no profile";
    EXPECT_EQ(w.Profiles.size(), 2u);
}

}  // namespace
}  // namespace zentrel::test
