/*
 * Exercises messages between windows and threads: posts that wait in a queue, sends that wait for
 * a result, calls carried to the main thread, errors thrown by handlers and the removal of queued
 * posts. The windows belong to the test's own thread, so posts reach them when ProcessEventsUntil
 * runs the loop there. Worker threads act as the other senders. Where a worker waits for a result,
 * the loop has to run before the join, or each thread would wait for the other.
 */
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

using namespace zentrel;

namespace {

// Returns the sum of the parameters, so a sender can tell that both arrived. The list is declared
// before the window and so outlives it, as the window's handler writes to it.
struct TRecorder {
    std::vector<std::tuple<unsigned, WPARAM, LPARAM>> seen;
    TMessageWindow window{[this](unsigned m, WPARAM w, LPARAM l) {
        seen.emplace_back(m, w, l);
        return static_cast<LRESULT>(w + l);
    }};
};

}  // namespace

TEST(Messages, PostsFromAThreadArriveInOrderOnTheOwnerThread) {
    TRecorder r;
    std::thread worker([h = r.window.Handle()] {
        for (int i = 0; i < 500; ++i) ASSERT_TRUE(PostMessage(h, WM_USER + 1, i, -i));
    });
    // Joining first is possible because posting does not wait for delivery: all 500 messages are
    // queued before the loop runs.
    worker.join();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return r.seen.size() == 500; }));
    for (int i = 0; i < 500; ++i) EXPECT_EQ(r.seen[i], std::make_tuple(WM_USER + 1, i, -i));
}

TEST(Messages, PostToAClosedWindowFailsAndIsDropped) {
    HWND handle;
    {
        TRecorder r;
        handle = r.window.Handle();
        EXPECT_TRUE(PostMessage(handle, WM_USER, 1, 2));
        EXPECT_TRUE(IsWindow(handle));
    }  // queued message dropped with the window
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(PostMessage(handle, WM_USER, 1, 2));
    // The recorder would have returned 1 + 2 = 3, so 0 shows that no handler ran.
    EXPECT_EQ(SendMessage(handle, WM_USER, 1, 2), 0);
    // Gives the loop a chance to deliver anything left over for the closed window, whose recorder
    // no longer exists.
    QCoreApplication::processEvents();
}

// The first window is gone before the second is made, which is when a handle could come round
// again. A stale handle must not reach a newer window.
TEST(Messages, HandlesAreNotReused) {
    HWND first;
    { TRecorder r; first = r.window.Handle(); }
    TRecorder second;
    EXPECT_NE(first, second.window.Handle());
}

TEST(Messages, SendMessageFromAnotherThreadWaitsForTheResult) {
    TRecorder r;
    // -1 means no result yet. The handler's 40 + 2 = 42 cannot be mistaken for it.
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessage(r.window.Handle(), WM_USER + 5, 40, 2); });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(SendMessage(r.window.Handle(), WM_USER, 1, 1), 2);  // same thread: direct
}

TEST(Messages, SynchronizeRunsOnTheMainThreadAndCarriesExceptions) {
    std::atomic<bool> onMain{false}, caught{false}, finished{false};
    std::thread worker([&] {
        Synchronize([&] { onMain = IsMainThread(); });
        try {
            // The exception is thrown on the main thread but has to come out of this call, on the
            // worker that asked.
            Synchronize([] { throw Exception("boom"); });
        } catch (const Exception& e) {
            caught = e.Message() == "boom";
        }
        // Set last, so the wait below ends after both calls are through.
        finished = true;
    });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(caught);
}

TEST(Messages, RegressionAHandlerErrorIsShownAndTheLoopGoesOn) {
    QStringList boxes;
    TDialogHook hook;
    // Answers in place of a real message box, which would hold up the loop until someone closed
    // it. The hook refers to a local list, so the previous one is put back before the test ends.
    hook.MessageBox = [&](const TMessageBoxRequest& r) {
        boxes << r.Text;
        return mrOk;
    };
    const TDialogHook previous = SetDialogHook(hook);
    std::vector<WPARAM> handled;
    TMessageWindow window([&](unsigned, WPARAM w, LPARAM) -> LRESULT {
        if (w == 1) throw Exception("Stage X did not answer");
        // An int is no Exception and carries no text, so the box shows "unknown error" for it.
        if (w == 2) throw 7;
        handled.push_back(w);
        return 5;
    });
    for (WPARAM w : {1, 2, 3}) PostMessage(window.Handle(), WM_USER, w);
    std::atomic<LRESULT> sent{-1};
    std::thread worker([&] { sent = SendMessage(window.Handle(), WM_USER, 1); });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return sent != -1; }));
    worker.join();
    SetDialogHook(previous);
    // The sender gets 0 when the handler throws, not the handler's usual 5 and not an exception of
    // its own.
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(handled, std::vector<WPARAM>{3});
    EXPECT_EQ(boxes, QStringList({"Stage X did not answer", "unknown error", "Stage X did not answer"}));
}

// Messages of one number are taken out by a test on their parameters; the
// taken ones come back oldest first, everything else arrives in its order,
// a message sent meanwhile is untouched and a later post is delivered again.
TEST(Messages, RemovePostedMessagesTakesOnlyTheMatchingOnesOfItsNumber) {
    TRecorder r;
    const HWND h = r.window.Handle();
    std::thread worker([h] {
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(PostMessage(h, WM_USER + 7, i, i % 2));
        // This message also has an lParam of 1 but another number, so it must stay in the queue.
        ASSERT_TRUE(PostMessage(h, WM_USER + 8, 10, 1));
    });
    worker.join();
    const auto taken = RemovePostedMessages(h, WM_USER + 7, [](WPARAM, LPARAM l) { return l == 1; });
    ASSERT_EQ(taken.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The odd values of i were posted with lParam 1, so 1, 3 and 5 are taken, in that order.
        EXPECT_EQ(taken[i].wParam, 2 * i + 1);
        EXPECT_EQ(taken[i].lParam, 1);
    }
    EXPECT_TRUE(RemovePostedMessages(h, WM_USER + 7, [](WPARAM, LPARAM l) { return l == 1; }).empty());
    EXPECT_TRUE(PostMessage(h, WM_USER + 7, 7, 1));
    // Three unmatched posts, the one of the other number and the late one make five.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return r.seen.size() == 5; }));
    const std::vector<std::tuple<unsigned, WPARAM, LPARAM>> expected = {
        {WM_USER + 7, 0, 0}, {WM_USER + 7, 2, 0}, {WM_USER + 7, 4, 0}, {WM_USER + 8, 10, 1}, {WM_USER + 7, 7, 1}};
    EXPECT_EQ(r.seen, expected);
    EXPECT_TRUE(RemovePostedMessages(h, WM_USER + 7, [](WPARAM, LPARAM) { return true; }).empty());
    EXPECT_TRUE(RemovePostedMessages(0, WM_USER + 7, [](WPARAM, LPARAM) { return true; }).empty());
}
