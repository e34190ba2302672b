#pragma once
// The protocol pane's plate grid: one column, no header, every cell drawn
// by the pane (OnDrawCell), and a plate drag that starts once the mouse,
// pressed on a row, has moved DragThreshold pixels. The drag carries a
// TPlateDragObj and shows the plate's name as its picture, hot spot at the
// top left. Main thread only.

#include <QTableWidget>
#include <functional>

class QDrag;

namespace zentrel {

struct TPlateDragObj;

class TProtocolGrid : public QTableWidget {
public:
    static constexpr int DragThreshold = 10;

    explicit TProtocolGrid(QWidget* parent = nullptr);

    // Paints the cell of Row within Rect.
    std::function<void(QPainter& Painter, const QRect& Rect, int Row)> OnDrawCell;
    // The plate of the row a drag starts on.
    std::function<TPlateDragObj(int Row)> OnStartDrag;
    std::function<void(int Row, int Column)> OnDoubleClick;
    // Runs a made drag; the default executes it as a copy. Tests look at it instead.
    std::function<void(QDrag& Drag)> ExecDrag;

    // The drag of a plate from this grid: its data and the name's picture.
    QDrag* MakeDrag(const TPlateDragObj& Plate);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPoint FPressed;
    int FPressedRow = -1;
    bool FArmed = false;
};

// The drag picture of a name: the text's width and height, the name at its
// top left in the font given.
QPixmap PlateDragImage(const QString& Name, const QFont& Font);

}  // namespace zentrel
