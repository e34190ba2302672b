#pragma once
// Keeps one window painted and answering while the main thread is busy with
// long work that does not return to the event loop: the work calls Pump now
// and then, which processes pending events at most once per interval.
// While it does, user input meant for any other window is dropped, because
// those windows are not meant to answer before the work ends; timers and
// posted messages of other windows do run.
//
// Threads: main thread only.

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "platform/TickCount.h"

namespace zentrel {

class TBusyEventPump {
public:
    TBusyEventPump(QWidget* window, uint32_t intervalMs, TTickSource ticks);
    // Processes pending events when the interval has passed since the last
    // time, or at once when forced.
    void Pump(bool force = false);

private:
    QPointer<QWidget> FWindow;
    uint32_t FIntervalMs;
    TTickSource FTicks;
    uint32_t FLastTick;
};

}  // namespace zentrel
