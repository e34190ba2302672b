/*
 * Draws a vertical band between two X values on the chart's tool layer and lets the mouse move
 * either edge or the whole band. FindZone stores the part under the mouse in CursorInd, and MoveBy
 * later reads it to decide which ends move. MouseDown remembers both ends so that CancelDrag can
 * restore them when the band is dragged out of the chart. Changes to the band are redrawn through
 * the chart's PaintTools, and MouseUp reports the result in the chart's lumoEvents.
 */
#include "chart/elements/LumoBandTool.h"

#include "chart/control/LumoChart.h"

#include <QPainter>
#include <cstdlib>
#include <utility>

namespace zentrel {

namespace {

constexpr int StripHeight = 11;
constexpr int EdgeReach = 5;

// Stored in CursorInd; the order matches the four entries of Cursors set in the constructor, so
// both must be changed together.
enum Zone { zLeftEdge, zBody, zRightEdge, zTopStrip };

}  // namespace

TLumoBandTool::TLumoBandTool(TLumoChart* aChart) : TLumoTool(aChart) {
    HasX = true;
    Cursors = {crSizeNESW, crSizeAll, crSizeNWSE, crHandPoint};
    XLeft = 0.25f;
    XRight = 0.75f;
}

void TLumoBandTool::SetColor(TColor Value) {
    FColor = Value;
    if (fChart) fChart->PaintTools();
}

void TLumoBandTool::SetTopColor(TColor Value) {
    fTopColor = Value;
    if (fChart) fChart->PaintTools();
}

bool TLumoBandTool::MouseIn(int X, int Y) {
    if (!fChart) return false;
    const bool hit = FindZone(X, Y);
    // Redraws on a miss as well as on a hit, so each hover move over the chart that reaches this
    // tool costs a repaint.
    fChart->Draw();
    fChart->DoRepaint();
    return hit;
}

bool TLumoBandTool::FindZone(int X, int Y) {
    const int top = fChart->PanelRect().top();
    if (Y < top || Y > top + fChart->ToolBitmap.height()) return false;
    const int l = fChart->XValueToScreen(XLeft);
    const int r = fChart->XValueToScreen(XRight);
    bool hit = false;
    // Later tests override earlier ones. With edges at 100 and 200, X = 95 .. 104 is the left
    // edge, 105 .. 194 the body and 195 .. 205 the right edge; on a very narrow band the right
    // edge wins. A miss leaves CursorInd as it was.
    if (std::abs(X - l) <= EdgeReach) {
        CursorInd = zLeftEdge;
        hit = true;
    }
    if (l + EdgeReach <= X && X <= r - EdgeReach) {
        CursorInd = Y <= top + StripHeight ? zTopStrip : zBody;
        hit = true;
    }
    if (std::abs(X - r) <= EdgeReach) {
        CursorInd = zRightEdge;
        hit = true;
    }
    return hit;
}

void TLumoBandTool::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    TLumoTool::MouseDown(Button, Shift, X, Y);
    fLeftDown = Button == Qt::LeftButton;
    fDownXLeft = XLeft;
    fDownXRight = XRight;
}

void TLumoBandTool::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
    // The zone is fixed while the button is down; looking it up again could switch from an edge to
    // the body in the middle of a drag.
    if (!MouseIsDown) MouseIn(X, Y);
    const bool movingBody = CursorInd == zBody || CursorInd == zTopStrip;
    if (MouseIsDown && fLeftDown && movingBody && fChart && fChart->ToolDraggedOut(this, X, Y)) {
        CancelDrag();
        return;
    }
    TLumoTool::MouseMove(Shift, X, Y);
}

void TLumoBandTool::CancelDrag() {
    MouseIsDown = false;
    fLeftDown = false;
    XLeft = fDownXLeft;
    XRight = fDownXRight;
    if (!fChart) return;
    // Gives up the mouse capture, so that the chart no longer names this tool as the one holding
    // the mouse.
    fChart->MouseCaptureControl = nullptr;
    fChart->PaintTools();
    fChart->Draw();
    fChart->DoRepaint();
}

void TLumoBandTool::MoveBy(int dx, int) {
    if (!fChart) return;
    // The shift is made in screen pixels and converted back, so the band keeps its width on screen
    // even where the axis is not linear. Moving the body or the top strip changes both ends.
    const auto moved = [&](float e) { return fChart->XScreenToValue(fChart->XValueToScreen(e) + dx); };
    if (CursorInd != zRightEdge) XLeft = moved(XLeft);
    if (CursorInd != zLeftEdge) XRight = moved(XRight);
    fChart->PaintTools();
}

void TLumoBandTool::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    TLumoTool::MouseUp(Button, Shift, X, Y);
    if (OnEndMoveEx) OnEndMoveEx(this);
    if (!fChart) return;
    const int top = fChart->PanelRect().top();
    const bool inStrip = Y >= top && Y <= top + StripHeight;
    // Replaces the whole event set after OnEndMoveEx has run. A right click released in the top
    // strip is a click; any other release counts as a change, even if the band did not move.
    fChart->lumoEvents = Button == Qt::RightButton && inStrip ? TLumoEvents{lumoeBandToolClick}
                                                             : TLumoEvents{lumoeBandToolChange};
}

void TLumoBandTool::Normalize() {
    if (XLeft > XRight) std::swap(XLeft, XRight);
}

void TLumoBandTool::Paint() {
    if (!fChart) return;
    // An edge dragged past the other leaves the ends reversed; they are swapped here, before the
    // strip is drawn from l to r.
    Normalize();
    QImage& layer = fChart->ToolBitmap;
    const int l = fChart->XValueToBitmap(XLeft);
    const int r = fChart->XValueToBitmap(XRight);
    QPainter p(&layer);
    p.setPen(QPen(ToQColor(FColor), 1));
    p.drawLine(l, 0, l, layer.height());
    p.drawLine(r, 0, r, layer.height());
    if (r > l) p.fillRect(QRect(l, 0, r - l, StripHeight), ToQColor(fTopColor));
    if (Caption.isEmpty()) return;
    const QString text = ShowStat ? Caption + " " + Stat : Caption;
    const QFontMetrics fm(p.font());
    const QSize extent(fm.horizontalAdvance(text), fm.height());
    // Centred on the band and the strip. Text taller than the strip starts above the layer: a
    // height of 15 gives (11 - 15) / 2 = -2.
    const QRect box(QPoint((l + r - extent.width()) / 2, (StripHeight - extent.height()) / 2), extent);
    p.fillRect(box, ToQColor(fChart->BackColor()));
    // The inverted background colour; the mask keeps the 24 colour bits, which the inversion would
    // otherwise leave with the upper bits set.
    p.setPen(ToQColor(~fChart->BackColor() & 0xFFFFFF));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace zentrel
