/*
 * Checks a wait that keeps handling window messages and timers on the main thread until its event
 * is set or its time bound runs out.
 */
#include "core/windows/EventWait.h"

#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Messages.h"

namespace zentrel {
namespace {

using namespace std::chrono_literals;

// A window's posted message and a timer are both handled while the main
// thread waits; the timer sets the awaited event.
TEST(EventWaitTest, TheMainThreadAnswersItsMessagesWhileItWaits) {
    TManualResetEvent event;
    int answered = 0;
    TMessageWindow window([&](unsigned msg, WPARAM, LPARAM) {
        if (msg == WM_CLEARREDZONE) ++answered;
        return 0;
    });
    // Posted before the wait begins, so the window can answer it only while the wait handles
    // messages.
    ASSERT_TRUE(PostMessage(window.Handle(), WM_CLEARREDZONE));
    QTimer::singleShot(30, [&] { event.SetEvent(); });
    EXPECT_TRUE(WaitAnsweringMessages(event, 5000ms));
    EXPECT_EQ(answered, 1);
}

TEST(EventWaitTest, AnEventThatNeverComesEndsTheWaitAtItsBound) {
    TManualResetEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitAnsweringMessages(event, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(EventWaitTest, WaitsNestEachWithItsOwnBound) {
    TManualResetEvent outer, inner;
    bool innerResult = true;
    QTimer::singleShot(10, [&] {
        // Runs from a timer inside the outer wait. The outer event is set only after this wait has
        // timed out, so the inner time-out must not end the outer wait.
        innerResult = WaitAnsweringMessages(inner, 20ms);
        outer.SetEvent();
    });
    EXPECT_TRUE(WaitAnsweringMessages(outer, 5000ms));
    EXPECT_FALSE(innerResult);
}

}  // namespace
}  // namespace zentrel
