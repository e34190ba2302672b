// The hotel window's bays: copying between them, the copy mode by keys, the
// footer, the tower check buttons, the parameter windows, "Cytomat.ini" and
// schedule files, and the lists from the application database.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QKeyEvent>
#include <QTest>
#include <QTimeEdit>

#include "CytomatTestSupport.h"
#include "database/storage/MainDB.h"
#include "database/windows/PlateParsFrame.h"
#include "database/windows/UOrganism.h"
#include "database/windows/USelectColony.h"
#include "platform/Dialogs.h"

namespace zentrel::test {
namespace {

// Keeps the box's own order and repeats, so a comparison with the result also checks the sorting
// and that no name is listed twice.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

class CytomatBaysTest : public CytomatTest {
protected:
    // Checks bays 2, 4, 6, 8 and 10 with the experiments "E2" ... "E10".
    void FiveChecked(TCytomat& w) {
        // The odd bays are left alone, so a copy has gaps to step over: the checked neighbours of
        // bay 6 are 4 and 8, not 5 and 7.
        for (int n = 2; n <= 10; n += 2) {
            w.Bay(n)->SetChecked(true);
            w.Bay(n)->Experiment->setEditText(QString("E%1").arg(n));
        }
    }
    QStringList Experiments(TCytomat& w) {
        // Reads the bays in the order FiveChecked fills them, so the lists compare place by place.
        QStringList list;
        for (int n = 2; n <= 10; n += 2) list << w.Bay(n)->Experiment->currentText();
        return list;
    }
};

// Up means towards the higher bay numbers, and a neighbour is the next checked bay. From bay 6 a
// move up puts E6 into bay 8 alone, while a shift up also passes E8 on to bay 10, where E10 is
// lost. Shift down mirrors this: bay 4 gets E6, bay 2 gets E4 and E2 is lost. With no checked bay
// further on in that direction, or from an unchecked bay, nothing changes.
TEST_F(CytomatBaysTest, CopyingAmongFiveCheckedBaysInTheFourModes) {
    const struct {
        TDuplicateMode mode;
        int bay;
        QStringList after;  // bays 2, 4, 6, 8, 10
    } cases[] = {
        {TDuplicateMode::dmMoveUp, 6, {"E2", "E4", "E6", "E6", "E10"}},
        {TDuplicateMode::dmMoveDown, 6, {"E2", "E6", "E6", "E8", "E10"}},
        {TDuplicateMode::dmShiftUp, 6, {"E2", "E4", "E6", "E6", "E8"}},
        {TDuplicateMode::dmShiftDown, 6, {"E4", "E6", "E6", "E8", "E10"}},
        {TDuplicateMode::dmMoveUp, 10, {"E2", "E4", "E6", "E8", "E10"}},
        {TDuplicateMode::dmShiftDown, 2, {"E2", "E4", "E6", "E8", "E10"}},
        {TDuplicateMode::dmMoveUp, 3, {"E2", "E4", "E6", "E8", "E10"}},  // unchecked
    };
    TCytomat& w = Open("");
    for (const auto& c : cases) {
        SCOPED_TRACE(DuplicateModeText(c.mode).toStdString() + " " + std::to_string(c.bay));
        // All cases share one window, so the texts overwritten by the case before have to be set
        // again.
        FiveChecked(w);
        w.SetDuplicateMode(c.mode);
        w.Bay(c.bay)->DuplicateBtn->click();
        EXPECT_EQ(Experiments(w), c.after);
    }
}

// The source bay gets values that differ from the defaults, so a copied field can be told from an
// untouched one. The first copy is limited to the plate column, the second takes every column.
TEST_F(CytomatBaysTest, CopyTakesTheSelectedColumnsAndThePlateItsParameters) {
    TCytomat& w = Open("");
    TCytomatItem& src = *w.Bay(2);
    TCytomatItem& dst = *w.Bay(3);
    src.SetChecked(true);
    dst.SetChecked(true);
    src.Experiment->setEditText("Growth");
    src.Plate->setEditText("P-7");
    src.PlatePars->PlateParFrame->SetDeviceID("17");
    src.PlatingDate->setDate(QDate(2026, 2, 1));
    src.PlatingTime->setTime(QTime(8, 15));
    src.StartDate->setDate(QDate(2026, 2, 2));
    src.StartTimePicker->setTime(QTime(9, 45));
    src.DurationSpin->setValue(48);
    src.StepSpin->setValue(30);

    w.FooterClick(2);  // all selected: the plate column alone
    EXPECT_EQ(w.CheckedSections(), unsigned(bsPlate));
    // The mode the window starts in copies upwards, so bay 2 writes into bay 3, the next checked
    // one.
    src.DuplicateBtn->click();
    EXPECT_EQ(dst.Plate->currentText(), "P-7");
    // The parameters have no footer column of their own here; they travel with the plate.
    EXPECT_EQ(dst.PlatePars->PlateParFrame->DeviceID(), "17");
    // The experiment and the duration still show their defaults, because their columns were not
    // selected.
    EXPECT_EQ(dst.Experiment->currentText(), "Experiment");
    EXPECT_EQ(dst.DurationSpin->value(), 24);

    // Lime marks a selected column, and the neighbouring label must not have it.
    const QPalette lime = w.FooterLabels[2]->palette();
    EXPECT_EQ(lime.color(QPalette::Window), LampColor(TLampColour::Lime));
    EXPECT_NE(w.FooterLabels[3]->palette().color(QPalette::Window), LampColor(TLampColour::Lime));
    // A real click on the label has to reach the same toggle as the direct FooterClick call above.
    QTest::mouseClick(w.FooterLabels[2], Qt::LeftButton);  // the last one off: all again
    EXPECT_EQ(w.CheckedSections(), AllBaySections);
    src.DuplicateBtn->click();
    EXPECT_EQ(dst.Experiment->currentText(), "Growth");
    EXPECT_EQ(dst.PlatingDate->date(), QDate(2026, 2, 1));
    EXPECT_EQ(dst.PlatingTime->time(), QTime(8, 15));
    EXPECT_EQ(dst.StartDate->date(), QDate(2026, 2, 2));
    EXPECT_EQ(dst.StartTimePicker->time(), QTime(9, 45));
    EXPECT_EQ(dst.DurationSpin->value(), 48);
    EXPECT_EQ(dst.StepSpin->value(), 30);
}

// Shift chooses shifting over moving and Ctrl chooses down over up, so both keys give shift down
// and neither gives move up. The steps run in order on one window, each starting from the mode the
// step before left.
TEST_F(CytomatBaysTest, ModesByShiftAndCtrlWithCaptionsAndModeBox) {
    TCytomat& w = Open("");
    // The keys go to a control inside a bay and not to the window itself, so the window has to
    // notice key events meant for its children.
    QWidget* target = w.Bay(1)->Experiment;
    const struct {
        bool press;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TDuplicateMode mode;
        const char* caption;
    } steps[] = {
        {true, Qt::Key_Shift, Qt::ShiftModifier, TDuplicateMode::dmShiftUp, "^^"},
        {false, Qt::Key_Shift, Qt::NoModifier, TDuplicateMode::dmMoveUp, "^"},
        {true, Qt::Key_Control, Qt::ControlModifier, TDuplicateMode::dmMoveDown, "v"},
        {true, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier, TDuplicateMode::dmShiftDown, "vv"},
        {false, Qt::Key_Shift, Qt::ControlModifier, TDuplicateMode::dmMoveDown, "v"},
        {false, Qt::Key_Control, Qt::NoModifier, TDuplicateMode::dmMoveUp, "^"},
    };
    for (const auto& s : steps) {
        // Sent as they come from the keyboard: QTest would release the
        // modifiers along with the key.
        QKeyEvent key(s.press ? QEvent::KeyPress : QEvent::KeyRelease, s.key, s.modifiers);
        QApplication::sendEvent(target, &key);
        EXPECT_EQ(w.DuplicateMode(), s.mode) << s.caption;
        // The key went to bay 1, but the mode belongs to the whole window, so the button of
        // another bay must show it too.
        EXPECT_EQ(w.Bay(7)->DuplicateBtn->text(), s.caption);
        EXPECT_EQ(w.FooterLabels[BayColumnCount - 1]->text(), DuplicateModeText(s.mode));
        // The index is the mode's enum value, so the entries of the box must stay in the order of
        // TDuplicateMode.
        EXPECT_EQ(w.ModeBox->currentIndex(), int(s.mode));
    }
    // Choosing in the box must have the same effect as the keys, up to the last bay of the other
    // tower.
    w.ModeBox->setCurrentIndex(int(TDuplicateMode::dmShiftUp));
    EXPECT_EQ(w.DuplicateMode(), TDuplicateMode::dmShiftUp);
    EXPECT_EQ(w.Bay(42)->DuplicateBtn->text(), "^^");
}

TEST_F(CytomatBaysTest, KeyOnAFocusedButtonTakesItsFocusAndIsSwallowed) {
    TCytomat& w = Open("");
    w.show();
    // A widget reports focus only while its window is the active one, so without this the
    // assertion below could fail.
    QApplication::setActiveWindow(&w);
    w.CheckAllBtn->setFocus();
    ASSERT_TRUE(w.CheckAllBtn->hasFocus());
    int clicks = 0;
    QObject::connect(w.CheckAllBtn, &QPushButton::clicked, [&] { ++clicks; });
    // Space normally clicks a focused button. A count of zero shows that the key did nothing
    // beyond taking the focus away.
    QTest::keyClick(w.CheckAllBtn, Qt::Key_Space);
    EXPECT_FALSE(w.CheckAllBtn->hasFocus());
    EXPECT_EQ(clicks, 0);
    // The active window is a setting of the whole application, so it is given up before the next
    // test.
    QApplication::setActiveWindow(nullptr);
}

// Page 0 holds bays 1 to 21 and page 1 holds bays 22 to 42. Bay 1 is checked beforehand as a
// witness on the hidden page: it must survive both buttons while the second tower is shown.
TEST_F(CytomatBaysTest, CheckAllAndNoneTouchTheVisibleTowerOnly) {
    TCytomat& w = Open("");
    w.Bay(1)->SetChecked(true);
    w.Pages->setCurrentIndex(1);
    w.CheckAllBtn->click();
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(w.Bay(n)->Checked(), n == 1 || n >= 22) << n;
    w.CheckNoneBtn->click();
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(w.Bay(n)->Checked(), n == 1) << n;
    w.Pages->setCurrentIndex(0);
    w.CheckAllBtn->click();
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(w.Bay(n)->Checked(), n <= 21) << n;
    // The test's clock stands at 10:00 on 1 March, and the label puts the month before the day.
    EXPECT_EQ(w.NextRunLabel->text(), "03/01/2026 16:00");  // the default start, six hours on
}

class CytomatParsTest : public CytomatBaysTest {
protected:
    void SetUp() override {
        CytomatBaysTest::SetUp();
        CreateSelectColonyDlg();
        CreateOrganismDlg();
    }
    void TearDown() override {
        // The window has to go before the dialogs are freed. The base class would destroy it only
        // after that, and its own reset then finds an empty pointer and does nothing.
        window.reset();
        FreeOrganismDlg();
        FreeSelectColonyDlg();
        CytomatBaysTest::TearDown();
    }
    // Returns the numbers of all bays whose parameter window is visible, so comparing with a
    // single number also proves that the others are closed.
    std::vector<int> Shown(TCytomat& w) {
        std::vector<int> shown;
        for (TCytomatItem* bay : w.Plates)
            if (bay->PlatePars->isVisible()) shown.push_back(bay->Number);
        return shown;
    }
};

TEST_F(CytomatParsTest, DoubleClickShowsThatBaysParametersAlone) {
    TCytomat& w = Open("");
    w.show();
    // The plate box is editable, so a double click by the user lands in its inner line edit and
    // not in the box.
    QTest::mouseDClick(w.Bay(4)->Plate->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(Shown(w), std::vector<int>{4});
    const QPoint corner = w.Bay(4)->PlatePars->pos();
    // The parameter window must open right of the number box and below the row, so that it covers
    // neither. Its position is in screen coordinates, and the row's points are mapped to the same
    // ones.
    EXPECT_GE(corner.x(), w.Bay(4)->NumberBox->mapToGlobal(QPoint(w.Bay(4)->NumberBox->width(), 0)).x());
    EXPECT_GE(corner.y(), w.Bay(4)->mapToGlobal(QPoint(0, w.Bay(4)->height())).y());
    QTest::mouseDClick(w.Bay(5)->Plate->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(Shown(w), std::vector<int>{5});

    // The organism dialog and the parameter window itself may become active without closing the
    // parameters; any unrelated window, such as the plain widget below, closes them.
    w.WindowActivated(&OrganismDlg());
    w.WindowActivated(w.Bay(5)->PlatePars);
    EXPECT_EQ(Shown(w), std::vector<int>{5});
    QWidget other;
    w.WindowActivated(&other);
    EXPECT_TRUE(Shown(w).empty());

    // A real activation of another window.
    QTest::mouseDClick(w.Bay(6)->Plate->lineEdit(), Qt::LeftButton);
    // Without this check an empty list afterwards would prove nothing, since the window might
    // never have opened.
    ASSERT_EQ(Shown(w), std::vector<int>{6});
    other.show();
    other.activateWindow();
    // The activation comes through the event loop, possibly some time later, so the result is
    // waited for.
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shown(w).empty(); }));

    QTest::mouseDClick(w.Bay(5)->Plate->lineEdit(), Qt::LeftButton);
    // The parameter window is placed by the row's position on the screen, which a move of the
    // hotel window makes stale, so it has to close.
    w.move(w.pos() + QPoint(30, 20));
    QApplication::processEvents();
    EXPECT_TRUE(Shown(w).empty());
}

// A first window is filled and destroyed, and a second one built on the same file must show the
// same values.
TEST_F(CytomatBaysTest, SettingsFileRoundTrip) {
    {
        TCytomat& w = Open("");
        TCytomatItem& bay = *w.Bay(3);
        bay.SetChecked(true);
        bay.Experiment->setEditText("Growth");
        // The apostrophe checks that a quote in a name passes through the file unchanged.
        bay.Plate->setEditText("O'Brien");
        bay.PlatingDate->setDate(QDate(2026, 2, 1));
        bay.PlatingTime->setTime(QTime(8, 15, 10));
        bay.StartDate->setDate(QDate(2026, 2, 2));
        bay.StartTimePicker->setTime(QTime(9, 45));
        bay.DurationSpin->setValue(48);
        bay.StepSpin->setValue(30);
        bay.PlatePars->PlateParFrame->SetDeviceID("17");
        bay.PlatePars->PlateParFrame->SetLab("north");
        bay.SetLastRun(EncodeDateTime(2026, 2, 2, 10, 15, 0, 0));
        // The file is read while the window still lives: SetLastRun writes at once and does not
        // wait for the schedule to be saved.
        EXPECT_EQ(TIniFile(IniName()).ReadString("3", "LastRun", ""), "2026-02-02 10:15:00");
        w.SetCurrentPlate(3);
        w.NoTableSensorBox->click();
        w.DutyEdit->setText("70");
        // This ends the objects behind w and bay too, which is why both are confined to this
        // block.
        window.reset();  // saves the schedule
    }
    TCytomat& w = Open("");
    const TBaySchedule bay = w.Bay(3)->Schedule();
    EXPECT_TRUE(bay.Checked);
    EXPECT_EQ(bay.Experiment, "Growth");
    EXPECT_EQ(bay.Plate, "O'Brien");
    EXPECT_EQ(w.Bay(3)->PlatingTime->time(), QTime(8, 15, 10));
    // Times are counted in days, so the tolerance of 1e-9 is about 0.09 milliseconds.
    EXPECT_NEAR(bay.PlatingDateTime(), EncodeDateTime(2026, 2, 1, 8, 15, 10, 0), 1e-9);
    EXPECT_NEAR(bay.StartTime(), EncodeDateTime(2026, 2, 2, 9, 45, 0, 0), 1e-9);
    EXPECT_EQ(bay.Duration, 48);
    EXPECT_EQ(bay.Step, 30);
    EXPECT_NEAR(bay.LastRun, EncodeDateTime(2026, 2, 2, 10, 15, 0, 0), 1e-9);
    EXPECT_EQ(w.Bay(3)->PlatePars->PlateParFrame->DeviceID(), "17");
    EXPECT_EQ(w.Bay(3)->PlatePars->PlateParFrame->Lab(), "north");
    EXPECT_EQ(w.CurrentPlate(), 3);
    EXPECT_TRUE(w.NoTableSensorBox->isChecked());
    EXPECT_EQ(w.DutyEdit->text(), "70");
    // A bay that was never touched must not pick up its neighbour's values.
    EXPECT_FALSE(w.Bay(4)->Checked());
}

TEST_F(CytomatBaysTest, UnreadableDateIsLoggedAndLeavesItsControl) {
    // The texts must be in the file before Open, because the window reads them as it is made.
    TIniFile ini(IniName());
    ini.WriteString("8", "Checked", "1");
    ini.WriteString("8", "PlatingDate", "31.31.2026");
    TCytomat& w = Open("");
    // One unreadable text costs only its own field; the rest of the section is still taken.
    EXPECT_TRUE(w.Bay(8)->Checked());
    // The control keeps its default, the day of the test's clock.
    EXPECT_EQ(w.Bay(8)->PlatingDate->date(), QDate(2026, 3, 1));
    EXPECT_EQ(LogCount("Bay 8: cannot read PlatingDate \"31.31.2026\""), 1) << logged.join("\n").toStdString();
}

TEST_F(CytomatBaysTest, ScheduleFilesThroughTheDialogHook) {
    TCytomat& w = Open("");
    QList<TFileDialogKind> asked;
    // The hook holds this variable by reference, so each later assignment changes what the next
    // dialog returns.
    QString answer = dir.filePath("week");
    TDialogHook hook = DefaultDialogHook();
    hook.FileDialog = [&](const TFileDialogRequest& r) {
        asked << r.Kind;
        return answer;
    };
    const TDialogHook previous = SetDialogHook(hook);
    w.Bay(7)->SetChecked(true);
    w.Bay(7)->Experiment->setEditText("Saved");
    w.Bay(9)->Experiment->setEditText("Nine");
    w.SaveBtn->click();
    // Saving to a chosen file also brings Cytomat.ini up to date. The name "week" was given
    // without an extension, and ".ini" is added to it.
    EXPECT_TRUE(TIniFile(IniName()).ReadBool("7", "Checked", false));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("week.ini")));

    // A file without bay 7's section leaves bay 7 as it is.
    TIniFile(dir.filePath("week.ini")).EraseSection("7");
    TIniFile(dir.filePath("week.ini")).WriteString("9", "Experiment", "Loaded");
    w.Bay(7)->Experiment->setEditText("Kept");
    answer = dir.filePath("week.ini");
    w.LoadBtn->click();
    EXPECT_EQ(w.Bay(7)->Experiment->currentText(), "Kept");
    EXPECT_EQ(w.Bay(9)->Experiment->currentText(), "Loaded");
    // A loaded schedule is written to Cytomat.ini as well, so it is there at the next start.
    EXPECT_EQ(TIniFile(IniName()).ReadString("9", "Experiment", ""), "Loaded");

    answer.clear();  // cancelled
    w.Bay(9)->Experiment->setEditText("Changed");
    w.LoadBtn->click();
    EXPECT_EQ(w.Bay(9)->Experiment->currentText(), "Changed");
    // The cancelled load counts too: its dialog was shown, but its empty answer changed nothing.
    EXPECT_EQ(asked, (QList<TFileDialogKind>{TFileDialogKind::fdSave, TFileDialogKind::fdOpen,
                                             TFileDialogKind::fdOpen}));
    // The hook is global and refers to locals of this test, so it must be replaced before they go
    // out of scope.
    SetDialogHook(previous);
}

class CytomatListsTest : public CytomatBaysTest {
protected:
    void SetUp() override {
        CytomatBaysTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // inserts would run on a database that was not set up.
        if (HasFatalFailure()) return;
        growth = Insert("experiment", "name", "'Growth'");
        // SQL writes an apostrophe inside a text as two, so the stored name is O'Neil's run.
        irish = Insert("experiment", "name", "'O''Neil''s run'");
        // A1 is inserted twice for one experiment to show that the list names it once.
        for (const char* name : {"'O''Brien'", "'A1'", "'A1'"})
            Insert("plate", "name,experimentid", QByteArray(name) + "," + QByteArray::number(irish));
        // This plate belongs to the other experiment and must stay out of the list for O'Neil's
        // run.
        Insert("plate", "name,experimentid", "'G1'," + QByteArray::number(growth));
        Insert("lab", "name", "'north'");
    }
    int growth = 0;
    int irish = 0;
};

TEST_F(CytomatListsTest, TheChosenDatabaseFillsEveryBaysLists) {
    TCytomat& w = Open("");
    EXPECT_EQ(w.Bay(1)->Experiment->count(), 0);  // no database chosen yet
    Servers().SetSelected(DatabaseNick());
    EXPECT_EQ(w.DatabaseLabel->text(), DatabaseNick());
    w.show();
    QApplication::setActiveWindow(&w);
    // The lists are compared only once BarcodeDB has taken the chosen nick, which happens while
    // events are processed.
    ASSERT_TRUE(ProcessEventsUntil([&] { return w.BarcodeDB == DatabaseNick(); }));
    for (TCytomatItem* bay : w.Plates) {
        EXPECT_EQ(Items(*bay->Experiment), QStringList({"Growth", "NA", "O'Neil's run"})) << bay->Number;
        // Filling the list must not replace the text in the edit field.
        EXPECT_EQ(bay->Experiment->currentText(), "Experiment");
    }
    EXPECT_EQ(Items(*w.Bay(30)->PlatePars->PlateParFrame->LabBox), QStringList({"NA", "north"}));

    TCytomatItem& bay = *w.Bay(2);
    bay.Experiment->setEditText("O'Neil's run");
    bay.Plate->setFocus();
    bay.FillPlateList();
    // Sorted by name, with the double A1 once and without G1 of the other experiment.
    EXPECT_EQ(Items(*bay.Plate), QStringList({"A1", "O'Brien"}));
    EXPECT_EQ(bay.Plate->currentText(), "Plate");

    // A name that tries to widen the select is only a name: no plates.
    bay.Experiment->setEditText("x' OR '1'='1");
    bay.FillPlateList();
    EXPECT_EQ(Items(*bay.Plate), QStringList());
    // Brings back a known, non-empty list, so that the next part can show it being kept.
    bay.Experiment->setEditText("O'Neil's run");
    bay.FillPlateList();

    // Without a connection every list stays as it is.
    MainDB().D_isconnect();
    // With a working connection Growth would give G1, so the old plates staying in the list prove
    // that nothing was filled.
    bay.Experiment->setEditText("Growth");
    bay.FillPlateList();
    w.FillExperimentLists();
    w.FillParameterLists();
    EXPECT_EQ(Items(*bay.Plate), QStringList({"A1", "O'Brien"}));
    EXPECT_EQ(Items(*bay.Experiment), QStringList({"Growth", "NA", "O'Neil's run"}));
    QApplication::setActiveWindow(nullptr);
}

}  // namespace
}  // namespace zentrel::test
