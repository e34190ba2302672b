#include "platform/WindowHandles.h"

#include <QApplication>

namespace zentrel {

HWND WindowHandle(const QWidget* window) {
    if (!window) return 0;
    for (QObject* child : window->children())
        if (auto* messages = dynamic_cast<TMessageWindow*>(child)) return messages->Handle();
    return 0;
}

HWND ActiveWindowHandle() { return WindowHandle(QApplication::activeWindow()); }

}  // namespace zentrel
