// The front panel: making, wiring, showing, closing and freeing it.

#include "app/panels/RemoteControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>

#include "app/instrument/AcqForm.h"
#include "app/shell/StealthForm.h"
#include "core/windows/PaneDock.h"
#include "database/servers/Servers.h"
#include "platform/FormClass.h"

namespace zentrel {

TRemote::TRemote(TStealth& Owner) : QWidget(nullptr), FOwner(Owner) {
    SetFormClass(*this, "TRemote");
    setObjectName(QStringLiteral("Remote"));
    setWindowTitle(tr("Zentrel Front Panel"));
    // The letters must be set before FormCreate, because the object names and the left or right
    // place of the thumbnails are derived from them.
    A.Letter = 'A';
    B.Letter = 'B';
    FMessages = new TMessageWindow(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // Only the barcode message is handled; any other is answered with 0.
            return msg == WM_BARCODE ? WMBarcode(wParam, lParam) : 0;
        },
        this);
    FormCreate();
}

TRemote::~TRemote() { FormDestroy(); }

HWND TRemote::Handle() const { return FMessages->Handle(); }

// A top-level window without a parent widget has a task-bar entry of its own.
void TRemote::FormCreate() {
    BuildToolBar();
    BuildBody();
    // The label is registered here and taken out again in FormClose or FormDestroy, so that the
    // server list does not keep a pointer to a freed label.
    Servers().AddLabel(DBLabel);
}

// Both sides are wired before the panel is shown, since showing it runs FormShow and can activate
// the window.
void TRemote::Wire(TAcqForm& SideA, TAcqForm& SideB) {
    WireSide(A, SideA);
    WireSide(B, SideB);
    setWindowState(Qt::WindowMaximized);
    show();
}

void TRemote::WireSide(TRemoteSide& Side, TAcqForm& Window) {
    Side.Window = &Window;
    // The window receives plain pointers to controls the panel owns. FormDestroy has to clear them
    // before the controls go.
    TRemoteControls& c = Window.RemoteControls;
    c.Exists = true;
    c.PlateImage = Side.PlateImage;
    c.LaserImage = Side.LaserImage;
    c.ThumbView = Side.ThumbView;
    c.LaserExposure = Side.LaserExposure;
    c.Zoom1 = Side.Zoom1;
    c.Zoom2 = Side.Zoom2;
    c.Zoom4 = Side.Zoom4;
    c.LiveLaserBtn = Side.LiveLaserBtn;
    c.LaserBtn = Side.LaserBtn;
    c.AutoExposureBox = Side.AutoExposureBox;
    c.MagicNumberBar = Side.MagicNumberBar;
    Window.MagicNumberCheck->Add(Side.MagicNumberBar);
    {
        // The new range and value come from the window, so the bar must not signal them back as if
        // the user had moved it.
        const QSignalBlocker quiet(Side.MagicNumberBar);
        Side.MagicNumberBar->setRange(Window.MagicNumberEdit->minimum(), Window.MagicNumberEdit->maximum());
        Side.MagicNumberBar->setValue(Window.MagicNumberEdit->value());
    }
    const QSignalBlocker quiet(Side.AutoExposureBox);
    Side.AutoExposureBox->setChecked(Window.AutoExposureBox->isChecked());
    // The bar is of use only with auto exposure on, so it follows that box.
    Side.MagicNumberBar->setVisible(Window.AutoExposureBox->isChecked());
}

void TRemote::FormShow() {
    // A docked pane is left alone; a floating one is shown along with the panel.
    if (QWidget* pane = Pane(); pane && !PaneDocked(pane)) pane->show();
}

void TRemote::FocusPanel() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TRemote::ShowPlateName(int Side, const QString& Name) {
    // Any index other than 0 (side A) or 1 (side B) is ignored.
    if (Side == 0 || Side == 1) (Side == 0 ? A : B).PlateName->setText(Name);
}

QWidget* TRemote::Pane() const { return FOwner.Protocol.data(); }

void TRemote::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event at each restore too, but FormShow is to run only the first time.
    if (FShown) return;
    FShown = true;
    FormShow();
}

void TRemote::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TRemote::closeEvent(QCloseEvent* event) {
    // The first close is normally refused and only asks for the shut-down. Once SafetyChecked is
    // set, a second close passes through here and releases the pane.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

// The shut-down of the whole program is the hidden main window's: it sets
// SafetyChecked and closes the panel when every check has passed.
bool TRemote::FormCloseQuery() {
    if (SafetyChecked) return true;
    // Posted and not sent, so this close event is finished before the main window starts its
    // checks.
    PostMessage(FOwner.Handle(), WM_CLOSEREQUEST, 1, 0);
    return false;
}

// The hidden main window frees the panel after closing it.
void TRemote::FormClose() {
    Servers().RemoveLabel(DBLabel);
    ReleasePane();
}

void TRemote::FormDestroy() {
    // Guards against a second run, as the destructor calls this as well.
    if (FDestroyed) return;
    FDestroyed = true;
    // Taken off first, so that the pane leaving the dock site below no longer reaches eventFilter.
    ProjectPanel->removeEventFilter(this);
    Servers().RemoveLabel(DBLabel);
    // Must happen before the base destructor deletes the child widgets, or a docked pane would be
    // deleted with ProjectPanel.
    ReleasePane();
    for (TRemoteSide* side : {&A, &B}) {
        // Window is a QPointer and is null when the instrument window was never wired or has
        // already gone.
        if (!side->Window) continue;
        side->Window->RemoteControls = TRemoteControls();
        side->Window->MagicNumberCheck->Remove(side->MagicNumberBar);
    }
}

void TRemote::ReleasePane() {
    QWidget* pane = Pane();
    // Only a pane docked here is moved; a floating one stays put. This also makes the second call,
    // from FormDestroy after FormClose, harmless.
    if (!pane || pane->parentWidget() != ProjectPanel) return;
    // Without side A's window the pane becomes a top-level widget with no parent, so it still
    // survives the panel.
    if (A.Window) DockPane(pane, A.Window->ProjectPanel);
    else pane->setParent(nullptr);
}

std::unique_ptr<TRemotePanel> MakeRemote(TStealth& Owner, TAcqForm& SideA, TAcqForm& SideB) {
    auto panel = std::make_unique<TRemote>(Owner);
    panel->Wire(SideA, SideB);
    return panel;
}

}  // namespace zentrel
