/*
 * Checks the form that edits a plate's parameters, and the dialogs and window around it. Values go
 * through the form in each direction: into and out of a TPlate, an ini section and a second form.
 * The combo lists come from the test database, so cases that select from a list show the form
 * first. The organism dialog is driven through its Shown callback, which plays the user and has to
 * accept or reject.
 */
#include "database/windows/PlateParsFrame.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "WindowsTestSupport.h"
#include "analysis/plates/Plate.h"
#include "database/storage/MainDB.h"
#include "database/windows/UOrganism.h"
#include "database/windows/USelectColony.h"
#include "platform/IniFile.h"
#include "platform/WindowHandles.h"

namespace zentrel::test {
namespace {

class PlateParsFrameTest : public TWindowsDbTest {
protected:
    void SetUp() override {
        TWindowsDbTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before the dialogs and the Insert rely on the database.
        if (HasFatalFailure()) return;
        CreateSelectColonyDlg();
        CreateOrganismDlg();
        Ini = TIniFile::InMemory(Dir.filePath("hotel.ini"));
        // The one catalog number that the lists can offer; the ini case selects it and also asks
        // for one that is absent.
        Insert("catalognumber", "name", "'C7'");
    }
    void TearDown() override {
        FreeOrganismDlg();
        FreeSelectColonyDlg();
        TWindowsDbTest::TearDown();
    }
    QTemporaryDir Dir;
    std::unique_ptr<TIniFile> Ini;
};

TEST_F(PlateParsFrameTest, FormToPlateResults) {
    struct Case {
        const char* device;
        const char* user;
        int result;
        int stored;
    };
    // A device that is no number gives 2 and stores 0. A blank user gives 3 and takes precedence,
    // as {"x", ""} shows, yet a good device number is still stored. Lab and Colonyid reach the
    // plate whatever the result.
    const Case cases[] = {{"12", "ann", 0, 12}, {"1a", "ann", 2, 0}, {"", "ann", 2, 0}, {"12", " ", 3, 12},
                          {"x", "", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        TPlateParFrame frame;
        frame.SetDeviceID(c.device);
        frame.SetUserName(c.user);
        frame.SetLab("  north ");
        frame.colonyid = 5;
        TPlate plate;
        EXPECT_EQ(frame.FormToPlate(plate), c.result);
        EXPECT_EQ(plate.DeviceID, c.stored);
        EXPECT_EQ(plate.Lab, "north");
        EXPECT_EQ(plate.Colonyid, 5);
    }
}

TEST_F(PlateParsFrameTest, IniRoundTripAndDefaults) {
    TPlateParFrame frame;
    frame.show();  // fills the lists from MainDB
    frame.SetDeviceID("3");
    frame.SetUserName("ann");
    frame.SetMedia("agar");
    frame.SetSource("tap");
    // Selection ignores case: "c7" picks the listed "C7", and it is the listed spelling that is
    // written to the ini section.
    frame.SetCatalogNumber("c7");
    frame.SetLab("north");
    frame.SaveToINI(*Ini, "2");
    EXPECT_EQ(Ini->ReadSection("2"), QStringList({"DeviceID", "UserName", "Media", "Source", "CatalogNumber", "Lab"}));
    EXPECT_EQ(Ini->ReadString("2", "CatalogNumber", ""), "C7");

    TPlateParFrame other;
    other.show();
    other.LoadFromINI(*Ini, "2");
    EXPECT_EQ(other.CatalogNumber(), "C7");
    EXPECT_EQ(other.UserName(), "ann");

    // Section "5" holds nothing but a catalog number that is not in the list. The user name falls
    // back to its default, and the box ends with no selection instead of keeping the unknown text
    // as an entry.
    Ini->WriteString("5", "CatalogNumber", "unknown");
    TPlateParFrame empty;
    empty.show();
    empty.LoadFromINI(*Ini, "5");
    EXPECT_EQ(empty.UserName(), "Cytomat");
    EXPECT_EQ(empty.CatalogNumberBox->currentIndex(), -1);
}

TEST_F(PlateParsFrameTest, CopyFromTrims) {
    TPlateParFrame source, target;
    // Written straight into the box, past SetLab, so that the blanks and the tab are still there
    // when CopyFrom reads the source.
    source.LabBox->setEditText("  lab 1 \t");
    source.SetUserName("ann");
    target.CopyFrom(source);
    EXPECT_EQ(target.Lab(), "lab 1");
    EXPECT_EQ(target.UserName(), "ann");
}

TEST_F(PlateParsFrameTest, PlateToFormTakesSavedEmptyValues) {
    TPlateParFrame frame;
    frame.SetUserName("ann");
    frame.SetDeviceID("4");
    TPlate plate;
    // An unsaved plate's empty user and zero device count as not filled in, so the form keeps what
    // was typed. Once the plate is saved the same values are real data and overwrite the form, the
    // device as "0".
    plate.Saved = false;
    plate.DeviceID = 0;
    frame.PlateToForm(plate);
    EXPECT_EQ(frame.UserName(), "ann");
    EXPECT_EQ(frame.DeviceID(), "4");
    plate.Saved = true;
    frame.PlateToForm(plate);
    EXPECT_EQ(frame.UserName(), "");
    EXPECT_EQ(frame.DeviceID(), "0");
}

TEST_F(PlateParsFrameTest, OrganismWithOnlyAGenus) {
    OrganismDlg().Shown = [](TOrganismDlg& d) {
        d.CatalogNumber->setEditText("K1");
        for (QComboBox* box : d.combos) box->setEditText("");
        d.combos[0]->setEditText("Bacillus");
        d.accept();
    };
    TPlateParFrame frame;
    frame.NewButtonClick();
    EXPECT_EQ(frame.CatalogNumber(), "K1");
    const QByteArray genus = Cell("SELECT id FROM genus WHERE name='Bacillus'");
    EXPECT_EQ(OrganismDlg().Ids[0], genus);
    // Levels left empty get the id "1", and the genus is still linked to that entry of the next
    // level by a taxonomy row of rank 1.
    for (int i = 1; i < TOrganismDlg::LevelCount; ++i) EXPECT_EQ(OrganismDlg().Ids[i], "1");
    EXPECT_EQ(Cell("SELECT count(*) FROM taxonomy WHERE `rank`=1 AND master=" + genus + " AND slave=1"), "1");
}

TEST_F(PlateParsFrameTest, OrganismLevelsFollowTheLevelAbove) {
    const int genus = Insert("genus", "name", "'Escherichia'");
    const int species = Insert("species", "name", "'coli'");
    Insert("species", "name", "'other'");
    // This row puts "coli" below the genus. "other" has no such row, so it must disappear from the
    // species list once the genus is typed, in whatever case.
    Insert("taxonomy", "`rank`,master,slave", "1," + QByteArray::number(genus) + "," + QByteArray::number(species));
    TOrganismDlg& d = OrganismDlg();
    d.UpdateCombo(0);
    d.combos[0]->setEditText("escherichia");
    ASSERT_GE(d.combos[1]->findText("coli"), 0);
    EXPECT_LT(d.combos[1]->findText("other"), 0);
    // Typing into a combo must not refill its own list.
    const int before = d.combos[6]->count();
    d.combos[6]->setEditText("anything");
    EXPECT_EQ(d.combos[6]->count(), before);
}

TEST_F(PlateParsFrameTest, EditWithoutSelectionDoesNothing) {
    bool shown = false;
    OrganismDlg().Shown = [&](TOrganismDlg& d) {
        shown = true;
        d.reject();
    };
    TPlateParFrame frame;
    frame.EditButtonClick();
    EXPECT_FALSE(shown);
}

TEST_F(PlateParsFrameTest, ParametersWindow) {
    TPlateParameters window;
    EXPECT_FALSE(window.ChangeAll->isVisible());
    window.show();
    EXPECT_TRUE(window.isVisible());
    QImage picture;
    EXPECT_TRUE(CaptureWindow(window.Handle(), picture));
    EXPECT_FALSE(picture.isNull());
    SendMessage(window.Handle(), WM_USER);
    window.CloseBtn->click();
    EXPECT_FALSE(window.isVisible());

    QImage untouched(2, 2, QImage::Format_RGB32);
    untouched.fill(Qt::red);
    // A handle without a window has to give false and leave the caller's picture as it was, hence
    // the red fill to compare with.
    EXPECT_FALSE(CaptureWindow(987654, untouched));
    EXPECT_EQ(untouched.pixelColor(0, 0), QColor(Qt::red));
}

}  // namespace
}  // namespace zentrel::test
