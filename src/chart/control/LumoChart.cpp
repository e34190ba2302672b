/*
 * Sets up and tears down the chart control and keeps its colours, switches and panel geometry.
 * Some setters, such as SetTitleColor and SetShowLegend, store the value and redraw at once;
 * others only discard what the old value led to, as the super range setters do by clearing a
 * validity flag. SetPanelRect replaces both layers and gives up the cached axes picture.
 */
#include "chart/control/LumoChart.h"

#include "chart/elements/LumoCursors.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace zentrel {

TLumoChart::TLumoChart(QWidget* parent)
    : QWidget(parent),
      Buffer(1, 1, QImage::Format_RGB32),
      SerBitmap(1, 1, QImage::Format_RGB32),
      ToolBitmap(1, 1, QImage::Format_RGB32),
      Legend(1, 1, QImage::Format_RGB32),
      XAxes(std::make_unique<TLumoHorAxes>(this)),
      YAxes(std::make_unique<TLumoVertAxes>(this)),
      ColorTable(std::make_unique<LumoChartTools::TGammaScale>()) {
    // Tools follow the pointer with no button held.
    setMouseTracking(true);
    // Clearing the tools drops every reference the chart keeps to them.
    Tools.OnBeforeClear = [this](TLumoToolList*) {
        MouseCaptureControl = nullptr;
        MouseControls.Clear();
    };
    // Only the initial handler: the event is a public field, so assigning it replaces the
    // snapshot.
    OnTopLeftClick = [this](TLumoChart* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
        Snapshot(Sender, Button, Shift, X, Y);
    };
}

TLumoChart::~TLumoChart() {
    // A QPointer becomes null once its object is destroyed, so this does nothing for a slider that
    // was never made or is already gone.
    delete fXScaleBar.data();
    delete fYScaleBar.data();
    // Cleared here while MouseControls still exists: declared after Tools, it is destroyed before
    // Tools, and the OnBeforeClear handler uses it.
    Tools.Clear();
    Series.Clear();
}

void TLumoChart::SetBackColor(TColor v) {
    fBackColor = v & 0xFFFFFF;
    if (fBackColor == fTitleColor) fTitleColor = ~v & 0xFFFFFF;
    SizeBuffer();
    Buffer.fill(ToQColor(fBackColor));
    SerBitmap.fill(ToQColor(v));
    DoDrawRepaint();
}

void TLumoChart::SetTitleColor(TColor v) {
    fTitleColor = v;
    DoDrawRepaint();
}

void TLumoChart::SetFontColor(TColor v) {
    fFontColor = v;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(v));
    setPalette(p);
}

void TLumoChart::SetShowLegend(bool v) {
    fShowLegend = v;
    DoDrawRepaint();
}

void TLumoChart::SetShowGrid(bool v) {
    fShowGrid = v;
    DoDrawRepaint();
}

void TLumoChart::SetXSuperMax(bool v) {
    // Setting the same value again must not lose the widest range gathered so far.
    if (v == fXSuperMax) return;
    fXSuperMax = v;
    fSuperXValid = false;
}

void TLumoChart::SetYSuperMax(bool v) {
    if (v == fYSuperMax) return;
    fYSuperMax = v;
    fSuperYValid = false;
}

void TLumoChart::ResetSuperMaxMin() {
    fSuperXValid = false;
    fSuperYValid = false;
}

void TLumoChart::SetDotSize(int v) {
    // Setting the lowest bit makes the size odd: 4 becomes 5, -3 becomes 3 and 0 becomes 1.
    const int odd = int(std::abs(int64_t(v)) | 1);
    if (odd == fDotSize) return;
    fDotSize = odd;
    for (TLumoSeries* s : Series) s->PointSize = odd;
}

void TLumoChart::SetPanelRect(const QRect& R) {
    // As a pair of corners with the right and bottom ones exclusive.
    const int l = R.left(), r = R.left() + R.width(), t = R.top(), b = R.top() + R.height();
    // A rectangle at left 100 with width -80 has r = 20, so it is stored with left 20 and width
    // 80.
    fPanelRect = QRect(std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t));
    // TLumoAxesState holds no panel rectangle, so comparing states would not notice a panel that
    // only moved.
    InvalidateAxes();
    // At least one pixel each way, because a QImage of zero width or height is null and cannot be
    // painted on.
    const QSize size(std::max(fPanelRect.width(), 1), std::max(fPanelRect.height(), 1));
    SerBitmap = QImage(size, QImage::Format_RGB32);
    ToolBitmap = QImage(size, QImage::Format_RGB32);
    ClearLayers();
}

QRect TLumoChart::CornerRect() const {
    const int bottom = fPanelRect.top() + fPanelRect.height();
    // The area left of the panel and below it: with panel left 40, bottom 320 and a control height
    // of 350 it is 40 wide and 30 high.
    return QRect(0, bottom, fPanelRect.left(), height() - bottom);
}

bool TLumoChart::Categorical() const { return AnySeries() && Series[0]->XLabelCount() > 0; }

bool TLumoChart::ToolDraggedOut(TLumoTool* Tool, int X, int Y) {
    if (!OnToolDragOut) return false;
    // Starts as whether the pointer is outside the control; the handler gets it by reference and
    // can overrule it.
    bool DragOut = !rect().contains(X, Y);
    OnToolDragOut(this, Tool, X, Y, DragOut);
    return DragOut;
}


void TLumoChart::SetCursorShape(TCursor cursor) { setCursor(CursorShapeOf(cursor)); }

}  // namespace zentrel
