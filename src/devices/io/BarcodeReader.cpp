#include "devices/io/BarcodeReader.h"

#include <QApplication>
#include <QKeyEvent>
#include <cmath>
#include <memory>

#include "platform/WindowHandles.h"

namespace zentrel {

namespace {
std::unique_ptr<TBarcode> listener;
}

TBarcode* Barcode() { return listener.get(); }

void StartBarcodeReader() {
    listener = std::make_unique<TBarcode>();
    SetBarcodeSource(listener.get());
}

void StopBarcodeReader() {
    if (BarcodeSource() == listener.get()) SetBarcodeSource(nullptr);
    listener.reset();
}

TBarcode::TBarcodeEvent::TBarcodeEvent(TBarcode* owner) : Owner(owner) {
    if (Owner) Owner->Events.append(this);
}

TBarcode::TBarcodeEvent::~TBarcodeEvent() {
    if (Owner) Owner->Events.removeAll(this);
}

TBarcode::TBarcode(TClock clock) : FClock(clock ? std::move(clock) : TClock(&Now)) {
    if (qApp) qApp->installEventFilter(this);
}

TBarcode::~TBarcode() {
    for (TBarcodeEvent* subscriber : Events) subscriber->Owner = nullptr;
}

bool TBarcode::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the filter once for the window and again for each
    // widget it is passed to; a character that was passed on leaves the
    // listener idle, and an idle listener passes everything but STX, so
    // seeing it again changes nothing.
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && TakeChar(text.at(0))) return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TBarcode::TakeChar(QChar c) {
    if (c == STX) {
        Code.clear();
        StartText = true;
        BarcodeTime = FClock();
        return true;
    }
    if (!StartText) return false;
    if (!WithinCodeTime()) {
        StartText = false;
        return false;
    }
    if (c == ETX) {
        // Cleared first, so keys typed while a subscriber shows a dialog are typed.
        StartText = false;
        Deliver();
        return true;
    }
    Code += c;
    return true;
}

bool TBarcode::WithinCodeTime() const {
    // Whole seconds, counted in milliseconds so that day fractions do not
    // turn 6 s into 5.999.
    const auto ms = std::llround((FClock() - BarcodeTime) * 86400000.0);
    return ms / 1000 < CodeSeconds;
}

void TBarcode::Deliver() {
    const QString code = Code;
    // A handler may free subscribers (itself included): only those still
    // subscribed are called.
    const QList<TBarcodeEvent*> subscribers = Events;
    for (TBarcodeEvent* subscriber : subscribers)
        if (Events.contains(subscriber) && subscriber->OnBarcode) subscriber->OnBarcode(code);
    if (const HWND window = ActiveWindowHandle()) PostMessage(window, WM_BARCODE, 0, 0);
}

}  // namespace zentrel
