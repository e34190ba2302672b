#pragma once
// A signal that stays set until it is reset, as the worker pool and the
// progress window use to hand work to threads and to report readiness.
// All methods may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zentrel {

class TManualResetEvent {
public:
    TManualResetEvent() = default;
    TManualResetEvent(const TManualResetEvent&) = delete;
    TManualResetEvent& operator=(const TManualResetEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // Waits until the event is set.
    void WaitFor();
    // Waits at most timeout; returns whether the event was set.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FSet = false;
};

}  // namespace zentrel
