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
    // Clearing the tools drops every reference the chart keeps to them.
    Tools.OnBeforeClear = [this](TLumoToolList*) {
        MouseCaptureControl = nullptr;
        MouseControls.Clear();
    };
}

TLumoChart::~TLumoChart() {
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
    const int odd = int(std::abs(int64_t(v)) | 1);
    if (odd == fDotSize) return;
    fDotSize = odd;
    for (TLumoSeries* s : Series) s->PointSize = odd;
}

void TLumoChart::SetPanelRect(const QRect& R) {
    // As a pair of corners with the right and bottom ones exclusive.
    const int l = R.left(), r = R.left() + R.width(), t = R.top(), b = R.top() + R.height();
    fPanelRect = QRect(std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t));
    const QSize size(std::max(fPanelRect.width(), 1), std::max(fPanelRect.height(), 1));
    SerBitmap = QImage(size, QImage::Format_RGB32);
    ToolBitmap = QImage(size, QImage::Format_RGB32);
    ClearLayers();
}

QRect TLumoChart::CornerRect() const {
    const int bottom = fPanelRect.top() + fPanelRect.height();
    return QRect(0, bottom, fPanelRect.left(), height() - bottom);
}

bool TLumoChart::Categorical() const { return AnySeries() && Series[0]->XLabelCount() > 0; }

bool TLumoChart::ToolDraggedOut(TLumoTool* Tool, int X, int Y) {
    if (!OnToolDragOut) return false;
    bool DragOut = !rect().contains(X, Y);
    OnToolDragOut(this, Tool, X, Y, DragOut);
    return DragOut;
}

void TLumoChart::SizeBuffer() {
    if (width() < 1 || height() < 1 || Buffer.size() == size()) return;
    Buffer = QImage(size(), QImage::Format_RGB32);
}

// The range, the layers, the series and the tools. Title, axes, grid and
// legend are laid out and painted around the panel by the chart's layout;
// until a panel is laid out, it covers the whole control and follows its size.
void TLumoChart::Draw() {
    if (UpdateOn) return;
    SetYAutoScale(fYAutoScale);
    SetXAutoScale(fXAutoScale);
    const QRect wholeBuffer = Buffer.rect();
    SizeBuffer();
    if (fPanelRect.isEmpty() || fPanelRect == wholeBuffer) SetPanelRect(Buffer.rect());
    ClearLayers();
    for (TLumoSeries* s : Series)
        if (s->Visible) s->Paint();
    PaintTools();
}

void TLumoChart::DoDrawRepaint() {
    Draw();
    DoRepaint();
}

void TLumoChart::EndUpdate() {
    UpdateOn = false;
    DoDrawRepaint();
}

void TLumoChart::ClearLayers() {
    const QColor back = ToQColor(fBackColor);
    Buffer.fill(back);
    SerBitmap.fill(back);
    ToolBitmap.fill(back);
}

void TLumoChart::PaintTools() {
    if (UpdateOn) return;
    ToolBitmap = SerBitmap.copy();
    for (TLumoTool* t : Tools) t->Paint();
    QPainter p(&Buffer);
    p.drawImage(fPanelRect.topLeft(), ToolBitmap);
}

void TLumoChart::SetCursorShape(TCursor cursor) { setCursor(CursorShapeOf(cursor)); }

void TLumoChart::paintEvent(QPaintEvent*) {
    if (UpdateOn) return;
    if (Buffer.size() != size()) Draw();
    QPainter p(this);
    p.drawImage(0, 0, Buffer);
}

}  // namespace zentrel
