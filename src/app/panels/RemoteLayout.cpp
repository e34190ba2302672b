// The front panel's activation, docking, layout and full screen.

#include <QChildEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include "app/instrument/AcqForm.h"
#include "app/panels/RemoteControl.h"
#include "app/shell/Pictures.h"
#include "core/windows/FullScreen.h"
#include "core/windows/PaneDock.h"

namespace zentrel {

// The windows draw into the panel from now on, and draw what they show at
// once, so that the panel does not show an older plate until the next
// drawing.
void TRemote::FormActivate() {
    for (TRemoteSide* side : {&A, &B})
        if (side->Window) side->Window->RemoteControls.IsOn = true;
    QWidget* pane = Pane();
    if (PaneDocked(pane) && !DockClient(ProjectPanel)) DockPane(pane, ProjectPanel);
    FormResize();
    for (TRemoteSide* side : {&A, &B}) {
        TAcqForm* window = side->Window;
        if (!window) continue;
        window->DrawPlate();
        if (!window->ScanRunning()) window->FillThumbView();
    }
}

std::optional<QRect> TRemote::FormDockOver(const QWidget* Source) const {
    if (!Source || Source != Pane()) return std::nullopt;
    const int top = ProjectPanel->mapToGlobal(QPoint(0, 0)).y();
    const QPoint left = mapToGlobal(QPoint(width() * 3 / 4, 0));
    const QPoint right = mapToGlobal(QPoint(width(), 0));
    return QRect(QPoint(left.x(), top), QPoint(right.x(), top + ProjectPanel->height()));
}

void TRemote::ProjectPanelDockDrop() {
    ProjectPanel->setFixedWidth(width() / 4);
    FormResize();
}

bool TRemote::ProjectPanelUnDock() {
    ProjectPanel->setFixedWidth(0);
    FormResize();
    return true;
}

// The sides share what the pane and the splitter leave; each side's plate
// image takes half of what its plate name leaves.
void TRemote::FormResize() {
    if (FDestroyed) return;
    const int sides = width() - ProjectPanel->minimumWidth() - Splitter->minimumWidth();
    A.Panel->setFixedWidth(std::max(0, sides / 2));
    layout()->activate();
    for (TRemoteSide* side : {&A, &B})
        side->Top->setFixedHeight(std::max(0, (side->Panel->height() - side->PlateName->height()) / 2));
    layout()->activate();
}

void TRemote::SplitterMoved(int ProjectWidth) {
    ProjectPanel->setFixedWidth(std::clamp(ProjectWidth, 0, width() - Splitter->width()));
    FormResize();
}

// The side's images are cleared; the window draws them anew at the new size.
void TRemote::SideResize(TRemoteSide& Side) {
    for (QLabel* image : {Side.PlateImage, Side.LaserImage}) {
        QPixmap blank(image->size().expandedTo(QSize(1, 1)));
        blank.fill(Qt::white);
        image->setPixmap(blank);
    }
}

void TRemote::FullScreenBtnClick() {
    FullScreen = !FullScreen;
    ToggleFullScreen(*this, FSws, FSrect);
    if (TPictures* pictures = Pictures())
        FullScreenBtn->setIcon(pictures->Icons.Icon(FullScreen ? PictureNormalSize : PictureFullScreen));
}

void TRemote::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

bool TRemote::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == ProjectPanel && (type == QEvent::ChildAdded || type == QEvent::ChildRemoved)) {
        if (!static_cast<QChildEvent*>(event)->child()->isWidgetType() || FDestroyed) return false;
        type == QEvent::ChildAdded ? ProjectPanelDockDrop() : void(ProjectPanelUnDock());
        return false;
    }
    if (watched == Splitter && type == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) return false;
        SplitterMoved(width() - mapFromGlobal(mouse->globalPosition().toPoint()).x() - Splitter->width());
        return true;
    }
    if (watched == DBLabel && type == QEvent::MouseButtonRelease) {
        DBLabelClick();
        return true;
    }
    for (TRemoteSide* side : {&A, &B}) {
        if (watched == side->Part1 && type == QEvent::Resize) SideResize(*side);
        if (watched == side->LaserImage && type == QEvent::MouseButtonDblClick && side->Window)
            side->Window->LiveLaserImageDblClick();
    }
    return SideDragEvent(watched, event);
}

}  // namespace zentrel
