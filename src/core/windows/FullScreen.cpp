/*
 * Toggles full screen with the window's own frameless flag as the record of which way to go. State
 * and Bounds belong to the caller and must be kept unchanged from entering to leaving.
 */
#include "core/windows/FullScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zentrel {

void ToggleFullScreen(QWidget& Window, Qt::WindowStates& State, QRect& Bounds) {
    if (!(Window.windowFlags() & Qt::FramelessWindowHint)) {
        State = Window.windowState();
        Bounds = (State & Qt::WindowMaximized) ? Window.normalGeometry() : Window.geometry();
        QScreen* nearest = QGuiApplication::screenAt(Window.frameGeometry().center());
        if (!nearest) nearest = Window.screen();
        Window.setWindowFlag(Qt::FramelessWindowHint, true);
        Window.setWindowState(Qt::WindowNoState);
        Window.setGeometry(nearest->geometry());
        // Changing a window flag hides the widget in Qt, so both ways have to end with show().
        Window.show();
        return;
    }
    Window.setWindowFlag(Qt::FramelessWindowHint, false);
    if (State & Qt::WindowMaximized) {
        Window.setGeometry(Bounds);
        Window.setWindowState(Qt::WindowMaximized);
    } else {
        Window.setWindowState(Qt::WindowNoState);
        Window.setGeometry(Bounds);
    }
    Window.show();
}

}  // namespace zentrel
