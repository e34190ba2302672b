#pragma once
// The hourglass cursor for the life of the object, restored however the
// scope is left. Nothing happens in a process without a GUI application.

#include <QCursor>
#include <QGuiApplication>

namespace zentrel {

class TBusyCursor {
public:
    TBusyCursor() : FShown(qGuiApp != nullptr) {
        if (FShown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TBusyCursor() {
        if (FShown) QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool FShown;
};

}  // namespace zentrel
