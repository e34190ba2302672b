#pragma once
// A Windows-style event whose timed waits read a TWaitClock: manual-reset
// (stays set until reset) or auto-reset (a wait that gets it clears it, so
// exactly one waiter passes per SetEvent). An auto-reset event made set is a
// lock that need not be released by the thread that took it.
//
// Threads: every method may be called from any thread.

#include <chrono>
#include <memory>

#include "core/threads/WaitClock.h"

namespace zentrel {

class TTimedEvent {
public:
    TTimedEvent(std::shared_ptr<TWaitClock> clock, bool manualReset, bool initialState);
    TTimedEvent(const TTimedEvent&) = delete;
    TTimedEvent& operator=(const TTimedEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // Waits at most timeout of the clock's time; true when the event came.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    const std::shared_ptr<TWaitClock> FClock;
    const bool FManualReset;
    bool FSet;  // guarded by the clock's lock
};

}  // namespace zentrel
