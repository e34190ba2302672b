/*
 * Drives the agar thickness controls of the instrument window through their widgets and checks the
 * results in the device, the plate, the settings file and the widgets themselves. Lens distance
 * and thickness together correct the calibrated dots per millimetre while the compensation box is
 * checked. The named thicknesses live in numbered settings entries that the combo box mirrors. The
 * last test runs the correction backwards, from spot positions in the image to a thickness.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "analysis/plates/Plate.h"
#include "analysis/plates/Sample.h"
#include "devices/instrument/Device.h"
#include "imaging/spots/CommonClasses.h"

namespace zentrel::test {
namespace {

using AcqAgarThicknessTest = TAcqFormTest;

bool Red(const QCheckBox* box) { return box->styleSheet().contains("red"); }

TEST_F(AcqAgarThicknessTest, TheWorkingScaleFollowsLensDistanceAndThickness) {
    struct TCase {
        const char* L;
        const char* A;
        bool Checked;
        double DotPerMM;
        bool Checks, Red;
    };
    // With 20 dots per mm calibrated, distance 100 and thickness 5 give 20 * (1 + 5 / 100) = 21.
    // Two zeros leave 20 with the box still checked, while text that is not a number unchecks it,
    // turns it red and keeps 20.
    const TCase cases[] = {
        {"100", "5", true, 21, true, false},  {"0", "0", true, 20, true, false},
        {"100", "5", false, 20, false, false}, {"100", "abc", true, 20, false, true},
        {"abc", "5", true, 20, false, true},
    };
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    d.DotPerMMCal = 20;
    for (const TCase& c : cases) {
        w.lensdistance->setText(c.L);
        w.agarthickness->setText(c.A);
        EXPECT_FALSE(w.ThiknessCompensation->isChecked()) << c.L << c.A;  // an edit switches it off
        EXPECT_TRUE(Red(w.ThiknessCompensation));
        // setChecked() does not emit clicked(), so the box is first put in the opposite state and
        // the click then brings it to the wanted one through the handler.
        w.ThiknessCompensation->setChecked(!c.Checked);
        w.ThiknessCompensation->click();
        EXPECT_DOUBLE_EQ(d.Dot_Per_MM, c.DotPerMM) << c.L << "|" << c.A;
        EXPECT_DOUBLE_EQ(w.Plate().DPM, c.DotPerMM);
        EXPECT_EQ(w.ThiknessCompensation->isChecked(), c.Checks) << c.L << "|" << c.A;
        if (c.Checked) {
            EXPECT_EQ(Red(w.ThiknessCompensation), c.Red) << c.L << "|" << c.A;
        }
    }
    // The text of the last case is stored as typed, even though it is no number.
    EXPECT_EQ(TIniFile(IniName()).ReadString("Main", "LensAgarDistance", ""), "abc");
}

TEST_F(AcqAgarThicknessTest, NamedThicknessesAreSavedPickedAndDeleted) {
    TScriptedDialogs dialogs({mrOk, mrOk});
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    auto save = [&](const QString& name, const QString& value) {
        w.ThicknessName->setEditText(name);
        w.agarthickness->setText(value);
        w.SaveThickness->click();
    };
    save("  ", "1");
    EXPECT_EQ(dialogs.Texts(), QStringList{"You Name It!"});
    save("Thin", "2");
    // Saving a listed name again replaces its value in place, so the four named saves leave three
    // pairs.
    save("Thin", "2.5");
    save("Thick", "6");
    save("Blood", "4");
    TIniFile ini(IniName());
    EXPECT_EQ(ini.ReadSection("Thickness"), (QStringList{"Name0", "Value0", "Name1", "Value1", "Name2", "Value2"}));
    EXPECT_EQ(ini.ReadString("Thickness", "Value0", ""), "2.5");

    // Picking a listed thickness shows it and switches the compensation off.
    d.DotPerMMCal = 20;
    w.lensdistance->setText("100");
    w.ThiknessCompensation->click();
    ASSERT_TRUE(w.ThiknessCompensation->isChecked());
    w.ThicknessName->setCurrentIndex(1);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the test emits it
    // to reach the handler.
    emit w.ThicknessName->activated(1);
    EXPECT_EQ(w.agarthickness->text(), "6");
    EXPECT_FALSE(w.ThiknessCompensation->isChecked());
    EXPECT_TRUE(Red(w.ThiknessCompensation));
    EXPECT_DOUBLE_EQ(d.Dot_Per_MM, 20);
    EXPECT_EQ(ini.ReadInteger("Main", "ThicknessItem", -1), 1);

    w.ThicknessName->setEditText("");
    w.DeleteThickness->click();
    EXPECT_EQ(dialogs.Texts().last(), "Select one!");
    w.ThicknessName->setEditText("Nothing");
    w.DeleteThickness->click();
    EXPECT_EQ(ini.ReadSection("Thickness").size(), 6);
    w.ThicknessName->setEditText("Thin");
    w.DeleteThickness->click();
    // The entries after the deleted one move down: "Thick" goes from 1 to 0 and "Blood" from 2 to
    // 1, with no pair left at 2.
    EXPECT_EQ(ini.ReadSection("Thickness"), (QStringList{"Name0", "Value0", "Name1", "Value1"}));
    EXPECT_EQ(ini.ReadString("Thickness", "Name0", ""), "Thick");
    EXPECT_EQ(ini.ReadString("Thickness", "Value0", ""), "6");
    EXPECT_EQ(ini.ReadString("Thickness", "Name1", ""), "Blood");
    EXPECT_EQ(ini.ReadString("Thickness", "Value1", ""), "4");
    ASSERT_EQ(w.ThicknessName->count(), 2);
    EXPECT_EQ(w.ThicknessName->itemText(0), "Thick");
}

// Colonies scanned on a plate whose image shows them 1.05 times as far from
// the centre as the calibrated scale puts them: the agar lies 5 % of the
// lens distance nearer.
TEST_F(AcqAgarThicknessTest, TheThicknessIsEstimatedFromAScannedPlate) {
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    TGizmo& stage = *d.Gear();
    d.DotPerMMCal = 20;
    w.lensdistance->setText("100");
    w.agarthickness->setText("0");
    TSpotList& spots = *w.Plate().SpotList;
    spots.Origin = TPointDouble(600, 500);
    const TPointDouble places[] = {{10, 0}, {0, 20}, {6, 8}, {-9, 12}};
    int sample = 0;
    for (const TPointDouble& p : places) {
        TPointList& spot = *spots.Add();
        // For (6, 8) the distance is 10 mm, so r is 10 * 20 * 1.05 = 210 pixels and the spot falls
        // on (726, 332). Image rows grow downwards, hence the minus for Y. All four places come
        // out as whole pixels, so rounding adds no error.
        const double r = std::hypot(p.X, p.Y) * 20 * 1.05;
        spot.Add(int(std::lround(spots.Origin.X + r * p.X / std::hypot(p.X, p.Y))),
                 int(std::lround(spots.Origin.Y - r * p.Y / std::hypot(p.X, p.Y))));
        spot.Ok = true;
        spot.SampleIndex = sample++;
        const TPointDouble s = stage.LaserToStage(p);
        spot.StageX = s.X;
        spot.StageY = s.Y;
    }
    // A spot without a sample and an unselected one do not count.
    TPointList& unscanned = *spots.Add();
    // Pixel (0, 0) is about 781 pixels from the origin and matches no stage position set here, so
    // counting this spot would pull the estimate far from 5.
    unscanned.Add(0, 0);
    unscanned.Ok = true;
    TPointList& unselected = *spots.Add();
    unselected.Add(0, 0);
    unselected.SampleIndex = 9;
    w.CalcAgarThikness->click();
    EXPECT_NEAR(w.agarthickness->text().toDouble(), 5, 1e-3) << w.agarthickness->text().toStdString();
    EXPECT_FALSE(w.ThiknessCompensation->isChecked());

    // With no spots there is nothing to estimate from, and the typed thickness must stay.
    spots.Clear();
    w.agarthickness->setText("7");
    w.CalcAgarThikness->click();
    EXPECT_EQ(w.agarthickness->text(), "7");
}

}  // namespace
}  // namespace zentrel::test
