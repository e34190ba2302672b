// The tool bar's own buttons and the answers to another instance of the
// program.

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "app/instrument/AcqForm.h"
#include "database/windows/SQLMenu.h"

namespace zentrel {

void TAcqForm::ExitBtnClick() { close(); }

void TAcqForm::DBLabelClick() { SQLMenuForm().Execute(DBLabel, true); }

void TAcqForm::DangerButtonClick() {
    DangerButton->hide();
    DangerButton->setToolTip(QString());
}

LRESULT TAcqForm::UMAppIDCheck(WPARAM, LPARAM) { return ZentrelAppID; }

// The handle goes only to a sender that passes this program's ID in wParam; other values get 0.
LRESULT TAcqForm::UMGetAppHandle(WPARAM wParam, LPARAM) {
    return wParam == static_cast<WPARAM>(ZentrelAppID) ? static_cast<LRESULT>(Handle()) : 0;
}

LRESULT TAcqForm::UMRestoreApplication(WPARAM, LPARAM) {
    if (windowState() & Qt::WindowMinimized) {
        // Only the minimized flag is taken away, so a window that was maximized before comes back
        // maximized. Raising and activating follow in either case, for a window merely covered by
        // others.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    raise();
    activateWindow();
    return 0;
}

}  // namespace zentrel
