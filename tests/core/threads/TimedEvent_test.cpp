/*
 * Checks an event with time-outs on two clocks, the steady clock and one that the test moves by
 * hand. The event's second argument selects manual reset and the third its initial state. With the
 * manual clock a test starts the waiter on another thread, confirms that it is waiting with the
 * expected time left, and only then moves the time or sets the event.
 */
#include "core/threads/TimedEvent.h"

#include <future>
#include <gtest/gtest.h>

namespace zentrel {
namespace {

using namespace std::chrono_literals;

TEST(TimedEvent, AutoResetLetsOneWaiterPassPerSet) {
    auto clock = std::make_shared<TSteadyWaitClock>();
    TTimedEvent lock(clock, false, true);
    EXPECT_TRUE(lock.WaitFor(0ms));
    EXPECT_FALSE(lock.IsSet());
    EXPECT_FALSE(lock.WaitFor(0ms));
    lock.SetEvent();
    lock.SetEvent();  // a second set adds nothing
    EXPECT_TRUE(lock.WaitFor(0ms));
    EXPECT_FALSE(lock.WaitFor(0ms));

    TTimedEvent flag(clock, true, false);
    EXPECT_FALSE(flag.WaitFor(0ms));
    flag.SetEvent();
    EXPECT_TRUE(flag.WaitFor(0ms));
    EXPECT_TRUE(flag.WaitFor(0ms));  // stays set
    flag.ResetEvent();
    EXPECT_FALSE(flag.IsSet());
}

TEST(TimedEvent, SlowWaitOnTheSteadyClockEndsAtItsTimeOut) {
    TTimedEvent event(std::make_shared<TSteadyWaitClock>(), true, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.WaitFor(200ms));
    // Only the lower bound is checked, since a busy machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST(ManualWaitClock, WaitsEndWhenTheTestMovesTheTimePastThem) {
    auto clock = std::make_shared<TManualWaitClock>();
    TTimedEvent event(clock, true, false);
    auto waiting = std::async(std::launch::async, [&] { return event.WaitFor(1000ms); });
    ASSERT_TRUE(clock->WaitUntilWaiting(1000ms));
    clock->Advance(999ms);
    ASSERT_TRUE(clock->WaitUntilWaiting(1ms));  // still waiting, 1 ms to go
    ASSERT_TRUE(clock->AdvanceWhenWaiting(1ms));
    EXPECT_FALSE(waiting.get());
    EXPECT_EQ(clock->Now(), 1000ms);
    EXPECT_FALSE(clock->WaitUntilWaiting(1000ms, 10ms));  // nobody waits any more

    waiting = std::async(std::launch::async, [&] { return event.WaitFor(500ms); });
    ASSERT_TRUE(clock->WaitUntilWaiting(500ms));
    event.SetEvent();  // the event comes before the time-out
    EXPECT_TRUE(waiting.get());
    // The clock has not moved since the first wait, so the second one ended through the event and
    // not through its time-out.
    EXPECT_EQ(clock->Now(), 1000ms);
}

TEST(ManualWaitClock, AutoResetEventGoesToOneOfTwoWaiters) {
    auto clock = std::make_shared<TManualWaitClock>();
    TTimedEvent lock(clock, false, false);
    auto first = std::async(std::launch::async, [&] { return lock.WaitFor(1000ms); });
    auto second = std::async(std::launch::async, [&] { return lock.WaitFor(2000ms); });
    ASSERT_TRUE(clock->WaitUntilWaiting(1000ms));
    ASSERT_TRUE(clock->WaitUntilWaiting(2000ms));
    lock.SetEvent();  // one passes; the other waits on until its time-out
    clock->Advance(2000ms);
    // Either waiter may get the event, so the sum is tested: 1 + 0 and 0 + 1 are both right.
    // Moving 2000 ms reaches both time-outs, so neither thread is left waiting.
    const int passed = int(first.get()) + int(second.get());
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(lock.IsSet());
}

}  // namespace
}  // namespace zentrel
