// What both axes share: the conversions between chart values and printed
// numbers, linear ticks, text metrics on the chart's buffer and the grid.

#include "chart/elements/LumoAxes.h"

#include "chart/control/LumoChart.h"
#include "chart/drawing/BlendLine.h"
#include "chart/drawing/LumoChartTools.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zentrel {

namespace {

// Tolerance as a fraction of the tick unit; it keeps a tick at either end of the range when
// rounding puts it just outside.
constexpr double Slack = 0.000001;

// 10 to the e as a single, as the tick unit is scaled by it.
double SinglePower10(int e) { return double(float(std::pow(10.0, e))); }

// m x 10^e: multiplied by the power for e >= 0, divided by 10^-e below.
double Scaled(double m, int e) { return e >= 0 ? m * SinglePower10(e) : m / SinglePower10(-e); }

// The next finer of the units 1, 2 and 5 times a power of ten.
void Finer(int& mantissa, int& e) {
    if (mantissa == 5)
        mantissa = 2;
    else if (mantissa == 2)
        mantissa = 1;
    else {
        // Below 1 comes the 5 of the next lower decade: 1 x 10^0 turns into 5 x 10^-1.
        mantissa = 5;
        --e;
    }
}

}  // namespace

TLumoAxes::TLumoAxes(TLumoChart* aChart, bool vertical) : VertAxes(vertical) { fChart = aChart; }

bool TLumoAxes::MouseIn(int x, int y) {
    const QRect r = GetClientRect();
    return x >= r.left() && x < r.left() + r.width() && y >= r.top() && y < r.top() + r.height();
}

double TLumoAxes::LabelToValue(double x) const {
    if (OnLabelToValue) return OnLabelToValue(x);
    // Zero gives minus infinity and a negative x not a number, so callers have to expect results
    // that are not finite.
    return fLog ? std::log10(x) : x;
}

double TLumoAxes::ValueToLabel(double x) const {
    if (OnValueToLabel) return OnValueToLabel(x);
    if (!fLog) return x;
    const double power = Power10(x);
    return std::isfinite(power) ? power : x;
}

void TLumoAxes::CreateLinearLabels(double Lo, double Hi, int Count) {
    labels.clear();
    if (!std::isfinite(Lo) || !std::isfinite(Hi) || Hi <= Lo) return;
    const double step = (Hi - Lo) / std::max(Count, 1);
    int e = int(std::floor(std::log10(step)));
    const double m = step / std::pow(10.0, e);
    // Rounds the step up to the next unit. For 0.3 .. 0.9 and Count 1 the step 0.6 has e = -1 and
    // m = 6; that is above 5, so the unit becomes 1 and e rises to 0. The small excess in the
    // bounds absorbs rounding in m.
    int mantissa = m <= 1.000001 ? 1 : m <= 2.000001 ? 2 : m <= 5.000001 ? 5 : 1;
    if (m > 5.000001) ++e;
    double u = Scaled(mantissa, e);
    double k = std::ceil(Lo / u - Slack);
    // A unit too coarse to put a tick in the range is refined until one fits: in 0.3 .. 0.9 the
    // first multiple of 1 lies outside, so the unit drops to 0.5 and its first multiple fits.
    while (k * u > Hi + u * Slack && u > 0) {
        Finer(mantissa, e);
        u = Scaled(mantissa, e);
        k = std::ceil(Lo / u - Slack);
    }
    // A unit can come out as 0 when its power of ten exceeds a single; no ticks can be laid on it.
    if (!(u > 0)) return;
    for (;; k += 1) {
        // Computed from the whole index k rather than by adding up units, so rounding errors do
        // not pile up along the axis.
        const double v = Scaled(k * mantissa, e);
        if (v > Hi + u * Slack) break;
        TLumoLabel label;
        label.value = label.linvalue = v;
        label.ShowText = true;
        label.Zero = v == 0;
        // Just enough digits to reach the decimal place of the unit: 125 with e = 0 needs 2 - 0 +
        // 1 = 3. Zero has no logarithm and gets 1.
        label.Precision = label.Zero ? 1 : std::clamp(int(std::floor(std::log10(std::fabs(v)))) - e + 1, 1, 15);
        labels.push_back(label);
        // Beyond 2^53 adding 1 no longer changes k, and the loop would never end.
        if (k + 1 == k) break;
    }
}

int TLumoAxes::WidestLabel(QPainter& Canvas) const {
    int widest = 0;
    for (const TLumoLabel& l : labels)
        if (l.ShowText)
            widest = std::max(widest, NumberExtent(Canvas, labels.Log ? l.linvalue : l.value, l.Precision).width());
    return widest;
}

void TLumoAxes::OpenCanvas(QPainter& Canvas, bool painting) const {
    // A paint device takes one active painter at a time, so this one must be ended before another
    // begins on the buffer.
    Canvas.begin(&fChart->Buffer);
    Canvas.setFont(fChart->BufferFont);
    if (!painting) return;
    Canvas.setPen(QPen(ToQColor(ContrastColor(fChart->BackColor())), fChart->BufferPenWidth));
    Canvas.setBrush(Qt::NoBrush);
}

int TLumoAxes::TextWidth(QPainter& Canvas, const QString& text) const {
    return QFontMetrics(Canvas.font()).horizontalAdvance(text);
}

int TLumoAxes::TextHeight(QPainter& Canvas) const {
    return QFontMetrics(Canvas.font()).height();
}

// Refers to the chart's own field: assigning to the result changes the chart's range, although the
// method is const.
float& TLumoAxes::RangeMin() const { return VertAxes ? fChart->MinY : fChart->MinX; }

float& TLumoAxes::RangeMax() const { return VertAxes ? fChart->MaxY : fChart->MaxX; }

void TLumoAxes::PaintGridLines() {
    if (!Visible || !fChart->ShowGrid()) return;
    const QRect panel = fChart->PanelRect();
    const int right = panel.left() + panel.width() - 1, bottom = panel.top() + panel.height() - 1;
    const TColor colour = ContrastColor(fChart->BackColor());
    int previous = 0;
    for (const TLumoLabel& l : labels) {
        if (!l.ShowText) continue;
        const int p = VertAxes ? fChart->YValueToScreen(l.value) : fChart->XValueToScreen(l.value);
        // previous starts at 0, so a first line within 10 pixels of coordinate 0 is left out. It
        // follows each shown label, drawn or not: labels at 20, 28 and 36 give a single line at
        // 20. The 64-bit difference cannot overflow for positions far off the screen.
        if (std::abs(int64_t(previous) - p) > 10) {
            if (VertAxes)
                BlendLine(fChart->Buffer, panel.left(), p, right, p, colour, 64);
            else
                BlendLine(fChart->Buffer, p, panel.top(), p, bottom, colour, 64);
        }
        previous = p;
    }
}

}  // namespace zentrel
