/*
 * Passes the baton between stages by a loop of try, ask and wait. A failed try posts the request
 * and notes the release count under one lock, then sleeps until ReleaseBaton raises that count or
 * the worker is stopped.
 */
#include "devices/stages/StageBaton.h"

#include "devices/stages/Gizmo.h"

namespace zentrel {

void TStageBaton::RegisterWindow(TGizmo* stage, HWND window) {
    std::lock_guard guard(BatonCritSection);
    FWindows.emplace_back(stage, window);
}

bool TStageBaton::GetBaton(TGizmo* Expector) {
    const std::stop_token stop = Expector->StopToken();
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard guard(BatonCritSection);
            // Holding is not counted: repeated calls succeed at once, and a single ReleaseBaton
            // frees the baton.
            if (BatonHolder == Expector) return true;
            if (!BatonHolder) {
                BatonHolder = Expector;
                return true;
            }
            AskHolderToLeave();
            seen = Baton.Count();
        }
        // If seen was 4 and a release has already made the count 5, this returns immediately and
        // the loop tries again.
        if (!Baton.WaitPast(seen, stop)) return false;
    }
}

void TStageBaton::ReleaseBaton(TGizmo* Holder) {
    std::lock_guard guard(BatonCritSection);
    if (!Holder || Holder != BatonHolder) return;
    BatonHolder = nullptr;
    Baton.Add();
}

TGizmo* TStageBaton::Holder() const {
    std::lock_guard guard(BatonCritSection);
    return BatonHolder;
}

uint64_t TStageBaton::TReleases::Count() const {
    std::lock_guard guard(FLock);
    return FCount;
}

void TStageBaton::TReleases::Add() {
    {
        std::lock_guard guard(FLock);
        ++FCount;
    }
    FChanged.notify_all();
}

bool TStageBaton::TReleases::WaitPast(uint64_t seen, std::stop_token stop) {
    std::unique_lock lock(FLock);
    // The result is the condition's final value, so a release already counted yields true even
    // when stop is requested.
    return FChanged.wait(lock, stop, [&] { return FCount != seen; });
}

// The caller holds BatonCritSection, which keeps BatonHolder steady during the loop.
void TStageBaton::AskHolderToLeave() {
    for (const auto& [stage, window] : FWindows)
        if (stage == BatonHolder) PostMessage(window, WM_CLEARREDZONE);
}

}  // namespace zentrel
