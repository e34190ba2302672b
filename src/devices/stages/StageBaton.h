#pragma once
// The baton of the two-sided stage: the exclusive right of one side to enter
// the red zone, the middle zone both sides share.
//
// A side's worker asks with GetBaton before a move into the zone and gives
// it back with ReleaseBaton after a move that left the zone. When the other
// side holds the baton, the asker posts WM_CLEARREDZONE to every window
// registered for the holder's stage (in registration order), then waits for
// the next release and asks again; the window has the holder leave the zone.
// The baton is never taken from a holder by force.
//
// Threads: GetBaton and ReleaseBaton run on the stages' workers. The holder
// is read and written only under BatonCritSection, which is never held while
// waiting. A release wakes every waiter; each retries under the lock and a
// late one finds the baton taken, posts again and waits again. Baton counts
// the releases rather than holding a flag that the next taker resets: with
// a flag, a waiter that had not yet run when the first one took the baton
// and reset it would sleep through the release that concerned it. A waiter
// notes the count under the lock, so a release between its leaving the lock
// and its wait is not missed either. Windows are registered at set-up,
// before any stage asks. A waiter gives up when its stage's worker is told
// to stop (TGizmo::StopToken), so a stage can be freed while it waits.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

#include "platform/Messages.h"

namespace zentrel {

class TGizmo;

class TStageBaton {
public:
    TStageBaton() = default;
    TStageBaton(const TStageBaton&) = delete;
    TStageBaton& operator=(const TStageBaton&) = delete;

    // The window of the instrument whose stage is `stage`.
    void RegisterWindow(TGizmo* stage, HWND window);
    // Returns True once Expector holds the baton, False when Expector's
    // worker was told to stop while it waited (the baton is not taken).
    bool GetBaton(TGizmo* Expector);
    // Frees the baton when Holder holds it; otherwise changes nothing.
    void ReleaseBaton(TGizmo* Holder);
    TGizmo* Holder() const;

private:
    // The releases of the baton, counted.
    class TReleases {
    public:
        uint64_t Count() const;
        void Add();
        // Waits until the count has passed seen (True) or stop is requested
        // first (False).
        bool WaitPast(uint64_t seen, std::stop_token stop);

    private:
        mutable std::mutex FLock;
        std::condition_variable_any FChanged;
        uint64_t FCount = 0;
    };

    void AskHolderToLeave();

    mutable std::mutex BatonCritSection;
    TGizmo* BatonHolder = nullptr;  // guarded by BatonCritSection
    TReleases Baton;
    std::vector<std::pair<TGizmo*, HWND>> FWindows;
};

}  // namespace zentrel
