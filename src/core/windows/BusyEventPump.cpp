/*
 * Lets the main thread handle pending events in the middle of long work. Pump limits how often
 * this happens and installs an application-wide filter just for that time, so input for other
 * windows is lost, not delayed.
 */
#include "core/windows/BusyEventPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

namespace zentrel {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// Drops user input for widgets outside one window while it is installed.
class TInputFilter : public QObject {
public:
    explicit TInputFilter(QWidget* window) : FWindow(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TInputFilter() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsUserInput(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        // A child widget is judged by its top-level window; a receiver that is no widget passes.
        return widget != nullptr && widget->window() != FWindow;
    }

private:
    QWidget* FWindow;
};

}  // namespace

// FLastTick is read through FTicks, so it must stay declared after it.
TBusyEventPump::TBusyEventPump(QWidget* window, uint32_t intervalMs, TTickSource ticks)
    : FWindow(window), FIntervalMs(intervalMs), FTicks(ticks ? std::move(ticks) : GetTickCount),
      FLastTick(FTicks()) {}

void TBusyEventPump::Pump(bool force) {
    const uint32_t now = FTicks();
    // Unsigned subtraction survives the wrap of the counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (!force && now - FLastTick < FIntervalMs) return;
    // Stamped before the events run, so an unforced Pump called from one of their handlers returns
    // at once within the interval.
    FLastTick = now;
    if (!FWindow) return;
    TInputFilter filter(FWindow);
    QCoreApplication::processEvents();
    // Work started from a posted event would not see newer posted events
    // (repaints, messages) through processEvents alone.
    QCoreApplication::sendPostedEvents();
}

}  // namespace zentrel
