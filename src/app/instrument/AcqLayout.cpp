// Showing, activation, layout and full screen of the instrument window.

#include <QBoxLayout>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/instrument/AcqForm.h"
#include "core/windows/FullScreen.h"
#include "core/windows/PaneDock.h"
#include "devices/instrument/Device.h"

namespace zentrel {

namespace {

// The first of two neighbours gets Width of their shared size (at least 30).
void SetFirstSize(QSplitter* splitter, int Width) {
    // value() gives 0 for an index past the end, so a splitter with fewer than two panes, or one
    // that has no extent yet, ends at the check below and keeps its sizes.
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0) return;
    // The inner max keeps the upper bound from dropping below 30, since std::clamp is undefined
    // when its bounds cross. A total of 800 with Width 790 gives 770 and 30; a total of 50 gives
    // 30 and 20.
    const int first = std::clamp(Width, 30, std::max(30, total - 30));
    splitter->setSizes({first, total - first});
}

}  // namespace

void TAcqForm::FormShow() {
    if (TGizmo* stage = Instrument->Gear()) stage->Park();
    ApplyStoredGeometry();
    ShowInstrumentName();
}

// [MainForm] geometry; a window whose left or top edge lies off the desktop
// opens at the desktop's top left, so that it is never out of reach.
void TAcqForm::ApplyStoredGeometry() {
    // The virtual geometry spans all monitors, so its left or top can be negative and a window on
    // a second screen keeps its place.
    const QRect desktop = screen() ? screen()->virtualGeometry() : QRect(0, 0, 1600, 1000);
    int left = Settings().Read("MainForm", "Left", x()).toInt();
    int top = Settings().Read("MainForm", "Top", y()).toInt();
    if (left < desktop.left() || left > desktop.left() + desktop.width() || top < desktop.top() ||
        top > desktop.top() + desktop.height()) {
        left = desktop.left();
        top = desktop.top();
    }
    move(left, top);
    // 2 is maximized, 1 minimized, and any other value opens normally. The stored width and height
    // are applied only when the window is not maximized.
    const int state = Settings().Read("MainForm", "WindowState").toInt();
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
        resize(Settings().Read("MainForm", "Width", width()).toInt(),
               Settings().Read("MainForm", "Height", height()).toInt());
    }
    SetFirstSize(BottomSplitter, Settings().Read("MainForm", "TopPanelHeight", TopPanel->height()).toInt());
    // One width serves both splitters, so the plate column lines up in the live row and the row
    // below it.
    const int plateWidth = Settings().Read("MainForm", "LivePlateWidth", LivePlatePanel->width()).toInt();
    SetFirstSize(LiveSplitter, plateWidth);
    SetFirstSize(CentralSplitter, plateWidth);
}

void TAcqForm::ShowInstrumentName() {
    // The cast is unchecked: StatusPanels[2] is declared as a plain QWidget and must be built as a
    // QLabel.
    static_cast<QLabel*>(StatusPanels[2])->setText("Instrument: " + Instrument->DeviceName());
}

// The protocol pane follows the active window, unless it floats.
void TAcqForm::FormActivate() {
    RemoteControls.IsOn = false;
    if (PaneDocked(ProtocolPane) && !DockClient(ProjectPanel)) DockPane(ProtocolPane, ProjectPanel);
}

void TAcqForm::FormResize() {
    if (Closing) return;
    // Halving overrides whatever split was set before, stored or dragged: a width of 1000 gives
    // 500 to each side. At 100 pixels or less the split stays as it is.
    if (CentralPanel->width() > 100) {
        SetFirstSize(LiveSplitter, CentralPanel->width() / 2);
        SetFirstSize(CentralSplitter, CentralPanel->width() / 2);
    }
    if (CentralPanel->height() > 100) SetFirstSize(BottomSplitter, CentralPanel->height() / 2);
}

void TAcqForm::TopPanelResize() {
    if (Closing) return;
    SetFirstSize(LiveSplitter, TopPanel->contentsRect().width() / 2);
}

void TAcqForm::BottomPanelResize() {
    if (Closing) return;
    SetFirstSize(CentralSplitter, BottomPanel->contentsRect().width() / 2);
}

void TAcqForm::PageControl1Resize() {}

void TAcqForm::Panel3Resize() { Panel3->update(); }

void TAcqForm::CentralSplitterMoved() { SetFirstSize(LiveSplitter, PlateImagePanel->width()); }

void TAcqForm::BottomSplitterMoved() {}

void TAcqForm::Splitter1Moved() {}

bool TAcqForm::PageControl1UnDock() { return false; }

void TAcqForm::StatusBarDrawPanel(int Panel) {
    if (Panel != 0) return;
    Progress->setGeometry(StatusPanels[0]->rect());
}

void TAcqForm::HideBtnClick() {
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The present width decides, not a flag, so a panel dragged down to 20 pixels or less also
    // counts as hidden and the next click opens it to RightPanelWidth.
    if (sizes.value(1) > 20) {
        Splitter1->setSizes({total - 20, 20});
        HideBtn->setText(QStringLiteral("<<"));
    } else {
        Splitter1->setSizes({total - RightPanelWidth, RightPanelWidth});
        HideBtn->setText(QStringLiteral(">>"));
    }
}

void TAcqForm::FullScreenBtnClick() {
    SetFullScreen();
    // SetFullScreen has already flipped the flag, so the caption names what the next click does.
    FullScreenBtn->setText(FullScreen ? tr("Normal") : tr("Full Screen"));
}

// Entering keeps the state and bounds; leaving restores them.
void TAcqForm::SetFullScreen() {
    FullScreen = !FullScreen;
    ToggleFullScreen(*this, FSws, FSrect);
}

}  // namespace zentrel
