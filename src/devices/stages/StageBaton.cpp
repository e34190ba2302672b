#include "devices/stages/StageBaton.h"

namespace zentrel {

TStageBaton::TStageBaton() { Baton.SetEvent(); }

void TStageBaton::RegisterWindow(TGizmo* stage, HWND window) {
    std::lock_guard guard(BatonCritSection);
    FWindows.emplace_back(stage, window);
}

bool TStageBaton::GetBaton(TGizmo* Expector) {
    for (;;) {
        {
            std::lock_guard guard(BatonCritSection);
            if (BatonHolder == Expector) return true;
            if (!BatonHolder) {
                BatonHolder = Expector;
                Baton.ResetEvent();
                return true;
            }
            AskHolderToLeave();
        }
        // A release between leaving the lock and this wait leaves the event
        // set, so it is not missed.
        Baton.WaitFor();
    }
}

void TStageBaton::ReleaseBaton(TGizmo* Holder) {
    std::lock_guard guard(BatonCritSection);
    if (!Holder || Holder != BatonHolder) return;
    BatonHolder = nullptr;
    Baton.SetEvent();
}

TGizmo* TStageBaton::Holder() const {
    std::lock_guard guard(BatonCritSection);
    return BatonHolder;
}

void TStageBaton::AskHolderToLeave() {
    for (const auto& [stage, window] : FWindows)
        if (stage == BatonHolder) PostMessage(window, WM_CLEARREDZONE);
}

}  // namespace zentrel
