/*
 * Draws a draggable vertical line on the chart's tool layer. The base class turns pointer moves
 * into pixel steps for MoveBy, which updates XValue, raises OnMove and repaints the tools. The
 * release raises the end callbacks and then leaves a change event with the chart.
 */
#include "chart/elements/LumoHorCursorTool.h"

#include "chart/control/LumoChart.h"

#include <QPainter>
#include <cstdlib>

namespace zentrel {

namespace {
constexpr int FlagHeight = 11;
}

TLumoHorCursorTool::TLumoHorCursorTool(TLumoChart* aChart) : TLumoTool(aChart) {
    HasX = true;
    Cursors[0] = crHSplit;
}

void TLumoHorCursorTool::SetColor(TColor Value) {
    FColor = Value;
    if (fChart) fChart->PaintTools();
}

bool TLumoHorCursorTool::MouseIn(int X, int Y) {
    if (!fChart) return false;
    return Y >= 0 && Y <= fChart->ToolBitmap.height() && std::abs(X - fChart->XValueToScreen(XValue)) < 6;
}

void TLumoHorCursorTool::MoveBy(int dx, int) {
    if (!fChart) return;
    // The step is added in screen pixels and converted back, so the line follows the pointer
    // whatever the axis scale.
    XValue = fChart->XScreenToValue(fChart->XValueToScreen(XValue) + dx);
    if (OnMove) OnMove(fChart->Tag, Tag, XValue, 0);
    fChart->PaintTools();
}

void TLumoHorCursorTool::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    // The base runs first, so the callbacks already find MouseIsDown cleared.
    TLumoTool::MouseUp(Button, Shift, X, Y);
    if (OnEndMove) OnEndMove(fChart ? fChart->Tag : 0, Tag, XValue, 0);
    if (OnEndMoveEx) OnEndMoveEx(this);
    if (fChart) fChart->lumoEvents = {lumoeCursorToolChange};
}

void TLumoHorCursorTool::Paint() {
    if (!fChart) return;
    QImage& layer = fChart->ToolBitmap;
    const int x = fChart->XValueToBitmap(XValue);
    QPainter p(&layer);
    p.setPen(QPen(ToQColor(FColor), 1));
    p.drawLine(x, 0, x, layer.height());
    if (!DrawFlag) return;
    // Both corners belong to the QRect, so the flags end one column short of x and leave the line
    // visible between them.
    p.fillRect(QRect(QPoint(x - 5, 0), QPoint(x - 1, FlagHeight - 1)), ToQColor(fLeftColor));
    p.fillRect(QRect(QPoint(x + 1, 0), QPoint(x + 4, FlagHeight - 1)), ToQColor(fRightColor));
}

}  // namespace zentrel
