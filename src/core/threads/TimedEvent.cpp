/*
 * Keeps one flag under the lock of a clock that other events may share, so every waiter on that
 * clock wakes and rechecks its own flag.
 */
#include "core/threads/TimedEvent.h"

namespace zentrel {

TTimedEvent::TTimedEvent(std::shared_ptr<TWaitClock> clock, bool manualReset, bool initialState)
    : FClock(std::move(clock)), FManualReset(manualReset), FSet(initialState) {}

void TTimedEvent::SetEvent() {
    {
        std::lock_guard guard(FClock->Lock());
        FSet = true;
    }
    FClock->NotifyAll();
}

void TTimedEvent::ResetEvent() {
    std::lock_guard guard(FClock->Lock());
    FSet = false;
}

bool TTimedEvent::IsSet() const {
    std::lock_guard guard(FClock->Lock());
    return FSet;
}

bool TTimedEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(FClock->Lock());
    if (!FClock->WaitFor(lock, timeout, [this] { return FSet; })) return false;
    // Cleared under the same hold of the lock that saw it set, so no second waiter can pass.
    if (!FManualReset) FSet = false;
    return true;
}

}  // namespace zentrel
