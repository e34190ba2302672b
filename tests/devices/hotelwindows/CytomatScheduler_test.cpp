// The hotel window's scheduler: the bay to run, "Run Right NOW", the ticks
// that tell the owner a bay is due, the running state and a whole cycle of a
// bay with the hotel simulator.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CytomatTestSupport.h"
#include "database/windows/PlateParsFrame.h"
#include "database/constants/Constants1.h"
#include "platform/MessageNumbers.h"

namespace zentrel::test {
namespace {

// Gives a moment on the same day as the fixture's clock, so expected times and SetAt can be
// compared directly.
TDateTime At(int h, int m, int s = 0) { return ToDateTime(QDateTime(QDate(2026, 3, 1), QTime(h, m, s))); }

// Checks a bay and plans it on 1 March 2026 from start, every step minutes
// for 24 hours, without a last run.
void Plan(TCytomat& w, int number, QTime start, int step = 60) {
    // Starting from the row's own schedule keeps the fields not set here, such as the experiment
    // and the plate.
    TBaySchedule bay = w.Bay(number)->Schedule();
    bay.Checked = true;
    bay.StartDate = EncodeDate(2026, 3, 1);
    // A time of day is a fraction of a day: 10:00 is 36,000,000 of 86,400,000 milliseconds, about
    // 0.4167.
    bay.StartTimeOfDay = start.msecsSinceStartOfDay() / 86400000.0;
    bay.Step = step;
    bay.Duration = 24;
    bay.LastRun = 0;
    w.Bay(number)->SetSchedule(bay);
}

QColor Lamp(TCytomatItem& bay) { return bay.Shape1->palette().color(QPalette::Window); }

class CytomatSchedulerTest : public CytomatTest {
protected:
    // The window asks for the time through a function that reads this field, so the change counts
    // from its next question on. No timer is set off by it.
    void SetAt(int h, int m, int s = 0) { now = QDateTime(QDate(2026, 3, 1), QTime(h, m, s)); }
    // The count runs from the start of the test, as the sink is not emptied, so an unchanged
    // number means that no new message was posted. Events are processed first because posted
    // messages arrive through the event loop.
    int Goes() {
        QCoreApplication::processEvents();
        int count = 0;
        for (const TRecordedMessage& m : sink.Messages()) count += m.Msg == WM_CYTOMATGO ? 1 : 0;
        return count;
    }
    // Bay numbers start at 1, so 0 can stand for no bay to run.
    int Next(TCytomat& w) {
        TCytomatItem* pr = nullptr;
        return w.GetNextPlate(pr) ? pr->Number : 0;
    }
};

TEST_F(CytomatSchedulerTest, RowsAreNamedAndStackedWithTheFirstBayOfEachTowerAtTheBottom) {
    TCytomat& w = Open("");
    ASSERT_EQ(w.Plates.size(), 42u);
    for (int number : {1, 21, 22, 42}) {
        EXPECT_EQ(w.Bay(number)->objectName(), QString("Bay%1").arg(number));
        EXPECT_EQ(w.Bay(number)->NumberBox->text(), QString::number(number));
    }
    w.show();
    // On the screen y grows downwards, so the larger value is the lower row.
    EXPECT_GT(w.Bay(1)->y(), w.Bay(2)->y());
    // The rows of a hidden page may not have their places yet, so the page is shown before they
    // are compared.
    w.Pages->setCurrentIndex(1);
    EXPECT_GT(w.Bay(22)->y(), w.Bay(23)->y());
    EXPECT_GT(w.Bay(41)->y(), w.Bay(42)->y());
    // The towers part between bays 21 and 22, which shows in their different parents.
    EXPECT_EQ(w.Bay(1)->parentWidget(), w.Bay(21)->parentWidget());
    EXPECT_NE(w.Bay(21)->parentWidget(), w.Bay(22)->parentWidget());
    EXPECT_EQ(w.Bay(3)->PlatePars->PlateParFrame->UserName(), "Cytomat");
}

TEST_F(CytomatSchedulerTest, LampFollowsCheckAndState) {
    TCytomat& w = Open("");
    TCytomatItem& bay = *w.Bay(4);
    // The cases give the order of precedence: an unchecked bay is silver whatever its state,
    // running outranks ready, and a checked bay with neither is lime.
    const struct {
        bool checked;
        TPlateState state;
        TLampColour lamp;
    } cases[] = {{false, psRunning | psReady, TLampColour::Silver}, {true, psRunning | psReady, TLampColour::Red},
                 {true, psReady, TLampColour::Yellow}, {true, psNone, TLampColour::Lime}};
    for (const auto& c : cases) {
        bay.SetChecked(c.checked);
        bay.SetState(c.state);
        EXPECT_EQ(Lamp(bay), LampColor(c.lamp)) << c.checked << " " << c.state;
    }
    // A due bay turns yellow once its next run is computed.
    Plan(w, 4, QTime(9, 0));
    // NextRun changes the row as well as returning a time: asked at 10:00 about a start at 9:00,
    // it marks the bay as ready. The last case above left the state empty, so the yellow lamp
    // comes from this call.
    EXPECT_EQ(bay.NextRun(At(10, 0)), At(9, 0));
    EXPECT_EQ(Lamp(bay), LampColor(TLampColour::Yellow));
}

TEST_F(CytomatSchedulerTest, NextRunOfARow) {
    TCytomat& w = Open("");
    TCytomatItem& bay = *w.Bay(2);
    // Runs lie on a grid of the start plus whole steps, and the next one is the last run rounded
    // up to that grid: 11:20 gives 12:00, while 11:00 is on the grid and stays. The result is -1
    // when no run is left: with step 0 there is just the first one, and 10:01 on the next day lies
    // past the 24 hours.
    const struct {
        TDateTime lastRun;
        int step;
        TDateTime next;
    } cases[] = {{0, 60, At(10, 0)},         {At(11, 20), 60, At(12, 0)}, {At(11, 20, 30), 60, At(12, 0)},
                 {At(11, 0), 60, At(11, 0)}, {At(10, 0, 1), 0, -1},        {At(10, 1) + 1, 60, -1}};
    for (const auto& c : cases) {
        Plan(w, 2, QTime(10, 0), c.step);
        // This has to follow Plan, which sets the last run to 0.
        bay.SetLastRun(c.lastRun);
        EXPECT_NEAR(bay.NextRun(At(8, 0)), c.next, 1e-9) << c.lastRun;
    }
    EXPECT_NEAR(bay.EndTime(), At(10, 0) + 1, 1e-9);
}

// At 10:30 bay 9 is 30 minutes late and bay 3 only 10, so 9 wins. Once both are due since 10:00,
// the lower number comes first.
TEST_F(CytomatSchedulerTest, GetNextPlatePicksTheMostOverdueAndTheFirstOnTies) {
    TCytomat& w = Open("");
    SetAt(10, 30);
    Plan(w, 3, QTime(10, 20));
    Plan(w, 9, QTime(10, 0));
    EXPECT_EQ(Next(w), 9);
    Plan(w, 3, QTime(10, 0));
    EXPECT_EQ(Next(w), 3);
    w.Bay(3)->SetChecked(false);
    w.Bay(9)->SetChecked(false);
    EXPECT_EQ(Next(w), 0);
}

// The bays are planned out of order and bay 12 is not due until 12:00, so the result 3, 9, 12 can
// come neither from the plan nor from the order of the calls.
TEST_F(CytomatSchedulerTest, RunRightNowRunsEveryCheckedBayOnceInNumberOrderThenTheSchedule) {
    TCytomat& w = Open("");
    SetAt(10, 30);
    Plan(w, 12, QTime(12, 0));
    Plan(w, 9, QTime(10, 0));
    Plan(w, 3, QTime(10, 20));
    w.RunRightNOWBtn->click();
    EXPECT_EQ(LogCount("Run Now Button Clicked"), 1);
    EXPECT_TRUE(w.Running());
    // The first message comes from the click itself, since no tick has been run yet.
    EXPECT_EQ(Goes(), 1);
    EXPECT_TRUE(w.RightNowRunning());
    for (int expected : {3, 9, 12}) {
        TCytomatItem* pr = nullptr;
        ASSERT_TRUE(w.GetNextPlate(pr));
        EXPECT_EQ(pr->Number, expected);
        // Recording a run, as the owner does after a scan, is all the test does before it asks for
        // the next bay.
        pr->SetLastRun(At(10, 30));
    }
    EXPECT_FALSE(w.RightNowRunning());
    EXPECT_EQ(Next(w), 0);  // 9 next at 11:00, 3 at 11:20, 12 at 12:00
    SetAt(11, 0);
    EXPECT_EQ(Next(w), 9);
}

TEST_F(CytomatSchedulerTest, RunRightNowRefusedByOnBeforeStart) {
    TCytomat& w = Open("");
    Plan(w, 3, QTime(10, 0));
    // The callback receives its answer by reference, and false forbids the start. The click must
    // then leave neither a mark on the bay nor a message.
    w.OnBeforeStart = [](bool& can) { can = false; };
    w.RunRightNOWBtn->click();
    EXPECT_FALSE(w.Running());
    EXPECT_FALSE(w.Bay(3)->RunNow);
    EXPECT_EQ(Goes(), 0);
}

TEST_F(CytomatSchedulerTest, TicksPostWhileABayIsDueAndShowTheTimeLeft) {
    TCytomat& w = Open("");
    Plan(w, 5, QTime(10, 0));
    w.StartBtn->click();
    ASSERT_TRUE(w.Running());
    EXPECT_EQ(w.NextRunLabel->text(), "03/01/2026 10:00");

    // The tick is called directly, so no real time passes. At 10:00 exactly the bay is due and no
    // time is left.
    w.SchedulerTimerTimer();
    EXPECT_EQ(Goes(), 1);
    EXPECT_EQ(w.TimeLeftLabel->text(), "0:0");
    SetAt(10, 0, 1);
    w.SchedulerTimerTimer();
    // The message is repeated on each tick while the bay stays due, and a time already past is
    // shown as stars.
    EXPECT_EQ(Goes(), 2);
    EXPECT_EQ(w.TimeLeftLabel->text(), "*****");

    w.SetPlateIsOut(true);
    // A text the window would not write itself shows whether the tick touches the label at all.
    w.TimeLeftLabel->setText("kept");
    w.SchedulerTimerTimer();
    EXPECT_EQ(Goes(), 2);
    EXPECT_EQ(w.TimeLeftLabel->text(), "kept");
    w.SetPlateIsOut(false);

    // A run-now mark silences the ticks just as a plate that is out does, although the bay is
    // still overdue.
    w.Bay(5)->RunNow = true;
    w.SchedulerTimerTimer();
    EXPECT_EQ(Goes(), 2);
    EXPECT_EQ(w.TimeLeftLabel->text(), "kept");
    w.Bay(5)->RunNow = false;

    w.Bay(5)->SetLastRun(At(10, 0, 30));
    w.PlatesAreDone();
    EXPECT_EQ(w.NextRunLabel->text(), "03/01/2026 11:00");
    SetAt(10, 0, 31);
    w.SchedulerTimerTimer();
    EXPECT_EQ(Goes(), 2);
    // From 10:00:31 to 11:00:00 there are 59 minutes and 29 seconds.
    EXPECT_EQ(w.TimeLeftLabel->text(), "59:29");

    w.Bay(5)->NumberBox->click();  // unchecked by hand: nothing left to run
    EXPECT_EQ(w.NextRunLabel->text(), "Stopped");
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(w.TimeLeftLabel->text(), "");
}

TEST_F(CytomatSchedulerTest, RunningAndItsEffects) {
    TCytomat& w = Open("");
    Plan(w, 5, QTime(11, 0));
    int runs = 0;
    w.OnRun = [&] { ++runs; };
    QPushButton* manual = nullptr;
    QPushButton* other = nullptr;
    // The two buttons are looked up by caption, one for a manual move and one for an error query.
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        if (b->text() == "MoveST") manual = b;
        if (b->text() == "Check Error \"ch:be\"") other = b;
    }
    ASSERT_TRUE(manual && other);

    w.OnBeforeStart = [](bool& can) { can = false; };
    w.StartBtn->click();
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(LogCount("Start button clicked"), 1);
    EXPECT_EQ(runs, 0);

    w.OnBeforeStart = nullptr;
    w.StartBtn->click();
    EXPECT_TRUE(w.Running());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(w.StartBtn->text(), "Stop");
    EXPECT_EQ(LogCount("Cytomat Loop Started"), 1);
    // The default is the opposite of the expected value, here and after the stop, so a missing key
    // would fail the test.
    EXPECT_TRUE(TIniFile(IniName()).ReadBool("Scheduler", "Running", false));
    EXPECT_TRUE(TIniFile(IniName()).ReadBool("5", "Checked", false));  // the schedule saved
    for (QWidget* c : {static_cast<QWidget*>(w.PortBox), static_cast<QWidget*>(w.OpenButton),
                       static_cast<QWidget*>(w.CommandEdit), static_cast<QWidget*>(w.SendButton),
                       static_cast<QWidget*>(manual)})
        EXPECT_FALSE(c->isEnabled());
    // Asking for the error stays possible during a run, unlike the controls that send commands
    // freely or change the port.
    EXPECT_TRUE(other->isEnabled());

    w.TimeLeftLabel->setText("1:0");
    w.StartBtn->click();
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(LogCount("Stop button clicked"), 1);
    EXPECT_EQ(LogCount("Cytomat Loop Stopped"), 2);  // once at creation
    EXPECT_EQ(w.StartBtn->text(), "Start");
    EXPECT_EQ(w.TimeLeftLabel->text(), "");
    EXPECT_FALSE(TIniFile(IniName()).ReadBool("Scheduler", "Running", true));
    EXPECT_TRUE(manual->isEnabled());
    EXPECT_TRUE(w.PortBox->isEnabled());

    // A change by the program itself does not save the schedule.
    Plan(w, 6, QTime(11, 0));
    {
        const TProgrammaticScope quiet;
        w.SetRunning(true);
    }
    EXPECT_TRUE(w.Running());
    EXPECT_FALSE(TIniFile(IniName()).ReadBool("6", "Checked", false));
    w.Reset();
    EXPECT_FALSE(w.Running());
}

TEST_F(CytomatSchedulerTest, StartingClearsRunNowMarks) {
    // A mark left standing would hold back the ticks, so an ordinary start has to remove it.
    TCytomat& w = Open("");
    Plan(w, 5, QTime(11, 0));
    w.Bay(5)->RunNow = true;
    w.StartBtn->click();
    EXPECT_FALSE(w.Bay(5)->RunNow);
}

TEST_F(CytomatSchedulerTest, RunningWithoutABayToRunStopsAtOnce) {
    // No bay is checked, so the start must undo itself completely, including the controls it
    // disables.
    TCytomat& w = Open("");
    w.StartBtn->click();
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(w.NextRunLabel->text(), "Stopped");
    EXPECT_EQ(w.StartBtn->text(), "Start");
    EXPECT_TRUE(w.PortBox->isEnabled());
}

TEST_F(CytomatSchedulerTest, SchedulerLeftRunningRunsAgainAndShowsTheWindow) {
    {
        TCytomat& w = Open("");
        Plan(w, 5, QTime(11, 0));
        w.StartBtn->click();
        ASSERT_TRUE(w.Running());
        // The window is destroyed without being stopped, so the file still says that the scheduler
        // runs.
        window.reset();
    }
    TCytomat& w = Open("");
    EXPECT_TRUE(w.Running());
    // Open does not show the window, so it must have shown itself when it resumed.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Bay(5)->Checked());
}

// The instrument window's part of a cycle, played by the test: on
// WM_CYTOMATGO it takes the bay, has it unloaded, scans it (LastRun) and has
// it loaded back.
TEST_F(CytomatSchedulerTest, WholeCycleWithTheHotel) {
    TCytomat& w = OpenOnHotel();
    // A second receiver keeps the replies to the transfers apart from the messages to the window's
    // owner.
    TMessageSink instrument;
    Plan(w, 5, QTime(10, 0));
    w.StartBtn->click();
    w.SchedulerTimerTimer();
    ASSERT_TRUE(sink.PumpUntilMessages(1, WM_CYTOMATGO));
    EXPECT_EQ(Lamp(*w.Bay(5)), LampColor(TLampColour::Yellow));

    TCytomatItem* pr = nullptr;
    ASSERT_TRUE(w.GetNextPlate(pr));
    ASSERT_EQ(pr->Number, 5);
    // Set before the transfer, so that no tick announces the bay again while its plate is on the
    // way.
    w.SetPlateIsOut(true);
    w.UnloadPlate(pr->Number, instrument.Handle());
    EXPECT_EQ(Lamp(*pr), LampColor(TLampColour::Red));
    // The numbers given to Poll are totals since the window was opened, not exchanges per poll:
    // one came with the opening, and two more belong to this poll.
    Poll(3);  // status, then the transfer
    // The simulator's actions are set to take an hour, so the test ends the movement by hand.
    hotel.Model([](sim::THotelModel& m) { m.Finish(); });
    Poll(5);  // Ready: done, then the temperature
    ASSERT_TRUE(instrument.PumpUntilMessages(1, WM_PLATEUNLOADED));
    EXPECT_EQ(instrument.Messages()[0].WParam, 5);

    SetAt(10, 5);
    pr->SetLastRun(At(10, 5));
    EXPECT_EQ(TIniFile(IniName()).ReadString("5", "LastRun", ""), "2026-03-01 10:05:00");
    w.LoadPlate(pr->Number, instrument.Handle());
    Poll(7);
    hotel.Model([](sim::THotelModel& m) { m.Finish(); });
    Poll(9);
    ASSERT_TRUE(instrument.PumpUntilMessages(1, WM_PLATELOADED));
    // Clearing the running bit is left to the instrument's side; while it is set the lamp would
    // stay red.
    pr->SetState(pr->State() & ~unsigned(psRunning));
    w.SetPlateIsOut(false);
    // Works out the next run from the new last run: 10:05 rounds up to 11:00.
    w.PlatesAreDone();
    EXPECT_EQ(Lamp(*pr), LampColor(TLampColour::Lime));
    EXPECT_EQ(w.NextRunLabel->text(), "03/01/2026 11:00");
    EXPECT_TRUE(w.Running());
}

}  // namespace
}  // namespace zentrel::test
