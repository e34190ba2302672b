/*
 * Drives the acquisition window's controls for stage, heater, lights, cameras and jukebox on test
 * devices, and checks the widgets together with the instrument state behind them. Clicks and
 * window messages go into the window, which acts on its TDevice and the stage returned by Gear().
 * Many moves end only later, so a test waits with WaitEndMove() or runs the event loop before it
 * reads a position. The fixture ties the plate hotel to the tests' clock and answers dialogs from
 * a queue while recording what was asked and shown. The simulated controllers keep the bytes they
 * receive, which lets tests check the commands that were sent.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "AcqFormSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "analysis/plates/Plate.h"
#include "analysis/plates/Sample.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/drivers/VideoDevice.h"
#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"
#include "devices/jukebox/JingleBells.h"
#include "devices/stages/Pelsora.h"
#include "imaging/spots/CommonClasses.h"
#include "StepperPeer.h"
#include "../../devices/TestDevice.h"
#include "devices/stages/StageBaton.h"

namespace zentrel::test {
namespace {

using namespace std::chrono_literals;

// TDateTime counts in days, so one second is 1/86400, and Start + 10 * Second lies ten seconds
// after the start.
constexpr double Second = 1.0 / 86400;

class AcqStageControlsTest : public TAcqFormTest {
protected:
    // The window is unbound before the hotel is destroyed; otherwise it would keep a pointer to a
    // freed object while the base class closes it.
    void TearDown() override {
        if (Window) Window->BindCytomat(nullptr);
        Hotel.reset();
        SetDialogHook(FHook);
        TAcqFormTest::TearDown();
    }
    // The plate hotel's window on the window's clock, bound to the window.
    TCytomat& OpenHotel(TAcqForm& w) {
        // The time is passed as a callback, so a later change of Clock moves the hotel's time as
        // well.
        Hotel = std::make_unique<TCytomat>(
            TCytomatOptions{Dir.filePath("Cytomat.ini"), [this] { return HotelTime(); }, false, Owner.Handle()});
        w.BindCytomat(Hotel.get());
        return *Hotel;
    }
    // Turns the days passed since Start into milliseconds on a fixed date. Rounding removes the
    // small error of day fractions: 14.9 s after the start gives 14900 ms and thus 12:00:14.900.
    QDateTime HotelTime() const {
        return QDateTime(QDate(2025, 12, 11), QTime(12, 0)).addMSecs(std::llround((Clock - Start) / Second * 1000));
    }
    // Input boxes answered from Inputs, message boxes recorded; the asked
    // captions are kept.
    void ScriptInputs() {
        FHook = SetDialogHook({});
        TDialogHook hook;
        // Answers are taken from the front of Inputs. With none left the box returns false and
        // leaves r.Value alone, like a cancelled box, so an unexpected question cannot hold up the
        // test.
        hook.InputQuery = [this](TInputRequest& r) {
            Asked << r.Caption + "|" + r.Prompt;
            if (Inputs.empty()) return false;
            r.Value = Inputs.front();
            Inputs.pop_front();
            return true;
        };
        // Returns at once with mrOk; the texts stay in Shown in the order in which they appeared.
        hook.MessageBox = [this](const TMessageBoxRequest& r) {
            Shown << r.Text;
            return mrOk;
        };
        SetDialogHook(hook);
    }
    void Pump() { QCoreApplication::processEvents(); }

    // Taken at construction, before a test moves Clock, so that Clock - Start is the time passed.
    const TDateTime Start = Clock;
    std::unique_ptr<TCytomat> Hotel;
    std::deque<QString> Inputs;
    QStringList Asked, Shown;

private:
    TDialogHook FHook = SetDialogHook({});
};

// One step of heating: at Seconds after the start a reading (none: the hotel
// only asked) and then the state the window leaves.
struct THeatStep {
    double Seconds;
    const char* Reading;
    bool Heating, Coil;
};

TEST_F(AcqStageControlsTest, HeatingFollowsTheHotelsSetPointOnItsDutyCycle) {
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    TCytomat& hotel = OpenHotel(w);
    hotel.SetPointEdit->setText("37.0");
    hotel.CycleEdit->setText("60");
    hotel.DutyEdit->setText("25");
    hotel.RemoteSetPointBox->setChecked(true);
    ASSERT_EQ(hotel.DutyPercent(), 25);
    // One day before the start. Remote heating must not count as an operator's action, so this
    // value has to survive each step that heats.
    const TDateTime operatorTime = d.LastEventTime = Start - 1;
    // A cycle of 60 s at 25 % gives 15 s with the coil on: on at 14.9, off at 15, on again at 60,
    // off at 75. Reaching the set point at 80 ends the heating; 36.9 does not restart it, but
    // 36.79 does. That restart begins a new cycle, since 100 s in the old one would be second 40,
    // with the coil off.
    const THeatStep steps[] = {
        {0, "36.7", true, true},     {10, "36.9", true, true},   {14.9, "36.9", true, true},
        {15, "36.85", true, false},  {59.9, "36.9", true, false}, {60, "36.9", true, true},
        {75, "36.95", true, false},  {80, "37.0", false, false},  {90, "36.9", false, false},
        {100, "36.79", true, true},  {131, nullptr, false, false},
    };
    for (const THeatStep& step : steps) {
        // The clock moves first, so that the reading belongs to this step's time.
        Clock = Start + step.Seconds * Second;
        // The last step sends no reading, so the window has only the one from second 100 to judge
        // by.
        if (step.Reading) hotel.PortReply(QString("it 37.0 %1").arg(step.Reading));
        hotel.OnTemperature();
        EXPECT_EQ(w.RemoteHeating, step.Heating) << step.Seconds;
        EXPECT_EQ(d.HeaterCoilIsOn, step.Coil) << step.Seconds;
        if (step.Heating) {
            // The fan has to run through the whole heating, including the part of the cycle in
            // which the coil is off, as at 15 s.
            EXPECT_TRUE(d.HeaterFanIsOn) << step.Seconds;
            EXPECT_EQ(d.LastEventTime.load(), operatorTime) << step.Seconds;
            EXPECT_TRUE(w.RemoteHeatingActive());
        }
    }
    EXPECT_FALSE(w.RemoteHeatingActive());  // the last reading is 31 s old
}

TEST_F(AcqStageControlsTest, SwitchesGoThroughTheInstrumentAndTheSaverTimerStopsWithTheLast) {
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    // Started by hand, so that the later checks are about stopping it.
    w.Timer->start();
    w.HeaterCoilBtn->click();
    EXPECT_TRUE(d.HeaterCoilIsOn);
    // Switching the coil on brings the fan with it, just as switching the fan off below takes the
    // coil away.
    EXPECT_TRUE(d.HeaterFanIsOn);
    w.LaserBtn->click();
    EXPECT_TRUE(d.LaserIsOn);
    w.LaserBtn->click();
    EXPECT_FALSE(d.LaserIsOn);
    EXPECT_TRUE(w.Timer->isActive());  // the coil is still on
    w.PlateLightBtn->click();
    EXPECT_TRUE(d.PlateLightIsOn);
    w.PlateLightBtn->click();
    w.HeaterFanBtn->click();  // the fan goes, and the coil with it
    EXPECT_FALSE(d.HeaterFanIsOn);
    EXPECT_FALSE(d.HeaterCoilIsOn);
    // The coil went off without a click on its own button, so the button has to be brought in line
    // with the instrument.
    EXPECT_FALSE(w.HeaterCoilBtn->isChecked());
    EXPECT_FALSE(w.Timer->isActive());
}

TEST_F(AcqStageControlsTest, StageMovedPostsTheFollowUpWithTheMovesError) {
    TAcqForm& w = Open();
    std::vector<std::pair<WPARAM, LPARAM>> ejects;
    // Records both parameters of the follow-up message, which is all this test looks at.
    w.BindMessage(WM_EJECTDONE, [&](WPARAM wp, LPARAM lp) {
        ejects.emplace_back(wp, lp);
        return LRESULT(0);
    });
    // The first parameter of WM_STAGEMOVED names the message to post next, and the second holds
    // the move's error. The error arrives as the follow-up's first parameter: (WM_EJECTDONE, 3)
    // leads to the recorded pair (3, 0).
    for (LPARAM error : {0, 3}) {
        ASSERT_TRUE(PostMessage(w.Handle(), WM_STAGEMOVED, WM_EJECTDONE, error));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !ejects.empty(); }));
        EXPECT_EQ(ejects, (std::vector<std::pair<WPARAM, LPARAM>>{{WPARAM(error), 0}})) << error;
        ejects.clear();
    }
    w.Closing = true;
    ASSERT_TRUE(PostMessage(w.Handle(), WM_STAGEMOVED, WM_EJECTDONE, 0));
    // The follow-up would itself be posted, so one pass might end before it arrives. Several
    // passes make its absence meaningful.
    for (int i = 0; i < 5; ++i) Pump();
    EXPECT_TRUE(ejects.empty());
    // Put back, so that the fixture finds the window in its normal state when it closes it.
    w.Closing = false;
}

TEST_F(AcqStageControlsTest, DuringAScanAMoveRedrawsThePlateOnlyForANewSample) {
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    ASSERT_TRUE(stage.MoveWait(10, 20));
    w.Plate().Image = QImage(100, 100, QImage::Format_Grayscale8);
    w.Plate().Image.fill(128);
    w.Instrument->GetColonies->Running = true;
    // The value -1 marks "not drawn": a redraw sets LaserX and LaserY to the stage's position,
    // here 10 and 20.
    w.LaserX = w.LaserY = -1;
    w.WMStageMoved(0, 0);
    EXPECT_EQ(w.LaserX, -1);  // not drawn: no new sample
    w.Plate().Add(std::make_unique<TSample>());
    w.WMStageMoved(0, 0);
    EXPECT_FLOAT_EQ(w.LaserX, 10);
    EXPECT_FLOAT_EQ(w.LaserY, 20);
    // The number of samples is the same as at the last drawing, so the next message must leave the
    // mark in place.
    w.LaserX = -1;
    w.WMStageMoved(0, 0);
    EXPECT_EQ(w.LaserX, -1);
    w.Instrument->GetColonies->Running = false;
    w.WMStageMoved(0, 0);  // no scan: drawn at every move
    EXPECT_FLOAT_EQ(w.LaserX, 10);
    EXPECT_EQ(w.ScrollX->value(), 4000);  // 10 mm in steps of 0.0025 mm
    EXPECT_EQ(w.ScrollY->value(), 8000);
}

TEST_F(AcqStageControlsTest, TheEjectsEndDropsTheGripOnlyAfterASuccessfulMove) {
    TAcqForm& w = Open(5);
    // The cast relies on model 5 having a TPelsora as its stage.
    auto& stage = static_cast<TPelsora&>(*w.Instrument->Gear());
    // The stage's waiting times are replaced by nothing, so the grip's actions cost the test no
    // time.
    stage.Pause = [](std::chrono::milliseconds) {};
    w.StartingCalibration = true;
    // The first parameter is the error of the move. With 3 the plates must stay gripped, but
    // StartingCalibration is cleared even so.
    w.WMEjectDone(3, 0);
    EXPECT_FALSE(stage.GripperIsOpen);
    EXPECT_FALSE(w.StartingCalibration);
    w.WMEjectDone(0, 0);
    EXPECT_TRUE(stage.GripperIsOpen);
    w.GripButton->click();
    EXPECT_FALSE(stage.GripperIsOpen);
    w.DropButton->click();
    EXPECT_TRUE(stage.GripperIsOpen);
}

TEST_F(AcqStageControlsTest, ClearRedZoneWaitsForThePlateImageAndIsIgnoredDuringAScan) {
    TAcqForm& w = Open(5);
    TGizmo& stage = *w.Instrument->Gear();
    ASSERT_TRUE(stage.MoveWait(100, 80));  // into side A's red zone (X > 84.5)
    // Three states are tried in turn: during a scan the request is dropped, during a plate image
    // it is only noted in GetlostFlag, and on an idle window the stage moves.
    w.Instrument->GetColonies->Running = true;
    w.WMClearRedZone(0, 0);
    EXPECT_FALSE(w.GetlostFlag);
    // A set event means that no move is under way, so the unchanged position below is not just a
    // move that has yet to start.
    EXPECT_TRUE(stage.EndMove_Event.IsSet());
    EXPECT_FLOAT_EQ(stage.Xpos(), 100);
    w.Instrument->GetColonies->Running = false;
    w.TakingPlateImage = true;
    w.WMClearRedZone(0, 0);
    EXPECT_TRUE(w.GetlostFlag);
    EXPECT_FLOAT_EQ(stage.Xpos(), 100);
    w.TakingPlateImage = false;
    // Cleared by hand, so that the last call starts from an idle window with no request pending.
    w.GetlostFlag = false;
    w.WMClearRedZone(0, 0);
    ASSERT_TRUE(stage.WaitEndMove());
    // The stage stops 10 mm outside the zone's border: 84.5 - 10 = 74.5.
    EXPECT_NEAR(stage.Xpos(), 74.5, 1e-3);
}

// Side A's window holds the baton and is idle; side B asks: the window has A
// leave the shared zone, and B's move starts after A's release.
TEST_F(AcqStageControlsTest, TheIdleHolderLeavesTheRedZoneForTheOtherSide) {
    TAcqForm& w = Open(5);
    TGizmo& a = *w.Instrument->Gear();
    // Side B is a bare stage with its own device and an ini file in memory; it has no window.
    auto b = std::make_unique<TPelsora>(nullptr);
    b->Pause = [](std::chrono::milliseconds) {};
    const auto sideBFile = TIniFile::InMemory("SideB.ini");
    TTestDevice sideB(5, b.get());
    sideB.ConfigFile = sideBFile.get();
    b->SetOwner(&sideB);
    TStageBaton baton;
    // Only A is registered with a window, and that window is the one asked to clear the zone when
    // B wants the baton.
    baton.RegisterWindow(&a, w.Handle());
    // Both stages get the same callbacks, so a single baton decides between them.
    for (TGizmo* side : {&a, static_cast<TGizmo*>(b.get())}) {
        side->OnGetBaton = [&](TGizmo* g) { return baton.GetBaton(g); };
        side->OnReleaseBaton = [&](TGizmo* g) { baton.ReleaseBaton(g); };
    }
    ASSERT_TRUE(a.MoveWait(100, 80));  // into A's red zone (X > 84.5)
    // Entering the zone has given A the baton, and it keeps it after the move ends. Without this
    // the test would not show a handover.
    ASSERT_EQ(baton.Holder(), &a);
    ASSERT_TRUE(b->Move(-100, 80, 0));  // into B's red zone: B waits for the baton
    // A's window can answer the request only while this thread handles events, so the loop runs
    // until B's move has ended.
    EXPECT_TRUE(ProcessEventsUntil([&] { return b->EndMove_Event.IsSet(); }));
    EXPECT_EQ(baton.Holder(), b.get());
    // A has gone to the 10 mm distance outside its zone, while B has arrived inside its own.
    EXPECT_NEAR(a.Xpos(), 74.5, 1e-3);
    EXPECT_NEAR(b->Xpos(), -100, 1e-3);
    // The callbacks refer to the local baton, but stage A lives on with the window, so they have
    // to be removed before this function returns.
    for (TGizmo* side : {&a, static_cast<TGizmo*>(b.get())}) {
        side->OnGetBaton = nullptr;
        side->OnReleaseBaton = nullptr;
    }
    // B goes while its owner and its ini file still exist.
    b.reset();
}

TEST_F(AcqStageControlsTest, LoadEjectsAndTheEjectsEndDropsTheGrip) {
    TAcqForm& w = Open(5);
    auto& stage = static_cast<TPelsora&>(*w.Instrument->Gear());
    stage.Pause = [](std::chrono::milliseconds) {};
    // The grip must start closed; only then does an open grip below prove that the eject ran to
    // its end.
    ASSERT_FALSE(stage.GripperIsOpen);
    w.LoadBtn->click();
    // Waits for the grip and not for the move, because the grip opens only when the message after
    // the move is handled.
    EXPECT_TRUE(ProcessEventsUntil([&] { return stage.GripperIsOpen.load(); }));
    EXPECT_NEAR(stage.Xpos(), stage.XLoading(), 1e-3);
    EXPECT_NEAR(stage.Ypos(), stage.YLoading(), 1e-3);
}

TEST_F(AcqStageControlsTest, TheLaserButtonsOfWindowAndFrontPanelAreBroughtIntoStep) {
    TAcqForm& w = Open();
    TDevice& d = *w.Instrument;
    QToolButton panelButton;
    // Qt ignores setChecked() on a button that is not checkable.
    panelButton.setCheckable(true);
    w.RemoteControls.Exists = true;
    w.RemoteControls.LaserBtn = &panelButton;
    // The front panel is active: this window takes the panel's state.
    w.RemoteControls.IsOn = true;
    panelButton.setChecked(true);
    // The handler is called directly, because click() would first toggle the window's own button
    // and hide where the state came from.
    w.LaserBtnClick();
    EXPECT_TRUE(w.LaserBtn->isChecked());
    EXPECT_TRUE(d.LaserIsOn);
    // Otherwise the panel takes this window's.
    w.RemoteControls.IsOn = false;
    // The click takes the window's button from on to off, and the panel's button has to follow.
    w.LaserBtn->click();
    EXPECT_FALSE(panelButton.isChecked());
    EXPECT_FALSE(d.LaserIsOn);
    // panelButton is a local, so the window must let go of it before this function ends.
    w.RemoteControls.Exists = false;
    w.RemoteControls.LaserBtn = nullptr;
}

TEST_F(AcqStageControlsTest, ParkAndResetGoHome) {
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    for (QPushButton* button : {w.ParkBtn, w.ResetStageBtn}) {
        // Each button starts away from home; otherwise the second would pass on the first one's
        // move.
        ASSERT_TRUE(stage.MoveWait(10, 20));
        button->click();
        ASSERT_TRUE(stage.WaitEndMove());
        EXPECT_FLOAT_EQ(stage.Xpos(), 0) << button->objectName().toStdString();
        EXPECT_FLOAT_EQ(stage.Ypos(), 0);
    }
}

// A rotary model outside raw mode: symmetric bars in virtual steps; in raw
// mode and on the stepper: from the minimum to the maximum in motor steps.
TEST_F(AcqStageControlsTest, ScrollLimitsPerModel) {
    struct TCase {
        uint8_t Model;
        bool Raw;
        int Large, Small;
    };
    const TCase cases[] = {{3, false, 10, 1}, {3, true, 9, 1}, {2, false, 400, 4}};
    for (const TCase& c : cases) {
        TAcqForm& w = Open(c.Model);
        TGizmo& stage = *w.Instrument->Gear();
        // setChecked() does not emit clicked(), so two real clicks follow. They run the handler
        // twice and end in the wanted state again.
        w.RawModeCheck->setChecked(c.Raw);
        w.RawModeCheck->click();
        w.RawModeCheck->click();
        Pump();
        EXPECT_EQ(w.RawModeCheck->isChecked(), c.Raw) << int(c.Model);
        EXPECT_EQ(stage.RawMode(), c.Raw);
        // The bars count in virtual steps on a rotary model outside raw mode and in motor steps
        // otherwise. The limits are the stage's range divided by that step, rounded to the nearest
        // whole number.
        const double xStep = IsRotaryModel(c.Model) && !c.Raw ? stage.VirtualStep : stage.XStep();
        const double yStep = IsRotaryModel(c.Model) && !c.Raw ? stage.VirtualStep : stage.YStep();
        const int xMax = std::lround(stage.XMax() / xStep), yMax = std::lround(stage.YMax() / yStep);
        // Guards the comparisons below, which would also hold for a stage without any range.
        EXPECT_GT(xMax, 0);
        EXPECT_EQ(w.ScrollX->maximum(), xMax) << int(c.Model) << c.Raw;
        EXPECT_EQ(w.ScrollY->maximum(), yMax) << int(c.Model) << c.Raw;
        if (IsRotaryModel(c.Model) && !c.Raw) {
            EXPECT_EQ(w.ScrollX->minimum(), -xMax);
            EXPECT_EQ(w.ScrollY->minimum(), -yMax);
        } else {
            EXPECT_EQ(w.ScrollX->minimum(), std::lround(stage.XMin() / xStep));
            EXPECT_EQ(w.ScrollY->minimum(), std::lround(stage.YMin() / yStep));
        }
        if (c.Model == 2) {
            EXPECT_EQ(w.ScrollX->pageStep(), c.Large);
            EXPECT_EQ(w.ScrollX->singleStep(), c.Small);
        } else if (!c.Raw) {
            EXPECT_EQ(w.ScrollX->pageStep(), c.Large);
            EXPECT_EQ(w.ScrollX->singleStep(), c.Small);
        }
        // Closed here, so that the next case opens a window for its own model.
        CloseWindow();
    }
}

TEST_F(AcqStageControlsTest, TheGoButtonMovesToTheBarsButNotDuringAScanOrPlateImage) {
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    // At 0.0025 mm per step, 4000 and 2000 stand for 10 and 5 mm. Setting the bars alone does not
    // move the stage, as the check for 0 below shows.
    w.ScrollX->setValue(4000);
    w.ScrollY->setValue(2000);
    w.Instrument->GetColonies->Running = true;
    // This call during a scan and the next one during a plate image must both be ignored.
    w.GobtnClick();
    w.Instrument->GetColonies->Running = false;
    w.TakingPlateImage = true;
    w.GobtnClick();
    w.TakingPlateImage = false;
    ASSERT_TRUE(stage.WaitEndMove());
    EXPECT_FLOAT_EQ(stage.Xpos(), 0);
    w.GobtnClick();
    ASSERT_TRUE(stage.WaitEndMove());
    EXPECT_FLOAT_EQ(stage.Xpos(), 10);
    EXPECT_FLOAT_EQ(stage.Ypos(), 5);
}

TEST_F(AcqStageControlsTest, SpeedsFromInputBoxes) {
    ScriptInputs();
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    Inputs = {"1500"};
    w.SpeedBtn->click();
    EXPECT_EQ(stage.Speed(), 1500);
    EXPECT_EQ(Asked, QStringList{"Speed|Enter pulse rate"});
    // Text that is no number is reported, and the speed set before stays at 1500.
    Inputs = {"abc"};
    w.SpeedBtn->click();
    EXPECT_EQ(stage.Speed(), 1500);
    EXPECT_EQ(Shown, QStringList{"Motor speed: 'abc' is not a valid integer value"});

    // While a move runs only the refusal: no speed line goes to the controller.
    Shown.clear();
    ASSERT_TRUE(stage.Move(100, 100, 0));
    // Marks the end of what the controller has received so far, so that mid() returns only the
    // bytes sent after it.
    const qsizetype before = MotorPeer->Received().size();
    Inputs = {"900"};
    w.SpeedBtn->click();
    EXPECT_EQ(Shown, QStringList{"Motor speed: the stage is moving"});
    EXPECT_FALSE(MotorPeer->Received().mid(before).contains("M900"));
    // The answer is still in the queue, which shows that the refusal came before the question.
    EXPECT_EQ(Inputs.size(), 1u);
    ASSERT_TRUE(stage.WaitEndMove());

    // Motor power: the prefix of the next speed line.
    Inputs = {"1200"};
    // The box is set to off first, so the click surely turns it on and stores "SA". The click
    // alone only stores the prefix; the speed line with it goes out at the next speed entry.
    w.VXMSpeedPrefix->setChecked(false);
    w.VXMSpeedPrefix->click();
    EXPECT_EQ(TIniFile(IniName()).ReadString("VXM", "SpeedPrefix", ""), "SA");
    qsizetype from = MotorPeer->Received().size();
    w.SpeedBtn->click();
    EXPECT_TRUE(MotorPeer->Received().mid(from).contains("SA1M1200")) << MotorPeer->Received().mid(from).toStdString();
    w.VXMSpeedPrefix->click();
    EXPECT_EQ(TIniFile(IniName()).ReadString("VXM", "SpeedPrefix", ""), "S");
    Inputs = {"1300"};
    from = MotorPeer->Received().size();
    w.SpeedBtn->click();
    EXPECT_TRUE(MotorPeer->Received().mid(from).contains("S1M1300"));
    // "S1M1300" is not contained in "SA1M1300", so the check above already tells the two prefixes
    // apart; this one excludes a second line with the old prefix.
    EXPECT_FALSE(MotorPeer->Received().mid(from).contains("SA1M1300"));
}

TEST_F(AcqStageControlsTest, TheRotaryModelAsksForRotorAndSlideSpeeds) {
    ScriptInputs();
    TAcqForm& w = Open(3);
    TGizmo& stage = *w.Instrument->Gear();
    // The rotor's answer is good and the slide's is not. The rotor speed is applied before the
    // slide's text is checked, so 300 stays although an error is shown.
    Inputs = {"300", "abc"};
    w.SpeedBtn->click();
    EXPECT_EQ(Asked, (QStringList{"Rotor Speed|Enter pulse rate", "Slide Speed|Enter pulse rate"}));
    EXPECT_EQ(stage.XSpeed(), 300);  // set before the error, kept
    EXPECT_EQ(Shown, QStringList{"Motor speed: 'abc' is not a valid integer value"});
    Inputs = {"310", "420"};
    w.SpeedBtn->click();
    EXPECT_EQ(stage.XSpeed(), 310);
    EXPECT_EQ(stage.YSpeed(), 420);
}

TEST_F(AcqStageControlsTest, PortPickersAndTheProgramsConfiguration) {
    ScriptInputs();
    TAcqForm& w = Open();
    const struct {
        QComboBox* Picker;
        const char* Port;
        const char* Baud;
        int BaudIndex;
    } pickers[] = {{w.MotorPortPicker, "MotorPort", "MotorBaud", 10},
                   {w.RelayPortPicker, "RelayPort", "RelayBaud", 13},
                   {w.HeaterPortPicker, "HeaterPort", nullptr, 0}};
    // Baud is null for a picker that stores only a port; the section must then hold that single
    // key. For the others BaudIndex is the number expected under Baud.
    for (const auto& p : pickers) {
        // The section is emptied for each picker, so that keys written by the one before cannot
        // pass for its own.
        TIniFile(IniName()).EraseSection("Main");
        p.Picker->clear();
        p.Picker->addItems({"/dev/ttyS0", "/dev/ttyUSB1"});
        p.Picker->setCurrentIndex(-1);
        // Changing the index from code does not emit activated(), so the signal is sent by hand.
        // Index -1 means no choice and must write nothing.
        emit p.Picker->activated(-1);
        EXPECT_FALSE(TIniFile(IniName()).ValueExists("Main", p.Port)) << p.Port;
        p.Picker->setCurrentIndex(1);
        emit p.Picker->activated(1);
        EXPECT_EQ(TIniFile(IniName()).ReadString("Main", p.Port, ""), "/dev/ttyUSB1");
        if (p.Baud) {
            EXPECT_EQ(TIniFile(IniName()).ReadInteger("Main", p.Baud, 0), p.BaudIndex);
        } else {
            EXPECT_EQ(TIniFile(IniName()).ReadSection("Main"), QStringList{p.Port});
        }
    }

    MainIniFile().WriteString("Gizmo", "PlateCameraID", "40123456");
    MainIniFile().WriteString("Gizmo", "LaserCameraID", "40123458");
    // The click exchanges the two entries, so a second click has to bring back the first
    // arrangement.
    w.SwapCameras->click();
    EXPECT_EQ(MainIniFile().ReadString("Gizmo", "PlateCameraID", ""), "40123458");
    EXPECT_EQ(MainIniFile().ReadString("Gizmo", "LaserCameraID", ""), "40123456");
    w.SwapCameras->click();
    EXPECT_EQ(MainIniFile().ReadString("Gizmo", "PlateCameraID", ""), "40123456");
    EXPECT_EQ(MainIniFile().ReadString("Gizmo", "LaserCameraID", ""), "40123458");
    EXPECT_EQ(Shown, (QStringList{"Restart the program.", "Restart the program."}));

    // Kept to show that the NoGizmo switch writes to the main file only and leaves the
    // instrument's file the same byte for byte.
    const QByteArray instrumentFile = ReadFile(IniName());
    w.NoGizmo->click();
    EXPECT_TRUE(MainIniFile().ReadBool("Main", "NoGizmoMode", false));
    EXPECT_TRUE(NoGizmoMode);
    EXPECT_EQ(ReadFile(IniName()), instrumentFile);
    w.NoGizmo->click();
    // The fallback true is the opposite of the expected value, so the key has to be present for
    // this to pass.
    EXPECT_FALSE(MainIniFile().ReadBool("Main", "NoGizmoMode", true));
    EXPECT_FALSE(NoGizmoMode);

    // Set to off first, so that the click turns it on whatever the box showed before.
    w.ExternalLaser->setChecked(false);
    w.ExternalLaser->click();
    EXPECT_TRUE(TIniFile(IniName()).ReadBool("Main", "ExternalLaser", false));
}

TEST_F(AcqStageControlsTest, TheEclipseMovesOnlyWithAnExternalLaser) {
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    w.Instrument->LaserEclipseX = 12;
    w.Instrument->LaserEclipseY = 34;
    w.ExternalLaser->setChecked(false);
    w.EclipseBtn->click();
    // The laser is not external, so the click leaves the stage at its start.
    EXPECT_FLOAT_EQ(stage.Xpos(), 0);
    w.ExternalLaser->setChecked(true);
    w.EclipseBtn->click();
    // Checked right after the click without waiting: the move has ended by the time the handler
    // returns.
    EXPECT_TRUE(stage.EndMove_Event.IsSet());
    EXPECT_FLOAT_EQ(stage.Xpos(), 12);
    EXPECT_FLOAT_EQ(stage.Ypos(), 34);
}

TEST_F(AcqStageControlsTest, JukeboxPlaysStopsAndKeepsQuietOnTheTwoSidedModelAndDuringScans) {
    ScriptInputs();
    {
        TAcqForm& w = Open(5);
        w.SongButton->click();
        EXPECT_EQ(Shown, QStringList{"Chantera pas"});
        EXPECT_EQ(JukeboxThread(), nullptr);
        CloseWindow();
    }
    TAcqForm& w = Open();
    w.Song->setCurrentIndex(4);
    emit w.Song->activated(4);
    EXPECT_EQ(JukeboxTune, 4);
    // During a scan the click must not start a tune.
    w.Instrument->GetColonies->Running = true;
    w.SongButton->click();
    EXPECT_EQ(JukeboxThread(), nullptr);
    w.Instrument->GetColonies->Running = false;
    w.SongButton->click();
    TJingleBells* first = JukeboxThread();
    ASSERT_NE(first, nullptr);
    // A click while a tune plays only asks its thread to end; the next click starts a new one.
    w.SongButton->click();
    EXPECT_TRUE(first->Terminated());
    w.SongButton->click();
    TJingleBells* second = JukeboxThread();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->Terminated());
    CloseWindow();  // the tune on the window's instrument ends with it
    EXPECT_EQ(JukeboxThread(), nullptr);
}

TEST_F(AcqStageControlsTest, WhiteBalanceTracksAreThePlateCamerasGains) {
    WithCameras = true;
    TAcqForm& w = Open();
    // A reference to the camera's own values, so changes made through the sliders show up here
    // directly.
    TWhiteShading& gains = w.Instrument->PlateCamera->Cam()->WhiteShading;
    gains = {1.25f, 1.0f, 0.8f};
    w.LoadWhiteBalance();
    // The sliders count in hundredths, so a gain of 1.25 stands at 125 and 0.8 at 80.
    EXPECT_EQ(w.RedTrack->value(), 125);
    EXPECT_EQ(w.GreenTrack->value(), 100);
    EXPECT_EQ(w.BlueTrack->value(), 80);
    EXPECT_EQ(w.Redn->text(), "1.25");
    EXPECT_EQ(w.Bluen->text(), "0.80");
    // Filling the sliders must not alter the gains they were filled from.
    EXPECT_FLOAT_EQ(gains.fRedGain, 1.25f);
    w.GreenTrack->setValue(110);
    EXPECT_FLOAT_EQ(gains.fGreenGain, 1.1f);
    EXPECT_EQ(w.Greenn->text(), "1.10");
}

// With ZENTREL_SCREENSHOTS set, the pages that hold the stage and device
// controls are grabbed into that folder.
TEST_F(AcqStageControlsTest, ScreenshotsOfTheDevicePages) {
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    // Without the variable the test passes without opening a window.
    if (folder.isEmpty()) return;
    TAcqForm& w = Open();
    w.resize(1500, 950);
    w.show();
    const std::pair<const char*, const char*> pages[] = {{"Control", nullptr},
                                                         {"Find Colonies", nullptr},
                                                         {"Service", "Color Camera"},
                                                         {"Service", "Test Drive"},
                                                         {"Service", "Staff Only"},
                                                         {"Service", "Big Velmar"},
                                                         {"Jukebox", nullptr}};
    for (const auto& [page, servicePage] : pages) {
        // Page() gives the content of a scroll area; its parent is the viewport, and the
        // viewport's parent is the scroll area that the tab widget holds as its page.
        w.PageControl1->setCurrentWidget(w.Page(page)->parentWidget()->parentWidget());
        if (servicePage) w.ServicePages->setCurrentWidget(w.Page(servicePage)->parentWidget()->parentWidget());
        QApplication::processEvents();
        // An inner page gives the file its name, since the "Service" pages would otherwise
        // overwrite each other: "Color Camera" becomes instrument-devices-color-camera.png.
        const QString name = QString("instrument-devices-%1.png")
                                 .arg(QString(servicePage ? servicePage : page).toLower().replace(' ', '-'));
        EXPECT_TRUE(w.RightPanel->grab().save(QDir(folder).filePath(name)));
    }
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath("instrument-devices-window.png")));
}

// With ZENTREL_SCREENSHOTS set: moving to the bars, parking, loading, the
// plate light and the laser from the window, on the simulated stepper stage;
// the window after them and the commands the simulated controllers carried
// out are written into that folder.
TEST_F(AcqStageControlsTest, ScreenshotOfStageActionsWithTheControllersCommands) {
    const QString folder = qEnvironmentVariable("ZENTREL_SCREENSHOTS");
    if (folder.isEmpty()) return;
    TAcqForm& w = Open();
    TGizmo& stage = *w.Instrument->Gear();
    w.resize(1500, 950);
    w.show();
    QStringList actions;
    // Runs one action and notes what it sent. The lengths of both logs are taken beforehand, and
    // the stage's move is awaited, so each entry holds the commands of its own action only.
    auto act = [&](const QString& name, const std::function<void()>& action) {
        const qsizetype motor = MotorPeer->Received().size(), relay = RelayPeer->Received().size();
        action();
        EXPECT_TRUE(stage.WaitEndMove()) << name.toStdString();
        QApplication::processEvents();
        actions << "# " + name;
        const QByteArray motorLines = MotorPeer->Received().mid(motor), relayBytes = RelayPeer->Received().mid(relay);
        // Motor commands are text and are kept as such; the relay's bytes are written in
        // hexadecimal.
        if (!motorLines.isEmpty()) actions << "motor: " + QString::fromLatin1(motorLines).trimmed();
        if (!relayBytes.isEmpty()) actions << "relay: " + QString::fromLatin1(relayBytes.toHex(' '));
    };
    act("position bars to (40, 30) mm", [&] {
        // With steps of 0.0025 mm, 16000 is 40 mm and 12000 is 30 mm.
        w.ScrollX->setValue(16000);
        w.ScrollY->setValue(12000);
        w.GobtnClick();
    });
    act("Park", [&] { w.ParkBtn->click(); });
    act("Load / Eject", [&] { w.LoadBtn->click(); });
    act("Plate light on", [&] { w.PlateLightBtn->click(); });
    act("Laser on", [&] { w.LaserBtn->click(); });
    EXPECT_TRUE(w.Instrument->PlateLightIsOn);
    EXPECT_TRUE(w.Instrument->LaserIsOn);
    w.PageControl1->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(folder).filePath("instrument-devices-actions.png")));
    QFile log(QDir(folder).filePath("instrument-devices-actions.txt"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
    log.write((actions.join('\n') + '\n').toUtf8());
}

}  // namespace
}  // namespace zentrel::test
