#pragma once
// The time that timed waits read. Every event made on one clock shares the
// clock's lock and condition variable, so a clock can wake all its waiters
// when its time moves.
//
// TSteadyWaitClock is the real time of the machine. TManualWaitClock stands
// still until a test advances it: a wait on it ends only when its condition
// holds or the test moved the time past the wait's deadline, so time-outs of
// a threaded component can be driven step by step without sleeping.
//
// Threads: every method may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace zentrel {

class TWaitClock {
public:
    TWaitClock() = default;
    virtual ~TWaitClock() = default;
    TWaitClock(const TWaitClock&) = delete;
    TWaitClock& operator=(const TWaitClock&) = delete;

    // The lock that guards the state of every event on this clock.
    std::mutex& Lock() { return FLock; }
    // Wakes every waiter to look at its condition again.
    void NotifyAll() { FChanged.notify_all(); }
    // With Lock() held: waits until done() holds or timeout of this clock's
    // time has passed; returns done().
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                         const std::function<bool()>& done) = 0;

protected:
    std::mutex FLock;
    std::condition_variable FChanged;
};

class TSteadyWaitClock final : public TWaitClock {
public:
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                 const std::function<bool()>& done) override;
};

class TManualWaitClock final : public TWaitClock {
public:
    bool WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                 const std::function<bool()>& done) override;

    // Moves the time on; waits whose deadline it passes end.
    void Advance(std::chrono::milliseconds step);
    // Waits in real time, at most patience, until some wait has exactly
    // `left` of its time to go; false when no such wait came.
    bool WaitUntilWaiting(std::chrono::milliseconds left,
                          std::chrono::milliseconds patience = std::chrono::seconds(20));
    // The same, then advances the time by `left`, so that wait ends.
    bool AdvanceWhenWaiting(std::chrono::milliseconds left,
                            std::chrono::milliseconds patience = std::chrono::seconds(20));
    // Waits in real time, at most patience, until some wait is pending, then
    // advances the time to the earliest deadline, so that wait ends; false
    // when no wait came.
    bool AdvanceToNextDeadline(std::chrono::milliseconds patience = std::chrono::seconds(20));
    std::chrono::milliseconds Now();

private:
    bool WaitForDeadline(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds left,
                         std::chrono::milliseconds patience);

    std::chrono::milliseconds FNow{0};
    std::multiset<std::chrono::milliseconds> FDeadlines;  // of the waits in progress
};

}  // namespace zentrel
