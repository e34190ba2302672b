/*
 * Keeps the position and maximum of a long task and turns them into changes for a progress form on
 * the main thread. Calls pass through Send, which applies the change directly for an owner on the
 * main thread and otherwise queues it in the shared link and posts a message. Bar updates are
 * limited by time in UpdateBar. The link's lock settles the race between a form still being made
 * and an owner already being destroyed.
 */
#include "core/windows/ProgressWndThread.h"

#include <QApplication>
#include <algorithm>
#include <chrono>

#include "core/windows/BusyEventPump.h"
#include "core/windows/ProgressForm.h"
#include "platform/Messages.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The cast gives null both without an application and with one that has no widgets.
bool HasWidgetApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Makes the form on the main thread unless its owner is gone meanwhile.
TProgressForm* MakeForm(const QString& title, bool showCancel,
                        const std::shared_ptr<TProgressLink>& link) {
    // The lock covers the check and the creation, so the destructor sees either a finished handle
    // to close or stops the form from being made. Ready is set last, when the handle can be used.
    std::lock_guard guard(link->Lock);
    if (link->OwnerGone) return nullptr;
    auto* form = new TProgressForm(title, showCancel, link);
    link->Wnd = form->Handle();
    link->Ready.SetEvent();
    return form;
}

}  // namespace

TProgressWndThread::TProgressWndThread(const QString& ATitle, double AMax, bool AShowCancel,
                                       TTickSource ticks)
    : FLink(std::make_shared<TProgressLink>()),
      FTicks(ticks ? std::move(ticks) : GetTickCount),
      FOnMainThread(IsMainThread()),
      fMax(AMax > 0 ? AMax : 1),
      FLastSendTick(FTicks()) {
    if (!HasWidgetApplication()) return;
    if (FOnMainThread) {
        FForm = MakeForm(ATitle, AShowCancel, FLink);
        FPump = std::make_unique<TBusyEventPump>(FForm, UpdateIntervalMs, FTicks);
        FPump->Pump(true);
        return;
    }
    // The lambda holds copies and the link, not this, because it may run after the owner has given
    // up waiting and been destroyed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [ATitle, AShowCancel, link = FLink] { MakeForm(ATitle, AShowCancel, link); },
        Qt::QueuedConnection);
    FLink->Ready.WaitFor(std::chrono::milliseconds(ReadyTimeoutMs));
}

TProgressWndThread::~TProgressWndThread() {
    if (FOnMainThread) {
        delete FForm;
        return;
    }
    // Pending changes are dropped, and the close message is posted outside the lock.
    HWND wnd = 0;
    {
        std::lock_guard guard(FLink->Lock);
        FLink->OwnerGone = true;
        FLink->Pending.clear();
        wnd = FLink->Wnd;
    }
    if (wnd != 0) PostMessage(wnd, TProgressForm::WM_CLOSEPROGRESS);
}

bool TProgressWndThread::HasWindow() const {
    return FLink->Wnd != 0;
}

bool TProgressWndThread::FCancelled() const {
    return FLink->Cancelled;
}

// The change is queued before its message is posted, so the form finds it when the message
// arrives.
void TProgressWndThread::Send(const TProgressChange& change) {
    if (!HasWindow()) return;
    if (FOnMainThread) {
        FForm->Apply(change);
        return;
    }
    HWND wnd = 0;
    {
        std::lock_guard guard(FLink->Lock);
        FLink->Pending.push_back(change);
        wnd = FLink->Wnd;
    }
    PostMessage(wnd, TProgressForm::WM_APPLYCHANGES);
}

void TProgressWndThread::SetTitle(const QString& ATitle) {
    Send({TProgressChange::pcTitle, ATitle, 0});
    if (FPump) FPump->Pump();
}

void TProgressWndThread::SetText(const QString& AText) {
    Send({TProgressChange::pcText, AText, 0});
    if (FPump) FPump->Pump();
}

void TProgressWndThread::SetMax(double AMax) {
    fMax = AMax > 0 ? AMax : 1;
    UpdateBar(true);
}

// Texts are sent at each call; only the bar is limited. Reaching the maximum forces the update, so
// a last step within 30 ms still shows a full bar.
void TProgressWndThread::SetPosition(double AValue, const QString& AText) {
    fPos = AValue;
    if (!AText.isEmpty()) Send({TProgressChange::pcText, AText, 0});
    UpdateBar(fPos >= fMax);
}

void TProgressWndThread::StepBy(double ADelta, const QString& AText) {
    SetPosition(fPos + ADelta, AText);
}

void TProgressWndThread::StepIt(const QString& AText) {
    StepBy(1, AText);
}

// Unlike SetMax, an AMax of 0 or less keeps the old maximum. Cancelled is cleared before the
// button is enabled, so a new press is not wiped out.
void TProgressWndThread::Restart(const QString& ATitle, double AMax) {
    Send({TProgressChange::pcTitle, ATitle, 0});
    Send({TProgressChange::pcText, ATitle, 0});
    if (AMax > 0) fMax = AMax;
    fPos = 0;
    FLink->Cancelled = false;
    Send({TProgressChange::pcEnableCancel, QString(), 0});
    UpdateBar(true);
}

void TProgressWndThread::UpdateBar(bool force) {
    if (!HasWindow()) return;
    const uint32_t now = FTicks();
    // The unsigned difference stays right when the tick counter wraps around.
    if (force || now - FLastSendTick >= UpdateIntervalMs) {
        // Position 3 of 8 gives 3 * 1000 / 8 = 375; values outside the range stop at 0 or 1000.
        const double bar = std::clamp(fPos * TProgressForm::BarRange / fMax, 0.0,
                                      double(TProgressForm::BarRange));
        Send({TProgressChange::pcBar, QString(), static_cast<int>(Round(bar))});
        FLastSendTick = now;
    }
    if (FPump) FPump->Pump(force);
}

}  // namespace zentrel
