// Logarithmic ticks: labels are placed at numbers of the printed (label)
// space and stored at their value in the axis' own coordinate.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoAxes.h"
#include "platform/Exceptions.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <limits>

namespace zentrel {

namespace {

constexpr double LargestDouble = std::numeric_limits<double>::max();

// v < w and not SameValue(v, w).
bool Below(double v, double w) { return v < w && !SameValue(v, w); }

double Whole(double v) { return double(Round(v)); }

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Only when the chart's range lies outside what the conversion can label, or
// is empty, it is replaced by the data extremes; then it is kept in the limits.
void TLumoAxes::RepairLogRange(float loLim, float hiLim) const {
    float& lo = RangeMin();
    float& hi = RangeMax();
    const float slack = std::fabs(hiLim - loLim) * 0.01f;
    if (loLim - slack > lo || hi > hiLim + slack || lo >= hi) {
        lo = VertAxes ? fChart->MinYVal() : fChart->MinXVal();
        hi = VertAxes ? fChart->MaxYVal() : fChart->MaxXVal();
    }
    lo = std::clamp(lo, loLim, hiLim);
    hi = std::clamp(hi, loLim, hiLim);
    if (lo >= hi) {
        lo = loLim;
        hi = hiLim;
    }
}

void TLumoAxes::AddLogLabel(double v, bool shown) {
    TLumoLabel label;
    label.value = LabelToValue(v);
    label.ShowText = shown;
    labels.push_back(label);
}

void TLumoAxes::AddLogDecades(double lo, double hi) {
    double o = std::exp(std::floor(std::log10(lo)) * std::log(10.0));
    double v = o;
    AddLogLabel(o, true);
    for (;;) {
        while (Below(v, 10 * o) && v < hi) {
            v += o;
            if (!Below(v, lo)) AddLogLabel(v, SameValue(v, 10 * o));
        }
        if (o >= LargestDouble / 10 || !Below(v, hi)) break;
        o *= 10;
    }
}

// A label space reaching zero and below: whole steps between the negative
// and positive powers of ten, and the zero label.
void TLumoAxes::AddSignedLogSteps(double lo, double hi) {
    if (lo < 0) {
        double o = std::exp(std::floor(std::log10(-lo)) * std::log(10.0));
        double v = -o;
        AddLogLabel(v, true);
        while (o != 0) {
            while (Below(v, -o)) {
                v = Whole(v + o);
                AddLogLabel(v, SameValue(v, -o));
            }
            o = Whole(o / 10);
            if (Whole(v) >= 0) break;
        }
    }
    TLumoLabel zero;
    zero.value = LabelToValue(0);
    zero.ShowText = zero.Zero = true;
    labels.push_back(zero);
    double o = 1, v = 0;
    do {
        while (Whole(10 * o) > Whole(v) && Below(v, hi)) {
            v = Whole(v + o);
            AddLogLabel(v, SameValue(v, 10 * o) || SameValue(v, o));
        }
        o = Whole(10 * o);
    } while (Below(v, hi) && Finite(o));
}

// Drops the labels outside the range; without a shown label left, linear
// ticks in label space take their place.
void TLumoAxes::TrimLogLabels(double lo, double hi, int count) {
    const double min = RangeMin(), max = RangeMax();
    const double d = (max - min) * 0.000001;
    for (size_t i = labels.size(); i-- > 0;)
        if (labels[i].value < min - d || labels[i].value > max + d) labels.erase(labels.begin() + long(i));
    for (const TLumoLabel& l : labels)
        if (l.ShowText) return;
    CreateLinearLabels(lo, hi, count);
    for (TLumoLabel& l : labels) l.value = LabelToValue(l.linvalue);
}

bool TLumoAxes::CreateLogLabels(QPainter& Canvas) {
    if (!fLog || !Visible) return false;
    labels.clear();
    labels.Log = true;
    float loLim = float(LabelToValue(-LargestSingle));
    const float hiLim = float(LabelToValue(LargestSingle));
    // The plain logarithm has no value for negative numbers: its lowest label
    // is the smallest positive single.
    if (!OnLabelToValue && !Finite(loLim)) loLim = float(std::log10(std::numeric_limits<float>::denorm_min()));
    RepairLogRange(loLim, hiLim);
    const QFontMetrics fm(Canvas.font());
    const QRect panel = fChart->PanelRect();
    const int count = VertAxes ? std::max(1, RoundToInt32(double(panel.height()) / fm.height() / 2))
                               : std::max(1, RoundToInt32(double(panel.width()) / fm.horizontalAdvance("1000") / 2));
    const double min = RangeMin(), max = RangeMax();
    if (!Finite(min) || !Finite(max)) return false;
    const double lo = ValueToLabel(min), hi = ValueToLabel(max);
    if (!Finite(lo) || !Finite(hi)) throw EAssertionFailed("Outrageous Log Scale");
    if (lo > 0)
        AddLogDecades(lo, hi);
    else
        AddSignedLogSteps(lo, hi);
    const double eps = std::min(0.1, (hi - lo) * 0.000001);
    for (TLumoLabel& l : labels) {
        l.linvalue = ValueToLabel(l.value);
        if (std::fabs(l.linvalue) <= eps) l.linvalue = 0;
    }
    TrimLogLabels(lo, hi, count);
    return true;
}

}  // namespace zentrel
