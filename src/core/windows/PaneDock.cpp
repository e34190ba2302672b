/*
 * Moves a widget between a dock site's layout and a window of its own by changing its parent, so
 * the Qt parent pointer is the one record of where the pane lies.
 */
#include "core/windows/PaneDock.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace zentrel {

void DockPane(QWidget* Pane, QWidget* Site) {
    if (!Pane || !Site || Pane->parentWidget() == Site) return;
    QLayout* layout = Site->layout();
    if (!layout) {
        layout = new QVBoxLayout(Site);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    Pane->setParent(Site, Qt::Widget);
    layout->addWidget(Pane);
    Pane->show();
}

void FloatPane(QWidget* Pane) {
    if (!Pane) return;
    // Size and global position are read before setParent, which makes the pane a hidden window and
    // loses its place; hence resize, move and show follow.
    const QSize size = Pane->size();
    const QPoint place = Pane->isWindow() ? Pane->pos() : Pane->mapToGlobal(QPoint(0, 0));
    Pane->setParent(nullptr, Qt::Window);
    Pane->resize(size);
    Pane->move(place);
    Pane->show();
}

bool PaneDocked(const QWidget* Pane) { return Pane && Pane->parentWidget() != nullptr; }

QWidget* DockClient(const QWidget* Site) {
    const QLayout* layout = Site ? Site->layout() : nullptr;
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* w = layout->itemAt(i)->widget(); w && w->parentWidget() == Site) return w;
    return nullptr;
}

}  // namespace zentrel
