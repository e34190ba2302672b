/*
 * Checks how the instrument window opens, closes, asks and reports. A test writes the settings,
 * InstrumentID or server selection it depends on before Open(), since it checks what the window
 * made of them while opening. Tests that open windows in a loop end each round with CloseWindow(),
 * so the next Open() starts afresh. Questions and error boxes are answered by a TScriptedDialogs
 * object, which also keeps the texts shown for comparison.
 */
#include <QApplication>
#include <QComboBox>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "analysis/plates/Plate.h"
#include "core/text/FileHelpers.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "database/windows/UOrganism.h"
#include "database/windows/USavePlateDlg.h"
#include "database/windows/USelectColony.h"
#include "devices/instrument/Device.h"

namespace zentrel::test {
namespace {

using AcqWindowTest = TAcqFormTest;

// The virtual geometry spans the screens of the whole desktop, so a place outside it is on no
// monitor.
QRect Desktop() { return QGuiApplication::primaryScreen()->virtualGeometry(); }

TEST_F(AcqWindowTest, WithoutStoredGeometryTheWindowKeepsItsDesignSize) {
    TAcqForm& w = Open();
    const QSize design = w.size();
    w.show();
    EXPECT_EQ(w.size(), design);
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
}

TEST_F(AcqWindowTest, AWindowStoredOffTheDesktopOpensAtItsTopLeft) {
    const QRect desktop = Desktop();
    // Each pair misses the desktop on one side: right, left, below, above. The other coordinate
    // stays at 10, yet the window must go to the top left in both directions, so one bad
    // coordinate discards the pair.
    const std::pair<int, int> places[] = {{desktop.right() + 5000, 10}, {-5000, 10}, {10, desktop.bottom() + 5000},
                                          {10, -5000}};
    for (const auto& [left, top] : places) {
        TIniFile(IniName()).WriteInteger("MainForm", "Left", left);
        TIniFile(IniName()).WriteInteger("MainForm", "Top", top);
        TAcqForm& w = Open();
        w.show();
        EXPECT_EQ(w.pos(), desktop.topLeft()) << left << "," << top;
        CloseWindow();
    }
}

TEST_F(AcqWindowTest, AStoredPlaceOnTheDesktopIsKept) {
    TIniFile(IniName()).WriteInteger("MainForm", "Left", 40);
    TIniFile(IniName()).WriteInteger("MainForm", "Top", 30);
    TIniFile(IniName()).WriteInteger("MainForm", "Width", 1300);
    TIniFile(IniName()).WriteInteger("MainForm", "Height", 850);
    TAcqForm& w = Open();
    w.show();
    EXPECT_EQ(w.pos(), QPoint(40, 30));
    EXPECT_EQ(w.size(), QSize(1300, 850));
}

TEST_F(AcqWindowTest, StateTwoOpensMaximisedAndFullScreenReturnsToIt) {
    TIniFile(IniName()).WriteInteger("MainForm", "WindowState", 2);
    // The width of 500 is a decoy: a maximised window must not come up with it.
    TIniFile(IniName()).WriteInteger("MainForm", "Width", 500);
    TAcqForm& w = Open();
    w.show();
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_NE(w.width(), 500);
    // The first click makes the window frameless over the whole screen. The second must lead back
    // to maximised, the state before it, and not to a normal window.
    w.FullScreenBtnClick();
    EXPECT_TRUE(w.FullScreen);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // It covers the screen (beyond it where the screen is smaller than the window can be).
    EXPECT_EQ(w.geometry().topLeft(), w.screen()->geometry().topLeft());
    EXPECT_TRUE(w.geometry().contains(w.screen()->geometry()));
    w.FullScreenBtnClick();
    EXPECT_FALSE(w.FullScreen);
    EXPECT_FALSE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    CloseWindow();
    // The state is still 2 after the full-screen trip and the close. The default of -1 would show
    // a key that had vanished.
    EXPECT_EQ(TIniFile(IniName()).ReadInteger("MainForm", "WindowState", -1), 2);
}

// Freeing the instrument answers posted events; a view resized meanwhile
// (a layout request among them) draws nothing instead of reading the
// instrument that is going.
TEST_F(AcqWindowTest, AViewResizedWhileTheInstrumentIsFreedDrawsNothing) {
    TAcqForm& w = Open();
    w.show();
    // Moving the pointer out leaves w.Instrument null while the device still lives, as during
    // unique_ptr::reset, which clears the pointer before it runs the destructor.
    std::unique_ptr<TDevice> instrument = std::move(w.Instrument);
    QResizeEvent resize(w.PlateImagePanel->size() + QSize(10, 10), w.PlateImagePanel->size());
    // sendEvent runs the handler before it returns, so it meets the null instrument. There is no
    // EXPECT: the test passes when the handler comes back without touching the device.
    QApplication::sendEvent(w.PlateImagePanel, &resize);
    w.Instrument = std::move(instrument);
}

TEST_F(AcqWindowTest, EachModelOffersOnlyItsCalibrationPage) {
    for (uint8_t model : {2, 3, 4}) {
        TAcqForm& w = Open(model);
        // Models 3 and 4 show MiniVelmarTab and model 2 shows BigVelmarTab. The other page is
        // hidden, not removed, so indexOf still finds it.
        const bool rotary = model == 3 || model == 4;
        EXPECT_EQ(w.ServicePages->isTabVisible(w.ServicePages->indexOf(w.MiniVelmarTab)), rotary) << int(model);
        EXPECT_EQ(w.ServicePages->isTabVisible(w.ServicePages->indexOf(w.BigVelmarTab)), !rotary) << int(model);
        EXPECT_TRUE(w.windowTitle().contains("Device Model: " + GizmoModelToStr(model))) << int(model);
        CloseWindow();
    }
}

TEST_F(AcqWindowTest, TheCaptionEndsInTheInstrumentsNumber) {
    // InstrumentID outlives the test and is put back at the end. The checks in the loop are
    // EXPECTs, which do not leave the test on failure, so the restore is still reached.
    const QString saved = InstrumentID;
    const std::pair<QString, QString> ids[] = {{"DRUV", "S/N 2"}, {"NOSUCH", "S/N -1"}};
    for (const auto& [id, end] : ids) {
        InstrumentID = id;
        TAcqForm& w = Open();
        EXPECT_TRUE(w.windowTitle().startsWith("Zentrel Beta x64 12.33 Device Model: ")) << w.windowTitle().toStdString();
        EXPECT_TRUE(w.windowTitle().endsWith(end)) << w.windowTitle().toStdString();
        CloseWindow();
    }
    InstrumentID = saved;
}

struct TSafetyCase {
    const char* Name;
    // The state before the check: the plate's Saved flag, whether it holds one sample, and the
    // window's robot and time-lapse modes.
    bool Saved, WithSample, Robot, Lapse;
    std::deque<TModalResult> Answers;
    // Asked tells whether the question must appear, Result what SafetyCheck must return; true lets
    // the caller go on.
    bool Asked, Result;
};

TEST_F(AcqWindowTest, SafetyCheckAsksOnlyForAnUnsavedPlateWithSamples) {
    // The first three rows ask. The other four each change one condition of those rows, so each
    // condition alone must silence the question. Yes still gives false, because the dialog is
    // closed with the plate unsaved, while No gives up the plate and returns true.
    const TSafetyCase cases[] = {
        {"cancel", false, true, false, false, {mrCancel}, true, false},
        {"yes", false, true, false, false, {mrYes}, true, false},
        {"no", false, true, false, false, {mrNo}, true, true},
        {"robot", false, true, true, false, {}, false, true},
        {"time-lapse", false, true, false, true, {}, false, true},
        {"saved", true, true, false, false, {}, false, true},
        {"empty", false, false, false, false, {}, false, true},
    };
    TAcqForm& w = Open();
    TPlate& plate = *w.Instrument->Plate;
    plate.PlateName = "P1";
    // Yes opens the plate-information dialog, closed here without saving.
    CreateSelectColonyDlg();
    CreateOrganismDlg();
    CreateSavePlateDlg();
    int saveDialogs = 0;
    SavePlateDlg().Shown = [&](TSavePlateDlg& d) {
        ++saveDialogs;
        d.CloseBtn->click();
    };
    for (const TSafetyCase& c : cases) {
        plate.Clear();
        if (c.WithSample) plate.Add(std::make_unique<TSample>());
        // Set after the sample is added, so the case's value stands whatever Clear and Add do to
        // the flag.
        plate.Saved = c.Saved;
        w.RobotMode = c.Robot;
        w.LapseInfo.TestMode = c.Lapse;
        TScriptedDialogs dialogs(c.Answers);
        EXPECT_EQ(w.SafetyCheck(), c.Result) << c.Name;
        EXPECT_EQ(dialogs.Texts(), c.Asked ? QStringList{"Plate \"P1\" is not saved. Would you like to save it?"}
                                           : QStringList())
            << c.Name;
    }
    // Of the seven cases only "yes" may open the dialog.
    EXPECT_EQ(saveDialogs, 1);
    // The Shown callback refers to the local saveDialogs, so the dialog is freed before that
    // variable goes.
    FreeSavePlateDlg();
    FreeOrganismDlg();
    FreeSelectColonyDlg();
}

TEST_F(AcqWindowTest, TheCloseButtonBeforeShutDownAsksTheOwner) {
    TAcqForm& w = Open();
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // ASSERT, because the next lines read Messages()[0], which needs at least one message.
    ASSERT_TRUE(Owner.PumpUntilMessages(1, WM_CLOSEREQUEST));
    EXPECT_EQ(Owner.Messages()[0].WParam, 0);
    EXPECT_EQ(Owner.Messages()[0].LParam, 0);
    // With SafetyChecked set the same close() is accepted; before, it was refused and became a
    // request to the owner.
    w.SafetyChecked = true;
    EXPECT_TRUE(w.close());
}

TEST_F(AcqWindowTest, AnotherInstanceGetsTheHandleOnlyWithTheRightIdentifier) {
    TAcqForm& w = Open();
    w.show();
    EXPECT_EQ(SendMessage(w.Handle(), UM_APPIDCHECK), ZentrelAppID);
    // The identifier from the first answer is the key to the second: one more than it gets 0
    // instead of the handle.
    EXPECT_EQ(SendMessage(w.Handle(), UM_GETAPPHANDLE, ZentrelAppID), w.Handle());
    EXPECT_EQ(SendMessage(w.Handle(), UM_GETAPPHANDLE, ZentrelAppID + 1), 0);
    w.showMinimized();
    SendMessage(w.Handle(), UM_RESTOREAPPLICATION);
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
}

TEST_F(AcqWindowTest, AnUnreachableDatabaseRaisesTheAlarmButton) {
    Servers().SetSelected("nobody@127.0.0.1:1/none");
    TAcqForm& w = Open();
    // The window is not shown here, so isVisible() would be false for every child. isVisibleTo
    // asks whether the button would appear together with the window.
    EXPECT_TRUE(w.DangerButton->isVisibleTo(&w));
    EXPECT_EQ(w.DangerButton->toolTip(), "Default Database Is NOT Set or Connection is lost");
    w.DangerButtonClick();
    EXPECT_FALSE(w.DangerButton->isVisibleTo(&w));
    EXPECT_TRUE(w.DangerButton->toolTip().isEmpty());
}

TEST_F(AcqWindowTest, PortPickersListTheLinesAndSelectTheStoredOnes) {
    TIniFile(IniName()).WriteString("Main", "HeaterPort", "/dev/ttyNOSUCH");
    TAcqForm& w = Open();
    const QStringList ports = ListComPorts();
    // With an empty list the count check below would hold as 0 == 0 and prove nothing.
    ASSERT_FALSE(ports.isEmpty());
    EXPECT_EQ(w.MotorPortPicker->count(), ports.size());
    EXPECT_EQ(w.MotorPortPicker->currentText(), MotorPath);
    EXPECT_EQ(w.RelayPortPicker->currentText(), RelayPath);
    // A stored port that is not in the list selects nothing, rather than falling back to the first
    // entry.
    EXPECT_EQ(w.HeaterPortPicker->currentIndex(), -1);
    EXPECT_EQ(w.BiomekPortPicker->currentIndex(), -1);
}

TEST_F(AcqWindowTest, AClickHandlersErrorIsShownOnceAndTheWindowGoesOn) {
    TAcqForm& w = Open();
    w.show();
    int clicks = 0;
    // The exception leaves a slot during event delivery. The counter shows that the click is not
    // delivered again after the message.
    QObject::connect(w.PurgeBtn, &QPushButton::clicked, &w, [&] {
        ++clicks;
        throw std::runtime_error("purge failed");
    });
    {
        TScriptedDialogs dialogs({mrOk});
        QTest::mouseClick(w.PurgeBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs.Texts(), QStringList{"purge failed"});
    }
    EXPECT_EQ(clicks, 1);
    // Two more clicks on another button, there and back, show that the window still works after
    // the error.
    w.HideBtnClick();
    EXPECT_EQ(w.HideBtn->text(), "<<");
    w.HideBtnClick();
    EXPECT_EQ(w.HideBtn->text(), ">>");
}

}  // namespace
}  // namespace zentrel::test
