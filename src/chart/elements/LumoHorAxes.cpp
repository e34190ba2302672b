// The X axis below the panel: numbers centred under their ticks, or the
// first series' categories, turned when they do not fit side by side.

#include "chart/control/LumoChart.h"
#include "chart/drawing/LumoChartTools.h"
#include "chart/elements/LumoAxes.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <climits>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

constexpr double DegreesPerRadian = 57.29577951308232;

// Orientation is in tenths of a degree: 900 is a right angle and gives pi / 2.
double Radians(int orientation) { return orientation / 1800.0 * std::numbers::pi; }

}  // namespace

QRect TLumoHorAxes::GetClientRect() const {
    const QRect panel = fChart->PanelRect();
    // QRect::bottom() is top + height - 1, so the first row below the panel is computed from the
    // height instead.
    const int top = panel.top() + panel.height();
    return QRect(panel.left(), top, panel.width(), fChart->Buffer.height() - fChart->XScaleBarStrip() - top);
}

void TLumoHorAxes::CreateLabels() {
    if (!Visible) return;
    // CreateCategoryLabels only ever lowers Left, so without this reset the reach of an earlier
    // layout would remain.
    labels.Left = 0;
    QPainter canvas;
    OpenCanvas(canvas, false);
    // This call both decides the kind of axis and fills the list; when it returns false the old
    // labels are still there, and CreateNumberLabels clears them.
    if (labels.GetTextLabels(*fChart))
        CreateCategoryLabels(canvas);
    else
        CreateNumberLabels(canvas);
}

void TLumoHorAxes::CreateCategoryLabels(QPainter& Canvas) {
    labels.Log = false;
    // Pixels between neighbouring categories: a panel 401 wide showing 0 to 4 gives 400 / 4 = 100.
    // A range of one value gives 0, which avoids the division by zero and turns any text of
    // nonzero width upright.
    const double a = fChart->MinX == fChart->MaxX
                         ? 0
                         : (fChart->PanelRect().width() - 1) / (double(fChart->MaxX) - fChart->MinX);
    const QFontMetrics fm(Canvas.font());
    int W = 0, H = 0;
    for (TLumoLabel& l : labels) {
        l.Zero = false;
        l.ts = QSize(fm.horizontalAdvance(l.Text), fm.height());
        l.Orientation = 0;
        W = std::max(W, l.ts.width());
        H = std::max(H, l.ts.height());
    }
    const bool captioned = !Caption.isEmpty();
    if (W <= a) {
        labels.Height = (captioned ? 3 * fm.height() : fm.height() * 3 / 2) + fChart->MarkSize;
        return;
    }
    // Lines of text tilted by t and spaced a pixels apart horizontally lie a * sin(t) apart, so
    // asin(H / a) is the tilt at which they just clear each other. H = 15 and a = 30 give 30
    // degrees, stored as 300. With a <= H no slanted angle is enough, and asin must not get an
    // argument above 1.
    const int orientation = a <= H ? 900 : 10 * RoundToInt32(std::asin(H / a) * DegreesPerRadian);
    const double t = Radians(orientation);
    for (size_t i = 0; i < labels.size(); ++i) {
        TLumoLabel& l = labels[i];
        l.Orientation = orientation;
        // Left end of the turned text, measured from the first category's tick. A first label of
        // 60 x 15 pixels at 300 reaches 0 - 51.96 - 7.5, rounded to -59; later labels start
        // further right, but a longer text can still reach further left.
        const int reach = RoundToInt32(a * double(i) - l.ts.width() * std::cos(t) - l.ts.height() * std::sin(t));
        labels.Left = std::min(labels.Left, reach);
    }
    // The height of the tilted W x H box, plus the tick mark and half a line of margin, or one and
    // a half lines with a caption.
    labels.Height = RoundToInt32(H * std::cos(t) + W * std::sin(t) + 1 + fChart->MarkSize +
                                 (captioned ? H + H / 2.0 : H / 2.0));
}

// The tick count shrinks until the widest number fits twice into each
// interval between ticks.
void TLumoHorAxes::CreateNumberLabels(QPainter& Canvas) {
    double lo = fChart->MinX, hi = fChart->MaxX;
    // Returns before the list is cleared, so a range that is not finite leaves the earlier labels
    // and height in place.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    // Only the local copies change; the chart keeps its empty range.
    if (lo == hi) lo = 0, hi = 1;
    const QSize extent = NumberExtent(Canvas, std::max(std::fabs(lo), std::fabs(hi)), 3);
    labels.Height = extent.height() + fChart->MarkSize;
    labels.clear();
    if (fLog) {
        CreateLogLabels(Canvas);
        return;
    }
    labels.Log = false;
    const double width = fChart->PanelRect().width();
    int w = std::max(extent.width(), 1);
    // Each round measures the labels really made, because fewer ticks can print with other widths.
    // With 400 pixels and w = 40 there are 5 intervals; if the widest label then measures 50, the
    // next round makes 4, and an unchanged width ends the loop. It must end, since n falls on
    // every round and is at least 1.
    int previous = INT_MAX;
    for (;;) {
        const int n = std::max(1, RoundToInt32(width / w / 2));
        if (n >= previous) break;
        CreateLinearLabels(lo, hi, n + 1);
        w = std::max(WidestLabel(Canvas), 1);
        previous = n;
    }
}

// Relies on labels.Height from the last CreateLabels call.
int TLumoHorAxes::GetHeight() {
    if (!Visible) return 0;
    if (Caption.isEmpty()) return labels.Height;
    QPainter canvas;
    OpenCanvas(canvas, false);
    return labels.Height + TextHeight(canvas) + fChart->MarkSize;
}

void TLumoHorAxes::PaintCategory(QPainter& Canvas, const TLumoLabel& label, int x) {
    const QFontMetrics fm(Canvas.font());
    const int top = fChart->PanelRect().top() + fChart->PanelRect().height() + fChart->MarkSize;
    if (label.Orientation == 0) {
        Canvas.drawText(x, top + fm.ascent(), label.Text);
        return;
    }
    const double t = Radians(label.Orientation);
    const double w = label.ts.width(), h = label.ts.height();
    const int barWidth = fChart->Series.Count() > 0 ? fChart->Series[0]->BarWidth() : 0;
    Canvas.save();
    // Moves the origin to where the text starts, so that it climbs to the right and ends near the
    // tick. A 60 x 15 label at 300 starts 30 pixels below top and 59 to the left of x + barWidth.
    Canvas.translate(x + barWidth - RoundToInt32(h * std::sin(t) + w * std::cos(t)),
                     top + RoundToInt32(w * std::sin(t)));
    // Qt turns clockwise for positive angles, hence the minus sign.
    Canvas.rotate(-label.Orientation / 10.0);
    Canvas.drawText(0, fm.ascent(), label.Text);
    Canvas.restore();
}

void TLumoHorAxes::Paint() {
    if (!Visible) return;
    QPainter canvas;
    OpenCanvas(canvas, true);
    const QRect panel = fChart->PanelRect();
    const int bottom = panel.top() + panel.height(), mark = fChart->MarkSize;
    const QRect bounds(0, 0, fChart->LegendEdge(), fChart->Buffer.height());
    const bool categories = fChart->Categorical();
    QRect zero;
    // The zero label is drawn first so that its rectangle can be handed to the calls for the other
    // labels. If that rectangle comes back empty, the main loop draws the zero label in its turn.
    if (!categories)
        for (const TLumoLabel& l : labels)
            if (l.Zero) {
                zero = DrawHorLabel(canvas, fChart->XValueToScreen(l.value), bottom + mark, 1, 0, 0, l.Precision,
                                    bounds, QRect(INT_MIN / 2, 0, 0, 0), QRect());
                break;
            }
    // An empty rectangle far to the left stands for "no label yet"; after that each call gets the
    // rectangle its predecessor returned.
    QRect previous(INT_MIN / 2, 0, 0, 0);
    for (const TLumoLabel& l : labels) {
        const int x = fChart->XValueToScreen(l.value);
        if (l.ShowText && categories)
            PaintCategory(canvas, l, x);
        else if (l.ShowText && !(l.Zero && !zero.isEmpty()))
            previous = DrawHorLabel(canvas, x, bottom + mark, 1, 0, labels.Log ? l.linvalue : l.value, l.Precision,
                                    bounds, previous, zero);
        canvas.drawLine(x, bottom + (l.ShowText ? mark : mark / 2), x, bottom);
    }
    canvas.drawLine(panel.left(), bottom, panel.left() + panel.width() - 1, bottom);
    if (Caption.isEmpty()) return;
    const QFontMetrics fm(canvas.font());
    // drawText takes the baseline, so the descent is subtracted as well as the half line of margin
    // above the scale bar strip.
    const int baseline = fChart->Buffer.height() - fChart->XScaleBarStrip() - fm.height() / 2 - fm.descent();
    canvas.drawText(panel.left() + panel.width() / 2 - fm.horizontalAdvance(Caption) / 2, baseline, Caption);
}

void TLumoHorAxes::PaintGrid() { PaintGridLines(); }

}  // namespace zentrel
