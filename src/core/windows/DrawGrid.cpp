/*
 * Lays out, paints and hit-tests the grid from two lists of sizes, fColWidths and fRowHeights. No
 * position is stored: ColLeft and RowTop sum the sizes and subtract the scroll value, and
 * painting, CellRect and the mouse lookups start from them, so what is seen and what is hit agree.
 * A changed size goes through UpdateScrollBars, which refits the scroll ranges and asks for a
 * repaint. A left press near a line stores it in fSizingCol or fSizingRow, and moves then resize
 * it until the release.
 */
#include "core/windows/DrawGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace zentrel {

namespace {

// How near to a line a press starts a resize, in pixels.
constexpr int LineGrip = 2;
// Keeps the grips of neighbouring lines apart: lines are at least 4 + 1 = 5 pixels from each other
// and a grip covers 5 (the line and 2 on either side), so a walk finds at most one line for a
// point.
constexpr int MinimumCellSize = 4;

// Each cell counts with its trailing line: two columns of 64 span 130. An empty range gives 0.
int Span(const std::vector<int>& sizes, int from, int to) {
    int sum = 0;
    for (int i = from; i < to; ++i) sum += sizes[size_t(i)] + TDrawGrid::GridLineWidth;
    return sum;
}

// Walks the cells from..to-1 laid end to end from start, each followed by
// its line, and gives the first for which hit(its start, its size) holds;
// -1 when none.
template <typename Hit>
int FirstCell(const std::vector<int>& sizes, int from, int to, int start, Hit hit) {
    for (int i = from; i < to; start += sizes[size_t(i)] + TDrawGrid::GridLineWidth, ++i)
        if (hit(start, sizes[size_t(i)])) return i;
    return -1;
}

// Whether a cell starting at start holds p, the line after it included.
auto Holds(int p) {
    return [p](int start, int size) { return p >= start && p < start + size + TDrawGrid::GridLineWidth; };
}

// Whether the line after a cell starting at start lies within the grip of p.
auto GripsLine(int p) {
    return [p](int start, int size) { return std::abs(p - (start + size)) <= LineGrip; };
}

}  // namespace

TDrawGrid::TDrawGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

void TDrawGrid::SetColCount(int count) {
    fColWidths.resize(size_t(std::max(count, 0)), fDefaultColWidth);
    // Fixed columns must not outnumber the columns, or FixedWidth would read past the end of
    // fColWidths.
    fFixedCols = std::min(fFixedCols, ColCount());
    UpdateScrollBars();
}

void TDrawGrid::SetRowCount(int count) {
    fRowHeights.resize(size_t(std::max(count, 0)), fDefaultRowHeight);
    UpdateScrollBars();
}

void TDrawGrid::SetFixedCols(int count) {
    // Clamped to the columns that exist now, so the column count has to be set first: on an empty
    // grid the result is 0.
    fFixedCols = std::clamp(count, 0, ColCount());
    UpdateScrollBars();
}

void TDrawGrid::SetDefaultColWidth(int width) {
    fDefaultColWidth = std::max(width, MinimumCellSize);
    std::fill(fColWidths.begin(), fColWidths.end(), fDefaultColWidth);
    UpdateScrollBars();
}

void TDrawGrid::SetDefaultRowHeight(int height) {
    fDefaultRowHeight = std::max(height, MinimumCellSize);
    std::fill(fRowHeights.begin(), fRowHeights.end(), fDefaultRowHeight);
    UpdateScrollBars();
}

void TDrawGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    fColWidths[size_t(col)] = std::max(width, MinimumCellSize);
    UpdateScrollBars();
}

void TDrawGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= RowCount()) return;
    fRowHeights[size_t(row)] = std::max(height, MinimumCellSize);
    UpdateScrollBars();
}

int TDrawGrid::FixedWidth() const { return Span(fColWidths, 0, fFixedCols); }

// Fixed columns ignore the scroll bar; the others start to their right and slide under them. With
// a fixed width of 65 and a scroll value of 10, the first scrolled column is at 55.
int TDrawGrid::ColLeft(int col) const {
    if (col < fFixedCols) return Span(fColWidths, 0, col);
    return FixedWidth() + Span(fColWidths, fFixedCols, col) - horizontalScrollBar()->value();
}

int TDrawGrid::RowTop(int row) const { return Span(fRowHeights, 0, row) - verticalScrollBar()->value(); }

QRect TDrawGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return QRect();
    return QRect(ColLeft(col), RowTop(row), ColWidths(col), RowHeights(row));
}

bool TDrawGrid::MouseToCell(QPoint point, int& col, int& row) const {
    // The x picks the group of columns before the walk, since a scrolled column may lie beneath a
    // fixed one at the same point and only the fixed one is seen there.
    const bool inFixed = point.x() < FixedWidth();
    const int from = inFixed ? 0 : fFixedCols;
    col = FirstCell(fColWidths, from, inFixed ? fFixedCols : ColCount(), ColLeft(from), Holds(point.x()));
    row = FirstCell(fRowHeights, 0, RowCount(), RowTop(0), Holds(point.y()));
    if (col < 0 || row < 0) col = row = -1;
    return col >= 0;
}

int TDrawGrid::ColLineAt(int x) const {
    // Reaches LineGrip past the fixed columns so that the last one's line can be gripped from its
    // right too: with a fixed width of 65 the line is at 64, and x up to 66 grips it.
    const bool inFixed = x < FixedWidth() + LineGrip;
    const int from = inFixed ? 0 : fFixedCols;
    return FirstCell(fColWidths, from, inFixed ? fFixedCols : ColCount(), ColLeft(from), GripsLine(x));
}

int TDrawGrid::RowLineAt(int y) const { return FirstCell(fRowHeights, 0, RowCount(), RowTop(0), GripsLine(y)); }

void TDrawGrid::UpdateScrollBars() {
    const QSize view = viewport()->size();
    const int width = Span(fColWidths, fFixedCols, ColCount());
    const int height = Span(fRowHeights, 0, RowCount());
    // The range is what does not fit beside the fixed columns: 10 scrolled columns of 64 take 650,
    // a view of 300 less 65 fixed leaves 235, so it ends at 415.
    horizontalScrollBar()->setRange(0, std::max(0, width - (view.width() - FixedWidth())));
    horizontalScrollBar()->setPageStep(std::max(1, view.width() - FixedWidth()));
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    viewport()->update();
}

void TDrawGrid::paintEvent(QPaintEvent*) {
    QPainter canvas(viewport());
    // Cells are filled without their trailing pixel, so this background stays visible between them
    // as the grid lines.
    canvas.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const int scrolledLeft = ColLeft(fFixedCols);
    const int fixedWidth = FixedWidth();
    for (int r = 0, top = RowTop(0); r < RowCount() && top < viewport()->height();
         top += RowHeights(r++) + GridLineWidth) {
        if (top + RowHeights(r) <= 0) continue;
        PaintCells(canvas, r, top, 0, fFixedCols, 0, 0);
        PaintCells(canvas, r, top, fFixedCols, ColCount(), scrolledLeft, fixedWidth);
    }
}

void TDrawGrid::PaintCells(QPainter& canvas, int row, int top, int from, int to, int left, int clipLeft) {
    const QRect view = viewport()->rect();
    for (int c = from; c < to && left < view.width(); left += ColWidths(c++) + GridLineWidth) {
        const QRect cell(left, top, ColWidths(c), RowHeights(row));
        QRect visible = cell.intersected(view);
        // Cuts off the part that has slid under the fixed columns; a cell wholly beneath them
        // becomes empty and is skipped.
        visible.setLeft(std::max(visible.left(), clipLeft));
        if (visible.isEmpty()) continue;
        canvas.save();
        canvas.setClipRect(visible);
        canvas.fillRect(cell, palette().color(QPalette::Base));
        if (OnDrawCell) OnDrawCell(canvas, c, row, cell);
        canvas.restore();
    }
}

void TDrawGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        fSizingCol = ColLineAt(p.x());
        fSizingRow = fSizingCol < 0 ? RowLineAt(p.y()) : -1;
        if (fSizingCol >= 0 || fSizingRow >= 0) return;
    }
    int col, row;
    MouseToCell(p, col, row);
    if (OnMouseDown) OnMouseDown(*event, col, row);
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The new width puts the line under the pointer: a column starting at 55 with the pointer at
    // 100 becomes 45 wide. Moves during a drag end here and do not reach OnMouseMove.
    if (fSizingCol >= 0) return SetColWidth(fSizingCol, p.x() - ColLeft(fSizingCol));
    if (fSizingRow >= 0) return SetRowHeight(fSizingRow, p.y() - RowTop(fSizingRow));
    const Qt::CursorShape shape = ColLineAt(p.x()) >= 0   ? Qt::SplitHCursor
                                  : RowLineAt(p.y()) >= 0 ? Qt::SplitVCursor
                                                          : Qt::ArrowCursor;
    viewport()->setCursor(shape);
    int col, row;
    MouseToCell(p, col, row);
    if (OnMouseMove) OnMouseMove(*event, col, row);
}

void TDrawGrid::mouseReleaseEvent(QMouseEvent*) {
    fSizingCol = -1;
    fSizingRow = -1;
}

void TDrawGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TDrawGrid::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace zentrel
