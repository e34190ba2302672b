// The Y axis left of the panel: numbers right-aligned beside their ticks and
// the caption turned to read upward.

#include "chart/control/LumoChart.h"
#include "chart/drawing/LumoChartTools.h"
#include "chart/elements/LumoAxes.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>

namespace zentrel {

QRect TLumoVertAxes::GetClientRect() const {
    const QRect panel = fChart->PanelRect();
    const int left = fChart->YScaleBarStrip();
    return QRect(left, panel.top(), panel.left() - left, panel.height());
}

void TLumoVertAxes::CreateLabels() {
    if (!Visible) return;
    QPainter canvas;
    OpenCanvas(canvas, false);
    if (fLog) {
        CreateLogLabels(canvas);
        return;
    }
    labels.Log = false;
    const bool empty = fChart->MinY >= fChart->MaxY;
    const int count = fChart->PanelRect().height() / TextHeight(canvas) / 2;
    CreateLinearLabels(empty ? 0 : fChart->MinY, empty ? 1 : fChart->MaxY, count);
}

int TLumoVertAxes::GetWidth() {
    if (!Visible) return 0;
    QPainter canvas;
    OpenCanvas(canvas, false);
    const int gap = Caption.isEmpty() ? 2 * TextWidth(canvas, "0") : 2 * TextHeight(canvas);
    const int width = WidestLabel(canvas) + gap + fChart->MarkSize;
    return std::max(width, std::abs(fChart->XAxes->labels.Left));
}

void TLumoVertAxes::Paint() {
    if (!Visible) return;
    QPainter canvas;
    OpenCanvas(canvas, true);
    const QRect panel = fChart->PanelRect();
    const int left = panel.left(), bottom = panel.top() + panel.height();
    const int mark = fChart->MarkSize;
    const int column = RoundToInt32(left - mark * 3 / 2.0);
    QRect zero;
    for (const TLumoLabel& l : labels)
        if (l.Zero) {
            zero = DrawVertLabel(canvas, column, fChart->YValueToScreen(l.value), 2, 1, 0, l.Precision, QRect(),
                                 QRect(), QRect());
            break;
        }
    QRect previous(0, bottom, 0, 0);
    for (const TLumoLabel& l : labels) {
        const int y = fChart->YValueToScreen(l.value);
        if (l.ShowText && !(l.Zero && !zero.isEmpty()))
            previous = DrawVertLabel(canvas, column, y, 2, 1, labels.Log ? l.linvalue : l.value, l.Precision,
                                     QRect(), previous, zero);
        canvas.drawLine(left - (l.ShowText ? mark : mark / 2), y, left - 1, y);
    }
    canvas.drawLine(left - 1, panel.top(), left - 1, bottom - 1);
    if (Caption.isEmpty()) return;
    const QFontMetrics fm(canvas.font());
    canvas.translate(fChart->YScaleBarStrip() + fm.height() / 2,
                     panel.top() + panel.height() / 2 + fm.horizontalAdvance(Caption) / 2);
    canvas.rotate(-90);
    canvas.drawText(0, fm.ascent(), Caption);
}

void TLumoVertAxes::PaintGrid() { PaintGridLines(); }

}  // namespace zentrel
