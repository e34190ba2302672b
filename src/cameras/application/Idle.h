#pragma once
// TIdle: the live-view thread of one application camera. It runs at idle
// priority (SCHED_IDLE, else nice 19) and takes one live frame each time
// Ready is set, unless Rest is clear (the camera is paused): then it waits
// with the request kept until Rest is set. A Ready set while a frame is being
// taken gives at most one further frame.

#include <atomic>
#include <chrono>
#include <thread>

#include "core/threads/ManualResetEvent.h"

namespace zentrel {

class TCustomCamera;

// The longest single wait of the cameras' threads, 2^31 - 1 ms.
inline constexpr std::chrono::milliseconds LongestThreadWait{2147483647};

class TIdle {
public:
    // Starts the thread, not paused.
    explicit TIdle(TCustomCamera* Camera);
    // Ends the thread and waits for it.
    ~TIdle();
    TIdle(const TIdle&) = delete;
    TIdle& operator=(const TIdle&) = delete;

    TCustomCamera* cam;
    TManualResetEvent Ready;
    TManualResetEvent Rest;

    // Asks the loop to end and wakes it; the destructor waits for the end.
    void Terminate();
    // Whether the thread got the idle scheduling class (else it runs at nice 19).
    bool IdleScheduling() const { return FIdleScheduling; }

private:
    void Execute();
    void LowerPriority();

    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FIdleScheduling{false};
    std::thread FThread;
};

}  // namespace zentrel
