// The chart's value range: data extremes, automatic scaling with manual and
// widest limits, and the transforms between values and pixels.

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <limits>

namespace zentrel {

namespace {


// The visible range of one axis from its data extremes, never of zero width.
void ResetAxis(float& lo, float& hi, float dataMin, float dataMax, float zeroLo) {
    lo = dataMin;
    hi = dataMax;
    // Equal ends are stretched to zero: data 5..5 shows 0..5 and -3..-3 shows -3..0. Only a range
    // of exactly 0..0 falls through to zeroLo..1.
    if (lo != hi) return;
    if (hi > 0)
        lo = 0;
    else if (lo < 0)
        hi = 0;
    else {
        lo = zeroLo;
        hi = 1;
    }
}

}  // namespace

// A minimum starts at the largest single, a maximum at the most negative one
// (at 0 without series, so that tools alone give a maximum of at least 0); an
// end nothing reached is 0.
float TLumoChart::DataExtreme(bool xAxis, bool maximum) const {
    float result = !maximum ? LargestSingle : AnySeries() ? -LargestSingle : 0.0f;
    const auto take = [&](float v) { result = maximum ? std::max(result, v) : std::min(result, v); };
    for (const TLumoSeries* s : Series)
        if (s->Visible && s->Count() > 0)
            take(xAxis ? (maximum ? s->MaxXVal : s->MinXVal) : (maximum ? s->MaxYVal : s->MinYVal));
    // Tools count only if they have a value on this axis and take part in autoscaling. Their
    // Visible state isn't consulted, unlike that of a series.
    for (TLumoTool* t : Tools)
        if ((xAxis ? t->HasX : t->HasY) && t->AutoScale)
            take(xAxis ? (maximum ? t->MaxXVal() : t->MinXVal()) : (maximum ? t->MaxYVal() : t->MinYVal()));
    return result == (maximum ? -LargestSingle : LargestSingle) ? 0.0f : result;
}

// Shows the plain data range. Manual limits, the remembered widest range and the autoscale flags
// are neither used nor changed.
void TLumoChart::Reset() {
    ResetAxis(MinX, MaxX, MinXVal(), MaxXVal(), 0.1f);
    ResetAxis(MinY, MaxY, MinYVal(), MaxYVal(), 0.0f);
}

// Works out one axis: each end is the manual limit if set, else the data extreme, and superMax
// then lets the range only grow. Data 2..8 with a manual minimum of 0 gives 0..8; with a
// remembered widest range of -1..6 the result is -1..8.
void TLumoChart::AutoRange(float& lo, float& hi, bool minMan, float minManValue, bool maxMan,
                           float maxManValue, float dataMin, float dataMax, bool superMax,
                           bool& superValid, float& superMin, float& superMaxValue, const TAutoDrag* drag) {
    // Dereferences drag, so it may be called only where drag is known to be set.
    const auto shown = [&](double data) { return float(drag->Scale->Transform(data)); };
    if (drag) {
        // While a scale is being dragged, the extremes passed in give way to those captured in
        // data units, put through the scale as it is now.
        dataMin = shown(drag->Anchor->DataMin);
        dataMax = shown(drag->Anchor->DataMax);
        if (minMan) minManValue = shown(drag->Anchor->ManMin);
        if (maxMan) maxManValue = shown(drag->Anchor->ManMax);
    }
    float l = minMan ? minManValue : dataMin;
    float h = maxMan ? maxManValue : dataMax;
    if (superMax) {
        // The anchor's widest range comes first because it is in data units; superMin and
        // superMaxValue are overwritten below with values that fit only the present scale.
        if (drag && drag->Anchor->SuperValid) {
            l = std::min(l, shown(drag->Anchor->SuperMin));
            h = std::max(h, shown(drag->Anchor->SuperMax));
        } else if (superValid) {
            l = std::min(l, superMin);
            h = std::max(h, superMaxValue);
        }
        superMin = l;
        superMaxValue = h;
        superValid = true;
        // The first widest range found during a drag is stored in data units, so later calls can
        // transform it again after the scale has moved on. Once valid, it isn't rewritten here.
        if (drag && !drag->Anchor->SuperValid) {
            drag->Anchor->SuperMin = drag->Scale->InvTransform(double(l));
            drag->Anchor->SuperMax = drag->Scale->InvTransform(double(h));
            drag->Anchor->SuperValid = true;
        }
    }
    lo = l;
    hi = h;
}

// Passing false keeps the present range if it is in order; an empty or inverted one is still
// recomputed. There is no early return for an unchanged flag, so calling it again with true
// refreshes the range.
void TLumoChart::SetXAutoScale(bool v) {
    fXAutoScale = v;
    const std::optional<TAutoDrag> drag = DragSources(TLumoScaleAxis::saX);
    if (fXAutoScale || MinX >= MaxX)
        AutoRange(MinX, MaxX, XMinMan, MinXMan, XMaxMan, MaxXMan, MinXVal(), MaxXVal(), fXSuperMax,
                  fSuperXValid, fSuperMinX, fSuperMaxX, drag ? &*drag : nullptr);
    // Manual limits can leave both ends equal, and the transforms divide by the width: 5..5
    // becomes 4..6.
    if (MinX == MaxX) {
        MinX -= 1;
        MaxX += 1;
    }
    // Called last, so the handler sees the final range, and also when v is false.
    if (OnXAutoscale) OnXAutoscale(this);
}

// Unlike X, an inverted manual Y range is kept; area series always show Y = 0.
void TLumoChart::SetYAutoScale(bool v) {
    fYAutoScale = v;
    const std::optional<TAutoDrag> drag = DragSources(TLumoScaleAxis::saY);
    if (fYAutoScale || MinY == MaxY)
        AutoRange(MinY, MaxY, YMinMan, MinYMan, YMaxMan, MaxYMan, MinYVal(), MaxYVal(), fYSuperMax,
                  fSuperYValid, fSuperMinY, fSuperMaxY, drag ? &*drag : nullptr);
    if (MinY == MaxY) {
        MinY -= 1;
        MaxY += 1;
    }
    // Runs after the limits and in both modes, so zero wins even over a manual limit: 3..8 becomes
    // 0..8, and -8..-3 becomes -8..0.
    for (const TLumoSeries* s : Series)
        if (s->Visible && dynamic_cast<const TLumoAreaSeries*>(s)) {
            MinY = std::min(0.0f, MinY);
            MaxY = std::max(0.0f, MaxY);
        }
    if (OnYAutoscale) OnYAutoscale(this);
}

// MinX falls on column 0 and MaxX on column W - 1. With W = 101 and a range of 0..10, 2.5 gives
// 25.
double TLumoChart::XValueToBitmapF(double X) const {
    const int W = SerBitmap.width();
    if (MinX == MaxX) return W / 2;
    return (X - MinX) / (double(MaxX) - MinX) * (W - 1);
}

int TLumoChart::XValueToBitmap(double X) const { return RoundToInt32(XValueToBitmapF(X)); }

// Rows count downwards, so MaxY is row 0 and MinY is row H - 1. With H = 101 and a range of 0..10,
// 2.5 gives 75.
double TLumoChart::YValueToBitmapF(double Y) const {
    const int H = SerBitmap.height();
    if (MinY == MaxY) return H / 2.0;
    return (1 - (Y - MinY) / (double(MaxY) - MinY)) * (H - 1);
}

int TLumoChart::YValueToBitmap(double Y) const {
    if (MinY == MaxY) return SerBitmap.height() / 2;
    return RoundToInt32(YValueToBitmapF(Y));
}

// Inverse of XValueToBitmapF, with the panel's left edge taken off first. Below two columns W - 1
// would be zero or negative, so the answer is 0.
double TLumoChart::XScreenToValueF(double x) const {
    const int W = SerBitmap.width();
    if (W < 2) return 0;
    return MinX + (double(MaxX) - MinX) * (x - fPanelRect.left()) / (W - 1);
}

double TLumoChart::YScreenToValueF(double y) const {
    const int H = SerBitmap.height();
    if (H < 2) return 0;
    return MinY + (double(MaxY) - MinY) * (1 - (y - fPanelRect.top()) / (H - 1));
}

// Takes a rectangle in the coordinates of the top-level window. Since values grow upwards, the
// result's top() holds the smaller Y value and its bottom() the larger.
QRectF TLumoChart::AbsoluteToValueRect(const QRect& R) const {
    // QRect::right() and bottom() lie one pixel inside the edge, so the far corner is built from
    // width and height.
    QPoint topLeft = R.topLeft(), bottomRight(R.left() + R.width(), R.top() + R.height());
    if (const QWidget* form = window(); form != this) {
        topLeft = mapFrom(form, topLeft);
        bottomRight = mapFrom(form, bottomRight);
    }
    return QRectF(QPointF(XScreenToValueF(topLeft.x()), YScreenToValueF(bottomRight.y())),
                  QPointF(XScreenToValueF(bottomRight.x()), YScreenToValueF(topLeft.y())));
}

// Counterpart of AbsoluteToValueRect: bottom() is the larger Y value there, so it supplies the
// upper pixel edge here.
QRect TLumoChart::ValueRectToAbsolute(const QRectF& R) const {
    QPoint topLeft(XValueToScreen(R.left()), YValueToScreen(R.bottom()));
    QPoint bottomRight(XValueToScreen(R.right()), YValueToScreen(R.top()));
    if (const QWidget* form = window(); form != this) {
        topLeft = mapTo(form, topLeft);
        bottomRight = mapTo(form, bottomRight);
    }
    // The size is passed as a difference because a QRect made from two corner points would include
    // both and come out one pixel larger.
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

}  // namespace zentrel
