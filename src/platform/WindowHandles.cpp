/*
 * Finds message handles by looking through a window's direct children for a TMessageWindow; the
 * active-window and by-class lookups both go through WindowHandle.
 */
#include "platform/WindowHandles.h"

#include <QApplication>

#include "platform/FormClass.h"

namespace zentrel {

HWND WindowHandle(const QWidget* window) {
    if (!window) return 0;
    for (QObject* child : window->children())
        if (auto* messages = dynamic_cast<TMessageWindow*>(child)) return messages->Handle();
    return 0;
}

HWND ActiveWindowHandle() { return WindowHandle(QApplication::activeWindow()); }

HWND FindWindowByClass(const QString& className) {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (FormClass(*window) != className) continue;
        // A window of the right class without a handle does not end the search; a later one may
        // have it.
        if (const HWND handle = WindowHandle(window)) return handle;
    }
    return 0;
}

}  // namespace zentrel
