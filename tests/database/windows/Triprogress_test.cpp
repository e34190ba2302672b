/*
 * Tests two program-wide windows that must be created before use and freed afterwards: a progress
 * window and a warning dialog about replacing a plate. Shows and hides of the progress window are
 * counted, and that count decides its height, its visible bars and whether other windows are
 * enabled. Its stop button sets Abort and starts a timer whose handler may ask whether to keep
 * waiting. The fixture answers that question through a dialog hook, so no message box appears.
 */
#include "database/windows/Triprogress.h"
#include "database/windows/UUpdatePlate.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

class TriprogressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook reads Answer at the moment of each question, so a test can change it between
        // two calls.
        FPrevious = SetDialogHook({[this](const TMessageBoxRequest& r) {
                                       Boxes << r.Text;
                                       return Answer;
                                   },
                                   {}});
        CreateTriprogress();
    }
    void TearDown() override {
        FreeTriprogress();
        SetDialogHook(FPrevious);
    }

    QStringList Boxes;
    TModalResult Answer = mrYes;

private:
    TDialogHook FPrevious;
};

TEST_F(TriprogressTest, NestedShowsGrowTheWindowAndOnlyTheLastHideEnablesTheOtherWindows) {
    QWidget other;
    // Shown before the progress window, so it is among the windows that the first ShowModalish
    // disables.
    other.show();
    TTriprogress& p = Triprogress();
    EXPECT_EQ(p.windowTitle(), "Progress");
    p.ShowModalish();
    EXPECT_EQ(p.height(), TTriprogress::OneBarHeight);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(p.Clas_s->isVisible());
    EXPECT_FALSE(other.isEnabled());
    p.ShowModalish();
    EXPECT_EQ(p.height(), TTriprogress::TwoBarsHeight);
    EXPECT_TRUE(p.Clas_s->isVisible());
    EXPECT_FALSE(p.Model->isVisible());
    p.HideModalish();
    // Hiding an inner level does not shrink the window; it keeps the height it has reached.
    EXPECT_EQ(p.height(), TTriprogress::TwoBarsHeight);
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(other.isEnabled());
    p.HideModalish();
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(other.isEnabled());
    EXPECT_EQ(p.ShownCount(), 0);
}

TEST_F(TriprogressTest, ThirdLevelShowsAllBarsAndAWindowDisabledBeforeStaysDisabled) {
    QWidget disabled;
    disabled.setEnabled(false);
    disabled.show();
    TTriprogress& p = Triprogress();
    // The fourth show finds no further bar to add, so the height stays at three bars, but it is
    // counted and needs its own hide.
    for (int i = 0; i < 4; ++i) p.ShowModalish();
    EXPECT_EQ(p.height(), TTriprogress::ThreeBarsHeight);
    for (int i = 0; i < 4; ++i) p.HideModalish();
    EXPECT_FALSE(disabled.isEnabled());
}

TEST_F(TriprogressTest, HideWithoutShowLeavesTheCountAtZero) {
    TTriprogress& p = Triprogress();
    p.HideModalish();
    EXPECT_EQ(p.ShownCount(), 0);
    EXPECT_FALSE(p.isVisible());
    p.ShowModalish();
    EXPECT_TRUE(p.isVisible());
    p.HideModalish();
    EXPECT_FALSE(p.isVisible());
}

TEST_F(TriprogressTest, ProgressSetsTheBarsByIndexAndCount) {
    TTriprogress& p = Triprogress();
    // The index counts from 0 and the bar shows the step as done: index 4 of 10 gives 5/10, or 50,
    // and index 9 gives 100. A count of 0 gives 100 instead of a division by zero.
    p.Progress(1, 100, 0);
    p.Progress(2, 4, 10);
    p.Progress(3, 9, 10);
    EXPECT_EQ(p.Plate->value(), 100);
    EXPECT_EQ(p.Clas_s->value(), 50);
    EXPECT_EQ(p.Model->value(), 100);
    p.Progress(4, 1, 1);  // no such bar: nothing changes
    EXPECT_EQ(p.Plate->value(), 100);
}

TEST_F(TriprogressTest, ProgressCalledWhileItProcessesEventsDoesNotProcessAgain) {
    TTriprogress& p = Triprogress();
    int depth = 0;
    int deepest = 0;
    QTimer::singleShot(0, &p, [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        QTimer::singleShot(0, &p, [&] { ++depth; deepest = std::max(deepest, depth); --depth; });
        p.Progress(1, 1, 2);  // must not run the second timer from inside the first
        --depth;
    });
    // The first call runs the outer timer, whose own Progress must leave the inner timer waiting.
    // The second call then runs it at depth 1; had it run inside the outer one, deepest would be
    // 2. This last call also sets the bar back from 100 to 50.
    p.Progress(1, 0, 2);
    p.Progress(1, 0, 2);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(p.Plate->value(), 50);
}

TEST_F(TriprogressTest, StopAsksToKeepWaitingOnTheTimerAndYesAsksAgain) {
    TTriprogress& p = Triprogress();
    EXPECT_EQ(p.Timer->interval(), TTriprogress::TimerInterval);
    EXPECT_FALSE(p.Timer->isActive());
    p.ShowModalish();
    p.Button1->click();
    EXPECT_TRUE(p.Abort);
    EXPECT_TRUE(p.Timer->isActive());
    // The handler is called directly, so the test need not wait for the interval. Yes keeps the
    // count and the timer; No drops the count to 0, hides the window and stops the timer.
    p.TimerTimer();
    EXPECT_EQ(Boxes, QStringList{"Keep waiting?"});
    EXPECT_TRUE(p.Timer->isActive());
    EXPECT_EQ(p.ShownCount(), 1);
    Answer = mrNo;
    p.TimerTimer();
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_EQ(p.ShownCount(), 0);
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(p.Timer->isActive());
}

TEST_F(TriprogressTest, NoQuestionOnceAnOperationHasEndedSinceTheStop) {
    TTriprogress& p = Triprogress();
    p.ShowModalish();
    p.ShowModalish();
    p.Button1Click();
    // The count falls from 2 at the stop to 1, which shows that the work is reacting, so the
    // handler asks nothing and lets the timer run. Once the count is 0, the next call stops it.
    p.HideModalish();
    p.TimerTimer();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_TRUE(p.Timer->isActive());
    p.HideModalish();
    p.TimerTimer();
    EXPECT_FALSE(p.Timer->isActive());
}

TEST_F(TriprogressTest, AFirstShowClearsAbortAndStopsTheTimer) {
    TTriprogress& p = Triprogress();
    p.ShowModalish();
    p.Button1Click();
    p.HideModalish();
    // Abort outlasts the last hide, so it can still be read then; only the next first show clears
    // it.
    EXPECT_TRUE(p.Abort);
    p.ShowModalish();
    EXPECT_FALSE(p.Abort);
    EXPECT_FALSE(p.Timer->isActive());
    p.HideModalish();
}

// A plain TEST without the fixture, so neither window has been created here.
TEST(ProgramWideWindowsTest, AskedForBeforeTheyAreCreatedRaise) {
    EXPECT_THROW(Triprogress(), EAssertionFailed);
    EXPECT_THROW(UpdatePlateDlg(), EAssertionFailed);
}

TEST(UpdatePlateDlgTest, ReplaceButtonsAcceptAndTellWhichCancelRejects) {
    CreateUpdatePlateDlg();
    TUpdatePlateDlg& d = UpdatePlateDlg();
    EXPECT_EQ(d.windowTitle(), "Warning");
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    struct Case {
        QPushButton* button;
        bool result;
        bool entire;
    } cases[] = {{d.EntirePlateBtn, true, true}, {d.PlateInfobtn, true, false}, {d.Cancelbtn, false, false}};
    for (const Case& c : cases) {
        // The hook holds a reference to c, which is sound because Execute runs it within the same
        // pass of the loop.
        d.Shown = [&](TUpdatePlateDlg&) { c.button->click(); };
        EXPECT_EQ(d.Execute(42), c.result) << c.button->text().toStdString();
        EXPECT_EQ(d.ReplaceEntirePlate, c.entire) << c.button->text().toStdString();
        EXPECT_EQ(d.Plateidlbl->text(), "Plate ID: 42");
    }
    FreeUpdatePlateDlg();
}

}  // namespace
}  // namespace zentrel
