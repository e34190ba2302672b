/*
 * Shows a one-column plate list whose cells are painted by a callback and whose rows can be
 * dragged out as plates. A left press arms a drag and notes its row; moving far enough asks
 * OnStartDrag for that row's plate, packs it and runs the drag through ExecDrag. Releasing the
 * button first disarms it.
 */
#include "app/panels/ProtocolGrid.h"

#include <QDrag>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/instrument/PlateDrag.h"

namespace zentrel {

namespace {

// Hands every cell's painting to the grid's OnDrawCell.
class TCellPainter : public QStyledItemDelegate {
public:
    explicit TCellPainter(TProtocolGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
    // The base painting is not called, so text and selection colours appear only if the callback
    // draws them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (FGrid->OnDrawCell) FGrid->OnDrawCell(*painter, option.rect, index.row());
    }

private:
    TProtocolGrid* FGrid;
};

}  // namespace

QPixmap PlateDragImage(const QString& Name, const QFont& Font) {
    const QFontMetrics metrics(Font);
    // An empty name has no width, and a pixmap without area cannot be painted on.
    QPixmap image(QSize(std::max(1, metrics.horizontalAdvance(Name)), std::max(1, metrics.height())));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(Font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop, Name);
    return image;
}

TProtocolGrid::TProtocolGrid(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    setItemDelegate(new TCellPainter(this));
    ExecDrag = [](QDrag& drag) { drag.exec(Qt::CopyAction); };
}

QDrag* TProtocolGrid::MakeDrag(const TPlateDragObj& Plate) {
    // The grid is the drag's parent, and the drag takes over the MIME data.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    Plate.WriteTo(*data);
    drag->setMimeData(data);
    drag->setPixmap(PlateDragImage(Plate.PlateName, font()));
    drag->setHotSpot(QPoint(0, 0));
    return drag;
}

void TProtocolGrid::mousePressEvent(QMouseEvent* event) {
    QTableWidget::mousePressEvent(event);
    FArmed = event->button() == Qt::LeftButton;
    FPressed = event->position().toPoint();
    // The row is fixed at the press, as the pointer may be over another one when the drag starts;
    // below the last row it is -1.
    FPressedRow = rowAt(FPressed.y());
}

void TProtocolGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!FArmed || !(event->buttons() & Qt::LeftButton)) return QTableWidget::mouseMoveEvent(event);
    // Sideways and vertical travel add up: 3 right and 4 down count as 7. Short moves stop here,
    // so the selection does not follow them.
    if ((event->position().toPoint() - FPressed).manhattanLength() < DragThreshold) return;
    // Cleared before the drag runs, as the drag can swallow the release that would otherwise
    // disarm it.
    FArmed = false;
    const TPlateDragObj plate = OnStartDrag ? OnStartDrag(FPressedRow) : TPlateDragObj{};
    QDrag* drag = MakeDrag(plate);
    ExecDrag(*drag);
    drag->deleteLater();
}

void TProtocolGrid::mouseReleaseEvent(QMouseEvent* event) {
    FArmed = false;
    QTableWidget::mouseReleaseEvent(event);
}

void TProtocolGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    // Right of the column columnAt gives -1, passed on as 0; the row may still be -1.
    if (OnDoubleClick) OnDoubleClick(rowAt(at.y()), std::max(0, columnAt(at.x())));
}

void TProtocolGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // Uses the viewport's width, which leaves out the vertical scroll bar.
    setColumnWidth(0, viewport()->width());
}

}  // namespace zentrel
