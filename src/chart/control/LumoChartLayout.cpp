// Drawing the chart: the panel laid out inside the title, the axes and the
// legend, then background, title and axes (a cached picture while nothing
// they show has changed), series, tools, grid, icons and legend composed in
// the buffer that the paint event copies to the screen.

#include "chart/control/LumoChart.h"
#include "chart/drawing/LumoChartTools.h"
#include "chart/elements/LumoIcons.h"
#include "core/services/Syslogger.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <exception>

namespace zentrel {

void TLumoChart::LogFailedStep(const char* step, const std::exception& e) {
    if (SyslogStarted())
        Syslog().Log(QStringLiteral("Chart %1 failed: %2").arg(QLatin1String(step), QString::fromUtf8(e.what())));
}

void TLumoChart::SizeBuffer() {
    if (fExportSize || width() < 1 || height() < 1 || Buffer.size() == size()) return;
    Buffer = QImage(size(), QImage::Format_RGB32);
}

// The panel leaves room for the title above, the Y axis on the left, the X
// axis below and the legend on the right, and is never under 10 pixels wide
// or high. The X labels can widen the Y axis (turned categories reach left,
// and the range they settle changes the Y numbers), so the left edge is
// settled in up to three rounds.
void TLumoChart::LayoutPanel() {
    const QSize before = fPanelRect.size();
    SizeBuffer();
    if (fKeepAxes) return;
    const int xs = XScaleBarStrip(), ys = YScaleBarStrip();
    const int bw = Buffer.width(), bh = Buffer.height();
    int lw = 0;
    if (fShowLegend && AnySeries()) lw = std::min(MeasureLegend(), bw / 3);
    const int g = lw > 0 ? lw + 10 : 0;
    const QFontMetrics fm(BufferFont);
    const int top = Title.isEmpty() ? fm.height() / 2 : 2 * fm.height();
    int left = 0, right = bw, bottom = std::max(bh, top + 10);
    const auto setPanel = [&] { fPanelRect = QRect(left, top, right - left, bottom - top); };
    const auto yWidth = [&] {
        int w = 0;
        Guarded("Y axis width", [&] { w = YAxes->GetWidth(); });
        return w + ys;
    };
    setPanel();
    Guarded("Y labels", [&] { YAxes->CreateLabels(); });
    XAxes->labels.Left = 0;
    left = yWidth();
    for (int round = 0; round < 3; ++round) {
        right = std::max(left + 10, bw - g - 5);
        setPanel();
        Guarded("X labels", [&] { XAxes->CreateLabels(); });
        const int needed = yWidth();
        if (needed <= left) break;
        left = needed;
    }
    right = std::max(left + 10, bw - g - 5);
    int xHeight = 0;
    Guarded("X axis height", [&] { xHeight = XAxes->GetHeight(); });
    bottom = std::max(top + 10, bh - xHeight - xs);
    setPanel();
    Guarded("Y labels", [&] { YAxes->CreateLabels(); });
    PlaceLegend(lw);
    SetPanelRect(fPanelRect);
    if (!fExportSize) PlaceScaleBars();
    if (fPanelRect.size() != before && OnZoom) OnZoom(this);
}

void TLumoChart::ClearLayers() {
    const QColor back = ToQColor(fBackColor);
    if (!fKeepAxes) Buffer.fill(back);
    SerBitmap.fill(back);
    ToolBitmap.fill(back);
}

void TLumoChart::PaintTitle() {
    if (Buffer.isNull() || Title.isEmpty()) return;
    fTitleColor = ContrastColor(fBackColor);
    QPainter canvas(&Buffer);
    canvas.setFont(BufferFont);
    canvas.setPen(ToQColor(fTitleColor));
    const QFontMetrics fm(BufferFont);
    canvas.drawText((Buffer.width() - fm.horizontalAdvance(Title)) / 2, fPanelRect.top() / 4 + fm.ascent(), Title);
}

void TLumoChart::PaintAxes() {
    PaintTitle();
    Guarded("Y axis", [&] { YAxes->Paint(); });
    Guarded("X axis", [&] { XAxes->Paint(); });
    fAxesBmp = Buffer;
    fAxesState = MakeAxesState();
    fAxesPainted = true;
}

void TLumoChart::RelabelAxes() {
    Guarded("Y labels", [&] { YAxes->CreateLabels(); });
    Guarded("X labels", [&] { XAxes->CreateLabels(); });
    Guarded("Y axis", [&] { YAxes->Paint(); });
    Guarded("X axis", [&] { XAxes->Paint(); });
    InvalidateAxes();
}

void TLumoChart::PaintIcons() {
    if (ForCamera) return;
    QPainter canvas(&Buffer);
    if (const QImage* icon = SnapshotIcon()) canvas.drawImage(TopLeftRect().topLeft(), *icon);
}

void TLumoChart::Draw() {
    if (UpdateOn) return;
    struct KeepReset {
        bool& keep;
        ~KeepReset() { keep = false; }
    } keepReset{fKeepAxes};
    BufferFont = fExportFont ? *fExportFont : font();
    ApplyHiddenSeries();
    SetYAutoScale(fYAutoScale);
    SetXAutoScale(fXAutoScale);
    fKeepAxes = AxesUpToDate();
    LayoutPanel();
    ClearLayers();
    if (fKeepAxes)
        Buffer = fAxesBmp;
    else
        PaintAxes();
    for (TLumoSeries* s : Series)
        if (s->Visible) Guarded("series", [&] { s->Paint(); });
    PaintTools();
    Guarded("Y grid", [&] { YAxes->PaintGrid(); });
    Guarded("X grid", [&] { XAxes->PaintGrid(); });
    PaintIcons();
    if (fShowLegend) DrawLegendBitmap();
    if (OnXYCornerClick && !ForCamera)
        if (const QImage* icon = CornerIcon()) QPainter(&Buffer).drawImage(0, Buffer.height() - icon->height(), *icon);
}

void TLumoChart::DoDrawRepaint() {
    Draw();
    DoRepaint();
}

void TLumoChart::EndUpdate() {
    UpdateOn = false;
    DoDrawRepaint();
}

void TLumoChart::PaintTools() {
    if (UpdateOn) return;
    ToolBitmap = SerBitmap.copy();
    for (TLumoTool* t : Tools) Guarded("tool", [&] { t->Paint(); });
    QPainter p(&Buffer);
    p.drawImage(fPanelRect.topLeft(), ToolBitmap);
}

void TLumoChart::paintEvent(QPaintEvent*) {
    if (UpdateOn) return;
    if (Buffer.size() != size() && !fExportSize) Guarded("drawing", [&] { Draw(); });
    QPainter p(this);
    p.drawImage(0, 0, Buffer);
    if (Zooming && !Zoomrect.isEmpty()) {
        p.setPen(ToQColor(ContrastColor(fBackColor)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(Zoomrect.adjusted(0, 0, -1, -1));
    }
    p.end();
    if (OnPaint) Guarded("OnPaint", [&] { OnPaint(this); });
}

}  // namespace zentrel
