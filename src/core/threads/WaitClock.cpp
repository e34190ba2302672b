/*
 * Ends a wait when its condition holds or its time is up, with the time either real or moved by
 * hand. On the manual clock each blocked wait lists its deadline, and the advancing methods look
 * there to learn that a wait has begun before they move the time and wake it.
 */
#include "core/threads/WaitClock.h"

#include <algorithm>

namespace zentrel {

bool TSteadyWaitClock::WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                               const std::function<bool()>& done) {
    return FChanged.wait_for(lock, timeout, done);
}

bool TManualWaitClock::WaitFor(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout,
                               const std::function<bool()>& done) {
    if (done()) return true;
    const auto deadline = FNow + timeout;
    // At time 100 a timeout of 50 gives deadline 150. Equal deadlines may coexist; erasing by
    // iterator removes this wait's entry only.
    const auto entry = FDeadlines.insert(deadline);
    FChanged.notify_all();  // a test may be waiting for this wait to begin
    FChanged.wait(lock, [&] { return done() || FNow >= deadline; });
    FDeadlines.erase(entry);
    return done();
}

void TManualWaitClock::Advance(std::chrono::milliseconds step) {
    {
        std::lock_guard guard(FLock);
        FNow += step;
    }
    FChanged.notify_all();
}

bool TManualWaitClock::WaitForDeadline(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds left,
                                       std::chrono::milliseconds patience) {
    return FChanged.wait_for(lock, patience, [&] { return FDeadlines.count(FNow + left) > 0; });
}

bool TManualWaitClock::WaitUntilWaiting(std::chrono::milliseconds left, std::chrono::milliseconds patience) {
    std::unique_lock lock(FLock);
    return WaitForDeadline(lock, left, patience);
}

bool TManualWaitClock::AdvanceWhenWaiting(std::chrono::milliseconds left, std::chrono::milliseconds patience) {
    {
        // Check and advance share one hold of the lock, so the time cannot move between them.
        std::unique_lock lock(FLock);
        if (!WaitForDeadline(lock, left, patience)) return false;
        FNow += left;
    }
    FChanged.notify_all();
    return true;
}

bool TManualWaitClock::AdvanceToNextDeadline(std::chrono::milliseconds patience) {
    {
        std::unique_lock lock(FLock);
        if (!FChanged.wait_for(lock, patience, [&] { return !FDeadlines.empty(); })) return false;
        // A wait already past its deadline stays listed until its thread wakes and erases it; max
        // keeps the time from going back to it.
        FNow = std::max(FNow, *FDeadlines.begin());
    }
    FChanged.notify_all();
    return true;
}

std::chrono::milliseconds TManualWaitClock::Now() {
    std::lock_guard guard(FLock);
    return FNow;
}

}  // namespace zentrel
