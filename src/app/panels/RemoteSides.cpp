// The side handlers of the front panel: each passes the operator's action
// on to the side's instrument window, and plates dropped on a side go to
// that window as a drop there.

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/PlateDrag.h"
#include "app/panels/RemoteControl.h"
#include "database/windows/SQLMenu.h"

namespace zentrel {

// The lambdas capture the side by pointer, so it must live as long as its buttons stay connected.
// Each call adds its connections anew: a second call for the same side would run every handler
// twice per click.
void TRemote::ConnectSide(TRemoteSide& Side) {
    TRemoteSide* s = &Side;
    const auto click = [this, s](QAbstractButton* button, void (TRemote::*handler)(TRemoteSide&)) {
        connect(button, &QAbstractButton::clicked, this, [this, s, handler] { (this->*handler)(*s); });
    };
    click(Side.Eject, &TRemote::EjectClick);
    click(Side.RunBtn, &TRemote::RunBtnClick);
    click(Side.StopBtn, &TRemote::StopBtnClick);
    click(Side.SaveBtn, &TRemote::SaveBtnClick);
    click(Side.SideBtn, &TRemote::SideBtnClick);
    click(Side.LiveLaserBtn, &TRemote::LiveLaserBtnClick);
    click(Side.LaserBtn, &TRemote::LaserBtnClick);
    click(Side.AutoExposureBox, &TRemote::AutoExposureBoxClick);
    const std::pair<QToolButton*, int> zooms[] = {{Side.Zoom1, 1}, {Side.Zoom2, 2}, {Side.Zoom4, 4}};
    for (const auto& [button, zoom] : zooms)
        connect(button, &QToolButton::clicked, this, [this, s, z = zoom] { ZoomClick(*s, z); });
    // Unlike clicked, valueChanged also comes when code sets the value, so a change made by the
    // program reaches the window just as one by the operator does.
    connect(Side.LaserExposure, &QSlider::valueChanged, this, [this, s] { LaserExposureChange(*s); });
    connect(Side.MagicNumberBar, &QScrollBar::valueChanged, this, [this, s] { MagicNumberBarChange(*s); });
    for (QWidget* w : std::initializer_list<QWidget*>{Side.Panel, Side.Eject, Side.RunBtn, Side.StopBtn,
                                                      Side.SaveBtn, Side.SideBtn}) {
        // Qt sends drag events only to widgets that accept drops. The filter leads them through
        // eventFilter to SideDragEvent, which looks for the same six widgets: one added here must
        // be added there too.
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
    // These two are watched for other events: a resize of Part1 clears the side's images, and a
    // double click on LaserImage goes to the window.
    Side.Part1->installEventFilter(this);
    Side.LaserImage->installEventFilter(this);
    // These controls belong to the whole panel, so they are wired with side A alone; wiring them
    // for B as well would, for one, toggle the full screen twice per click.
    if (&Side == &A) {
        DBLabel->installEventFilter(this);
        connect(FullScreenBtn, &QToolButton::clicked, this, [this] { FullScreenBtnClick(); });
        connect(CloseBtn, &QToolButton::clicked, this, [this] { CloseBtnClick(); });
    }
}

void TRemote::EjectClick(TRemoteSide& Side) {
    // Done even without a window, so that what the operator types next replaces the old name.
    Side.PlateName->setFocus();
    Side.PlateName->selectAll();
    if (Side.Window) Side.Window->LoadBtnClick();
}

void TRemote::RunBtnClick(TRemoteSide& Side) {
    if (!Side.Window) return;
    // The name must be in the window's plate before the click handler runs, since the panel's edit
    // is a separate field.
    Side.Window->Plate().PlateName = Side.PlateName->text();
    Side.Window->threeinoneClick();
}

// Stops a running scan; with none the scan button is not pressed, which
// would start one.
void TRemote::StopBtnClick(TRemoteSide& Side) {
    if (Side.Window && Side.Window->ScanRunning()) Side.Window->GetColoniesBtnClick();
}

void TRemote::SaveBtnClick(TRemoteSide& Side) {
    if (!Side.Window) return;
    Side.Window->Plate().PlateName = Side.PlateName->text();
    Side.Window->SaveBtnClick();
}

void TRemote::SideBtnClick(TRemoteSide& Side) {
    TAcqForm* window = Side.Window;
    if (!window) return;
    // A maximized or minimized window would not simply take the panel's rectangle, so its state is
    // reset before the geometry is set.
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(geometry());
    window->show();
    window->raise();
    window->activateWindow();
}

void TRemote::LiveLaserBtnClick(TRemoteSide& Side) {
    if (!Side.Window) return;
    // The window's button takes the panel's state first; setChecked emits no clicked signal, so
    // the handler is then called directly.
    Side.Window->LiveLaserBtn->setChecked(Side.LiveLaserBtn->isChecked());
    Side.Window->LiveLaserBtnClick();
}

void TRemote::LaserBtnClick(TRemoteSide& Side) {
    if (!Side.Window) return;
    Side.Window->LaserBtn->setChecked(Side.LaserBtn->isChecked());
    Side.Window->LaserBtnClick();
}

// Sets the zoom and then copies the panel button's state to its counterpart in the window. For
// Zoom 2 these are Side.Zoom2 and window->Zoom2; a value other than 1 or 2 uses the Zoom4 pair.
void TRemote::ZoomClick(TRemoteSide& Side, int Zoom) {
    TAcqForm* window = Side.Window;
    if (!window) return;
    window->SetZoom(Zoom);
    QToolButton* own = Zoom == 1 ? window->Zoom1 : Zoom == 2 ? window->Zoom2 : window->Zoom4;
    QToolButton* panel = Zoom == 1 ? Side.Zoom1 : Zoom == 2 ? Side.Zoom2 : Side.Zoom4;
    own->setChecked(panel->isChecked());
}

void TRemote::LaserExposureChange(TRemoteSide& Side) {
    // A slider emits valueChanged only for a value that differs, so passing on an equal one ends
    // here.
    if (Side.Window) Side.Window->LaserExposure->setValue(Side.LaserExposure->value());
}

void TRemote::AutoExposureBoxClick(TRemoteSide& Side) {
    if (!Side.Window) return;
    Side.Window->AutoExposureBox->setChecked(Side.AutoExposureBox->isChecked());
    Side.Window->AutoExposureBoxClick();
}

// One member of the window's echo guard (docs/front-panel.md).
void TRemote::MagicNumberBarChange(TRemoteSide& Side) {
    TAcqForm* window = Side.Window;
    if (!window) return;
    if (!window->MagicNumberCheck->IsDone(window->MagicNumberEdit))
        window->MagicNumberEdit->setValue(Side.MagicNumberBar->value());
    // The bar is reported to the guard in either case, also when the edit was already done and has
    // not been set.
    window->MagicNumberCheck->Done(Side.MagicNumberBar);
}

bool TRemote::SideDragOver(const QMimeData* Data) const { return TPlateDragObj::ReadFrom(Data).has_value(); }

// Tests the data itself, so it does not depend on the caller having done so; without a window the
// drop has no effect.
void TRemote::SideDragDrop(TRemoteSide& Side, const QMimeData* Source) {
    if (Side.Window && SideDragOver(Source)) Side.Window->CentralPanelDragDrop(Source);
}

// Drags over a side's panel (its controls pass them on) and its tool-bar
// buttons.
bool TRemote::SideDragEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    TRemoteSide* side = nullptr;
    for (TRemoteSide* s : {&A, &B})
        for (QObject* o : std::initializer_list<QObject*>{s->Panel, s->Eject, s->RunBtn, s->StopBtn, s->SaveBtn,
                                                          s->SideBtn})
            if (o == watched) side = s;
    if (!side) return false;
    // The type test above makes this cast valid: Qt's drag enter and drag move events derive from
    // QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!SideDragOver(drop->mimeData())) {
        drop->ignore();
        return true;
    }
    // Drag enter and move have to be accepted too, or Qt would not deliver the drop that follows.
    drop->acceptProposedAction();
    if (type == QEvent::Drop) SideDragDrop(*side, drop->mimeData());
    return true;
}

void TRemote::DBLabelClick() { SQLMenuForm().Execute(DBLabel, true); }

}  // namespace zentrel
