#pragma once
// Full screen of a top-level window, as the instrument window and the front
// panel toggle it. Main thread only.

#include <QRect>
#include <Qt>

class QWidget;

namespace zentrel {

// Entering (the window has a border): State and Bounds keep the window's
// state and bounds (the normal bounds of a maximised window), the border
// goes and the window covers the screen it is nearest to. Leaving: the
// border comes back, then the kept maximised state, or else the kept bounds.
void ToggleFullScreen(QWidget& Window, Qt::WindowStates& State, QRect& Bounds);

}  // namespace zentrel
