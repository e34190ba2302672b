/*
 * Runs the second phase of a move on its own thread, which sleeps on Event and moves only if Arm
 * came before the wake-up.
 */
#include "devices/stages/TransThread.h"

#include <utility>

#include "devices/drives/PELMotor.h"

namespace zentrel {

TTransThread::TTransThread(TPELMotor* XS, TPELMotor* YS) : XS(XS), YS(YS) {
    FThread = std::thread([this] { Execute(); });
}

TTransThread::~TTransThread() {
    // Set before the event, so the woken thread sees it and returns.
    FTerminated = true;
    Event.SetEvent();
    FThread.join();
}

void TTransThread::Arm() {
    std::lock_guard guard(FLock);
    FArmed = true;
}

bool TTransThread::Disarm() {
    std::lock_guard guard(FLock);
    return std::exchange(FArmed, false);
}

void TTransThread::Wake() { Event.SetEvent(); }

void TTransThread::Execute() {
    for (;;) {
        Event.WaitFor();
        // Reset before the armed flag is read, so a Wake arriving later causes another pass.
        Event.ResetEvent();
        if (FTerminated) return;
        bool armed = false;
        {
            std::lock_guard guard(FLock);
            std::swap(armed, FArmed);
        }
        ++FWakeUps;
        if (!armed) continue;
        ++FMoves;
        YS->Move(YS->FinalPos);
        XS->Move(XS->FinalPos);
    }
}

}  // namespace zentrel
