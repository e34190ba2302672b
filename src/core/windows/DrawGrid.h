#pragma once
// TDrawGrid: a grid whose cells its owner paints. Columns and rows have
// their own widths and heights (setting the default width or height gives
// it to every column or row); the first FixedCols columns stay at the left
// while the others scroll. A one-pixel line separates the cells. The
// operator resizes a column or row by dragging the line after it; every
// other press and every move reach the owner with the cell under the
// pointer. Main thread only.

#include <QAbstractScrollArea>
#include <functional>
#include <vector>

class QMouseEvent;
class QPainter;

namespace zentrel {

class TDrawGrid : public QAbstractScrollArea {
public:
    static constexpr int GridLineWidth = 1;

    explicit TDrawGrid(QWidget* parent = nullptr);

    int ColCount() const { return static_cast<int>(fColWidths.size()); }
    int RowCount() const { return static_cast<int>(fRowHeights.size()); }
    // New columns and rows take the default size.
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return fFixedCols; }
    void SetFixedCols(int count);
    int DefaultColWidth() const { return fDefaultColWidth; }
    int DefaultRowHeight() const { return fDefaultRowHeight; }
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const { return fColWidths.at(size_t(col)); }
    int RowHeights(int row) const { return fRowHeights.at(size_t(row)); }
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);

    // The cell's rectangle on the viewport (after scrolling); empty for a
    // cell that does not exist.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false (and -1, -1) when none.
    bool MouseToCell(QPoint point, int& col, int& row) const;

    // Paints one cell; the painter is clipped to the cell.
    std::function<void(QPainter& canvas, int col, int row, const QRect& rect)> OnDrawCell;
    // A press that is no resize and every move, with the cell under the
    // pointer (-1, -1 when none).
    std::function<void(QMouseEvent& event, int col, int row)> OnMouseDown;
    std::function<void(QMouseEvent& event, int col, int row)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Left edge of a column on the viewport.
    int ColLeft(int col) const;
    int RowTop(int row) const;
    int FixedWidth() const;
    // The column or row whose trailing line lies under the point; -1 when none.
    int ColLineAt(int x) const;
    int RowLineAt(int y) const;
    void UpdateScrollBars();
    // Paints the cells from..to-1 of a row on screen, the first at left;
    // nothing of them left of clipLeft. Only the walk's cells in sight are
    // painted, so that a paint costs what is seen, not the whole grid.
    void PaintCells(QPainter& canvas, int row, int top, int from, int to, int left, int clipLeft);

    std::vector<int> fColWidths;
    std::vector<int> fRowHeights;
    int fFixedCols = 0;
    int fDefaultColWidth = 64;
    int fDefaultRowHeight = 24;
    // The column or row being resized by the operator; -1 when none.
    int fSizingCol = -1;
    int fSizingRow = -1;
};

}  // namespace zentrel
