#pragma once
// The message handle of a window. A top-level window that receives window
// messages makes its TMessageWindow a direct child object of itself; the
// first such child is the window's handle. Messages "to the active window"
// go to the handle of the application's active top-level window.
// Main thread only.

#include <QWidget>

#include "platform/Messages.h"

namespace zentrel {

// The handle of the window's own message window, 0 when it has none.
HWND WindowHandle(const QWidget* window);
// The handle of the active top-level window, 0 when none is active or it
// receives no messages.
HWND ActiveWindowHandle();
// The handle of the first top-level window whose form class (FormClass.h)
// is className and that receives messages; 0 when there is none.
HWND FindWindowByClass(const QString& className);

}  // namespace zentrel
