/*
 * Lets the user stop a running calibration through a caller's atomic flag while the other enabled
 * windows are disabled. ShowModalish stores the flag's address and disables the windows,
 * BitBtn1Click raises the flag, and HideModalish undoes the disabling, so the two must be called
 * in pairs. Close requests and Escape are swallowed, which leaves the hiding to HideModalish.
 */
#include "cameras/windows/UCalibrationStop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/FormClass.h"

namespace zentrel {

namespace {

constexpr int PictureSide = 64;
std::unique_ptr<TStopCalibration> GStopCalibration;

}  // namespace

TStopCalibration::TStopCalibration(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    SetFormClass(*this, "TStopCalibration");
    setObjectName("StopCalibration");
    setWindowTitle("Stop Calibration");
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    BitBtn1->setIconSize(QSize(PictureSide, PictureSide));
    BitBtn1->setToolTip("Stop the calibration");
    connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BitBtn1, 0, Qt::AlignCenter);
    setMinimumWidth(BitBtn1->sizeHint().width() * 3);
}

void TStopCalibration::ShowModalish(std::atomic<bool>& aAbort) {
    Abort = &aAbort;
    // Cleared before the window appears, so a stop left from an earlier run does not end this one.
    aAbort = false;
    WindowList.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isEnabled()) {
            // Windows already disabled are not listed, so HideModalish leaves them as they were. A
            // second call without HideModalish between would therefore lose the windows disabled
            // by the first.
            w->setEnabled(false);
            WindowList << w;
        }
    show();
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame's size, title bar included, is settled only once the window is shown, so the
        // centring follows show and adjustSize.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    raise();
}

void TStopCalibration::BitBtn1Click() {
    if (Abort) *Abort = true;
}

void TStopCalibration::HideModalish() {
    // The QPointer is null for a window destroyed in the meantime.
    for (const QPointer<QWidget>& w : WindowList)
        if (w) w->setEnabled(true);
    WindowList.clear();
    hide();
}

void TStopCalibration::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void TStopCalibration::keyPressEvent(QKeyEvent* event) {
    // Escape would reject (close) the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CreateStopCalibration() {
    GStopCalibration = std::make_unique<TStopCalibration>();
}

void FreeStopCalibration() {
    GStopCalibration.reset();
}

TStopCalibration* StopCalibration() {
    return GStopCalibration.get();
}

}  // namespace zentrel
