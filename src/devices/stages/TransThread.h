#pragma once
// The transfer thread of a two-sided stage side: it starts the second phase
// of an L-shaped move once both axes have reached the corner. Woken through
// its event, it takes the armed move (if any) and starts Y toward its
// FinalPos and then, without waiting, X toward its FinalPos. A wake-up with
// no armed move does nothing, so a corner reached by a move that has since
// failed never moves the stage.
//
// Threads: Arm and Disarm run on the stage's worker, Wake on a drive's
// receive thread; the thread itself waits on its event without limit. The
// destructor ends the thread and waits for it.

#include <atomic>
#include <mutex>
#include <thread>

#include "core/threads/ManualResetEvent.h"

namespace zentrel {

class TPELMotor;

class TTransThread {
public:
    TTransThread(TPELMotor* XS, TPELMotor* YS);
    ~TTransThread();
    TTransThread(const TTransThread&) = delete;
    TTransThread& operator=(const TTransThread&) = delete;

    void Arm();
    // Returns whether a move was armed and not yet taken.
    bool Disarm();
    void Wake();
    // The number of wake-ups handled, and of them those that moved.
    int WakeUps() const { return FWakeUps; }
    int Moves() const { return FMoves; }

    TPELMotor* const XS;
    TPELMotor* const YS;
    TManualResetEvent Event;

private:
    void Execute();

    std::mutex FLock;
    bool FArmed = false;  // guarded by FLock
    std::atomic<bool> FTerminated{false};
    std::atomic<int> FWakeUps{0}, FMoves{0};
    std::thread FThread;
};

}  // namespace zentrel
