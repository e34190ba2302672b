// The ordered shut-down: stop the scans, ask each window's safety question,
// start the exit watchdog, send every stage home and wait for it, close the
// front panel, the instrument windows and this window.

#include <algorithm>

#include "app/shell/ExitWatchdog.h"
#include "app/shell/StealthForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/windows/EventWait.h"
#include "devices/instrument/Device.h"

namespace zentrel {

LRESULT TStealth::CloseRequest(WPARAM wParam, LPARAM) {
    if (FShuttingDown) return 0;
    if (Remote && wParam != 1) {
        Remote->FocusPanel();
        return 0;
    }
    const std::vector<TAcqForm*> windows = DeviceList.Windows();
    for (TAcqForm* w : windows) w->Instrument->GetColonies->Kill();
    if (Remote) Remote->SetSafetyChecked(false);
    for (TAcqForm* w : windows) w->SafetyChecked = false;
    for (TAcqForm* w : windows) {
        if (!w->SafetyCheck()) return 0;
        w->SafetyChecked = true;
    }
    FShuttingDown = true;
    FOptions.StartWatchdog ? FOptions.StartWatchdog(FOptions.WatchdogSeconds)
                           : StartExitWatchdog(FOptions.WatchdogSeconds);
    SendStagesHome();
    if (Remote) {
        Remote->SetSafetyChecked(true);
        Remote->ClosePanel();
        Remote.reset();
    }
    for (TAcqForm* w : DeviceList.Windows()) w->close();
    close();
    return 0;
}

// Waits answering the windows' messages, so that the holder of the
// two-sided stage's baton leaves the shared zone for the other side; the
// waits together last at most HomeWait.
void TStealth::SendStagesHome() {
    std::vector<QPointer<TAcqForm>> windows;
    for (TAcqForm* w : DeviceList.Windows()) windows.emplace_back(w);
    for (const QPointer<TAcqForm>& w : windows) w->Instrument->GoHome();
    const auto deadline = std::chrono::steady_clock::now() + FOptions.HomeWait;
    for (const QPointer<TAcqForm>& w : windows) {
        TGizmo* stage = w ? w->Instrument->Gear() : nullptr;
        if (!stage) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        WaitAnsweringMessages(stage->EndMove_Event, std::max(left, std::chrono::milliseconds(0)));
    }
}

}  // namespace zentrel
