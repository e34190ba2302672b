#pragma once
// A small always-on-top progress window for long work: its owner creates it,
// advances it step by step, reads whether the operator pressed Cancel and
// frees it when the work ends (also after a cancel).
//
// Threads: the window is a widget on the main thread (TProgressForm).
// - An owner on the main thread changes it directly. While it computes, the
//   window stays painted and its Cancel answers because every call processes
//   pending events, at most once per 30 ms (TBusyEventPump); input for other
//   windows is dropped meanwhile.
// - An owner on another thread reaches it by posted messages, in the order of
//   its calls; it never waits for the main thread except at creation (at
//   most 5000 ms for the window to exist).
// When the window could not be made (no widget application, or the main
// thread did not answer) every call does nothing and FCancelled stays false;
// a window made later is used from then on.
//
// The bar shows FPos / FMax on 0 .. 1000. Updates come at most once per 30 ms,
// except forced ones: SetMax, Restart, and the step that reaches the maximum.

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/TickCount.h"

namespace zentrel {

class TBusyEventPump;
class TProgressForm;
struct TProgressChange;
struct TProgressLink;

class TProgressWndThread {
public:
    static constexpr uint32_t UpdateIntervalMs = 30;
    static constexpr int ReadyTimeoutMs = 5000;

    // AMax <= 0 counts as 1. ticks replaces the millisecond clock in tests.
    TProgressWndThread(const QString& ATitle, double AMax, bool AShowCancel,
                       TTickSource ticks = {});
    ~TProgressWndThread();
    TProgressWndThread(const TProgressWndThread&) = delete;
    TProgressWndThread& operator=(const TProgressWndThread&) = delete;

    void SetTitle(const QString& ATitle);
    void SetText(const QString& AText);
    void SetMax(double AMax);
    // A non-empty AText replaces the label text.
    void SetPosition(double AValue, const QString& AText = QString());
    void StepBy(double ADelta, const QString& AText = QString());
    void StepIt(const QString& AText = QString());
    // New caption and label, new maximum when AMax > 0, position 0, the cancel
    // request cleared and Cancel usable again.
    void Restart(const QString& ATitle, double AMax);

    // Whether the operator asked to cancel (Cancel pressed or window closed).
    bool FCancelled() const;
    double FMax() const { return fMax; }
    double FPos() const { return fPos; }

private:
    void Send(const TProgressChange& change);
    void UpdateBar(bool force);
    bool HasWindow() const;

    std::shared_ptr<TProgressLink> FLink;
    TTickSource FTicks;
    bool FOnMainThread;
    TProgressForm* FForm = nullptr;  // only with an owner on the main thread
    std::unique_ptr<TBusyEventPump> FPump;
    double fMax;
    double fPos = 0;
    uint32_t FLastSendTick;
};

}  // namespace zentrel
