#include "core/windows/ProgressWndThread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <thread>

#include "TestSupport.h"
#include "core/threads/ManualResetEvent.h"
#include "core/windows/ProgressForm.h"

namespace zentrel {
namespace {

using test::ProcessEventsUntil;

TProgressForm* OpenForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TProgressForm*>(w)) return form;
    return nullptr;
}

// A click as the operator makes it: press and release posted to the button,
// handled only when events are processed.
void PostClick(QWidget* target) {
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                        Qt::LeftButton, Qt::LeftButton,
                                                        Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                        Qt::LeftButton, Qt::NoButton,
                                                        Qt::NoModifier));
}

// A millisecond clock that the test moves.
struct TFakeClock {
    uint32_t now = 1000;
    TTickSource Source() {
        return [this] { return now; };
    }
};

TEST(ProgressWndThread, ShowsTitleAndPositionOnTheThousandScale) {
    TFakeClock clock;
    TProgressWndThread wnd("Processing datum matrix...", 200, true, clock.Source());
    TProgressForm* form = OpenForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Processing datum matrix...");
    EXPECT_EQ(form->LabelText(), "Processing datum matrix...");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(form->CancelButton(), nullptr);
    EXPECT_EQ(form->CancelButton()->text(), "Cancel");
    clock.now += 30;
    wnd.SetPosition(50, "half way");
    EXPECT_EQ(form->BarPosition(), 250);
    EXPECT_EQ(form->LabelText(), "half way");
    wnd.SetPosition(60);  // an empty text keeps the label
    EXPECT_EQ(form->LabelText(), "half way");
    wnd.SetTitle("Scaling data");
    EXPECT_EQ(form->windowTitle(), "Scaling data");
    EXPECT_FALSE(wnd.FCancelled());
}

TEST(ProgressWndThread, MaximumOfZeroOrLessCountsAsOne) {
    TProgressWndThread wnd("t", 0, false);
    EXPECT_EQ(wnd.FMax(), 1);
    wnd.SetMax(-5);
    EXPECT_EQ(wnd.FMax(), 1);
    wnd.SetPosition(0.5);
    wnd.SetMax(4);  // forced update
    EXPECT_EQ(OpenForm()->BarPosition(), 125);
}

TEST(ProgressWndThread, WindowWithCancelIsTallerAndGoesAwayWhenFreed) {
    int plain = 0;
    {
        TProgressWndThread wnd("t", 1, false);
        ASSERT_NE(OpenForm(), nullptr);
        EXPECT_EQ(OpenForm()->CancelButton(), nullptr);
        plain = OpenForm()->height();
    }
    EXPECT_EQ(OpenForm(), nullptr);
    TProgressWndThread wnd("t", 1, true);
    EXPECT_GT(OpenForm()->height(), plain);
    // Cancel sits at the bottom right, with the label's margin to the right edge.
    TProgressForm* form = OpenForm();
    const QRect button = form->CancelButton()->geometry();
    const QRect label = form->findChild<QWidget*>("Label")->geometry();
    EXPECT_TRUE(form->rect().contains(button));
    EXPECT_EQ(form->width() - 1 - button.right(), label.left());
    EXPECT_GT(button.top(), label.bottom());
}

struct TStep {
    uint32_t Time;
    int Bar;  // shown after the step
};

TEST(ProgressWndThread, BarUpdatesAtMostEvery30msButShowsTheLastStep) {
    TFakeClock clock;
    TProgressWndThread wnd("t", 10, false, clock.Source());
    const TStep steps[] = {{1000, 0},   {1010, 0},   {1030, 300}, {1040, 300}, {1059, 300},
                           {1060, 600}, {1061, 600}, {1062, 600}, {1063, 600}, {1064, 1000}};
    for (const auto& step : steps) {
        clock.now = step.Time;
        wnd.StepIt();
        EXPECT_EQ(OpenForm()->BarPosition(), step.Bar) << "step at " << step.Time;
    }
    clock.now = 1065;
    wnd.StepIt();  // beyond the maximum: forced, shown full
    EXPECT_EQ(OpenForm()->BarPosition(), 1000);
}

TEST(ProgressWndThread, CancelIsTakenOnceAndRestartClearsIt) {
    TProgressWndThread wnd("t", 10, true);
    QPushButton* cancel = OpenForm()->CancelButton();
    cancel->click();
    EXPECT_TRUE(wnd.FCancelled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(cancel->text(), "Cancelling...");
    cancel->click();  // disabled: no effect
    EXPECT_TRUE(wnd.FCancelled());
    EXPECT_EQ(cancel->text(), "Cancelling...");

    wnd.SetPosition(5);
    wnd.Restart("Scaling data", 0);
    EXPECT_FALSE(wnd.FCancelled());
    EXPECT_EQ(wnd.FMax(), 10);
    EXPECT_EQ(wnd.FPos(), 0);
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(OpenForm()->windowTitle(), "Scaling data");
    EXPECT_EQ(OpenForm()->LabelText(), "Scaling data");
    EXPECT_EQ(OpenForm()->BarPosition(), 0);
    wnd.Restart("again", 40);
    EXPECT_EQ(wnd.FMax(), 40);
}

TEST(ProgressWndThread, CloseRequestOnlyAsksToCancel) {
    TProgressWndThread wnd("t", 10, false);
    TProgressForm* form = OpenForm();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(wnd.FCancelled());
    EXPECT_TRUE(form->isVisible());
}

// The main thread computes and only advances the progress window; the
// operator's click on Cancel still gets through, while a click on another
// window is held back. Returns the steps done until the cancel was seen.
int BusyWorkUntilCancelled(QPushButton& other) {
    TFakeClock clock;
    TProgressWndThread wnd("Processing datum matrix...", 1000, true, clock.Source());
    PostClick(&other);
    PostClick(OpenForm()->CancelButton());
    int steps = 0;
    while (!wnd.FCancelled() && steps < 1000) {
        clock.now += 7;  // the work of one step
        wnd.StepIt();
        ++steps;
    }
    return steps;
}

TEST(ProgressWndThread, CancelAnswersWhileTheMainThreadIsBusy) {
    QPushButton other("Start scan");
    other.show();
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });

    // Work started directly, and work started by a window message.
    EXPECT_LT(BusyWorkUntilCancelled(other), 10);  // seen at the first processing, after 30 ms
    int fromMessage = 0;
    TMessageWindow window([&](unsigned, WPARAM, LPARAM) {
        fromMessage = BusyWorkUntilCancelled(other);
        return 0;
    });
    PostMessage(window.Handle(), WM_USER);
    ASSERT_TRUE(ProcessEventsUntil([&] { return fromMessage != 0; }));
    EXPECT_LT(fromMessage, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(otherClicks, 0);  // dropped, not delayed
}

// An owner thread reaches the window on the main thread by messages.
TEST(ProgressWndThread, OwnerOnAnotherThreadReportsInOrder) {
    TManualResetEvent stepped, checked, done;
    std::thread owner([&] {
        TProgressWndThread wnd("Reading", 4, true);
        wnd.StepIt("one");
        wnd.StepIt("two");
        wnd.SetTitle("Reading file");
        wnd.StepBy(2, "last");
        stepped.SetEvent();
        checked.WaitFor();
        EXPECT_TRUE(wnd.FCancelled());
        done.SetEvent();
    });
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return stepped.IsSet() && OpenForm() && OpenForm()->BarPosition() == 1000;
    }));
    EXPECT_EQ(OpenForm()->LabelText(), "last");
    EXPECT_EQ(OpenForm()->windowTitle(), "Reading file");
    OpenForm()->CancelButton()->click();
    checked.SetEvent();
    ASSERT_TRUE(ProcessEventsUntil([&] { return done.IsSet() && OpenForm() == nullptr; }));
    owner.join();
}

}  // namespace
}  // namespace zentrel
