/*
 * Keeps one flag under a mutex and wakes waiting threads through a condition variable; waiting
 * does not clear the flag.
 */
#include "core/threads/ManualResetEvent.h"

namespace zentrel {

void TManualResetEvent::SetEvent() {
    {
        std::lock_guard guard(FLock);
        FSet = true;
    }
    FChanged.notify_all();
}

void TManualResetEvent::ResetEvent() {
    std::lock_guard guard(FLock);
    FSet = false;
}

bool TManualResetEvent::IsSet() const {
    std::lock_guard guard(FLock);
    return FSet;
}

void TManualResetEvent::WaitFor() {
    std::unique_lock guard(FLock);
    // The condition lets an already set event through at once and ignores spurious wake-ups.
    FChanged.wait(guard, [this] { return FSet; });
}

bool TManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock guard(FLock);
    return FChanged.wait_for(guard, timeout, [this] { return FSet; });
}

}  // namespace zentrel
