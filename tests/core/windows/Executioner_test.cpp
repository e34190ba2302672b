#include "core/windows/Executioner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <latch>
#include <stdexcept>
#include <thread>

#include "TestSupport.h"
#include "core/services/ErrorMessages.h"
#include "core/threads/ManualResetEvent.h"
#include "core/threads/UMultiThread.h"

namespace zentrel {
namespace {

using test::ProcessEventsUntil;

// Runs script inside the dialog's modal loop, from a timer: a nested event loop
// inside a posted event would not see the messages posted to the dialog.
void WhileShown(const std::function<void()>& script) {
    QTimer::singleShot(1, script);
}

TEST(Executor, ShowsProgressAndReturnsTrueWhenTheTaskEnds) {
    TExecutor dlg;
    TManualResetEvent gate;
    bool sawProgress = false;
    WhileShown([&] {
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.windowTitle(), "Executor");
        EXPECT_EQ(dlg.TaskName->text(), "Feature Extraction");
        EXPECT_EQ(dlg.CancelBtn->text(), "Abort");
        sawProgress = ProcessEventsUntil([&] { return dlg.ProgressBar->value() == 60; });
        gate.SetEvent();
    });
    const bool result = dlg.Execute("Feature Extraction", [&](const TOnProgress& progress) {
        progress(10);
        progress(60);
        gate.WaitFor();
    });
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(result);
    EXPECT_FALSE(dlg.WasAborted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.progresscount, 60);
}

TEST(Executor, AbortStopsTheSharedPoolAndReturnsFalse) {
    StartSharedPool();
    TExecutor dlg;
    std::latch started(1);
    std::atomic<bool> runEnded{false};
    WhileShown([&] {
        started.wait();
        dlg.CancelBtn->click();
    });
    const bool result = dlg.Execute("Feature Extraction", [&](const TOnProgress&) {
        TMultiThread* pool = SharedPool();
        pool->Process(
            [&](int, int index, int, std::atomic<int>&, std::atomic<bool>& aborted) {
                if (index == 0) started.count_down();
                while (!aborted) std::this_thread::yield();
            },
            nullptr, pool->NumberOfThreads());
        runEnded = true;
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(dlg.WasAborted);
    EXPECT_TRUE(runEnded);
    StopSharedPool();
}

// A task that raised an error used to be reported as a success.
TEST(Executor, RegressionTaskErrorReturnsFalse) {
    StartErrorMessages();
    TExecutor dlg;
    bool stayedOpen = false;
    WhileShown([&] {
        stayedOpen = ProcessEventsUntil([&] { return dlg.TaskName->text().endsWith("ERROR!!!"); });
        stayedOpen = stayedOpen && dlg.isVisible();
        dlg.reject();  // the operator closes it
    });
    const bool result = dlg.Execute("Feature Extraction", [](const TOnProgress&) {
        throw std::runtime_error("no samples");
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dlg.TaskName->text(), "Feature Extraction  ERROR!!!");
    EXPECT_FALSE(dlg.WasAborted);
    ASSERT_EQ(PendingErrors()->Count(), 1);
    EXPECT_EQ(PendingErrors()->GetString(0), "ERROR: Task \"Feature Extraction\" failed: no samples");
    StopErrorMessages();
}

// After a task error the dialog stays open to show it; its Abort button used
// to do nothing then, leaving only the window's close box.
TEST(Executor, RegressionAbortClosesTheDialogLeftOpenAfterAnError) {
    StartErrorMessages();
    TExecutor dlg;
    bool shownError = false;
    bool closedByAbort = false;
    WhileShown([&] {
        shownError = ProcessEventsUntil([&] { return dlg.TaskName->text().endsWith("ERROR!!!"); });
        dlg.CancelBtn->click();
        closedByAbort = !dlg.isVisible();
        if (!closedByAbort) dlg.done(QDialog::Rejected);
    });
    EXPECT_FALSE(dlg.Execute("Feature Extraction", [](const TOnProgress&) {
        throw std::runtime_error("no samples");
    }));
    EXPECT_TRUE(shownError);
    EXPECT_TRUE(closedByAbort);
    StopErrorMessages();
}

// Closing the dialog while its task runs used to return at once and leave
// the task running with nobody waiting for it.
TEST(Executor, RegressionClosingWhileRunningAbortsAndWaitsForTheTask) {
    TExecutor dlg;
    TManualResetEvent gate;
    std::atomic<bool> taskEnded{false};
    bool stillShown = false;
    WhileShown([&] {
        dlg.reject();
        QCoreApplication::processEvents();
        stillShown = dlg.isVisible();
        gate.SetEvent();
    });
    const bool result = dlg.Execute("Feature Extraction", [&](const TOnProgress&) {
        gate.WaitFor();
        taskEnded = true;
    });
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(taskEnded);
    EXPECT_FALSE(result);
    EXPECT_TRUE(dlg.WasAborted);
}

TEST(Executor, CanRunAgainAfterAnAbort) {
    TExecutor dlg;
    TManualResetEvent gate;
    WhileShown([&] {
        dlg.CancelBtn->click();
        gate.SetEvent();
    });
    EXPECT_FALSE(dlg.Execute("first", [&](const TOnProgress&) { gate.WaitFor(); }));
    EXPECT_TRUE(dlg.Execute("second", [](const TOnProgress& progress) { progress(100); }));
    EXPECT_FALSE(dlg.WasAborted);
    EXPECT_EQ(dlg.TaskName->text(), "second");
    EXPECT_EQ(dlg.ProgressBar->value(), 100);
}

}  // namespace
}  // namespace zentrel
