// The axes' scales: binding the axis labels to a scale, the sliders that set
// a scale's linear range live, keeping the view on the same data while a
// scale changes, and reporting finished changes to the owner and on the
// message bus.

#include "chart/control/LumoChart.h"
#include "core/threads/SorvelMessaging.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// Thickness in pixels, used both for the space reported by the strip methods and for the bars'
// geometry, so the two must stay equal.
constexpr int ScaleBarStrip = 18;
constexpr int ScaleBarMinSize = 80;
constexpr double LargestSingleScale = 3.4028235e38;
// Half the largest single: a restored view range must stay below it.
constexpr double HalfSingle = 1.7014117e38;

// Keeps values within what a float can hold, as view ranges are stored as floats; an infinity
// becomes the largest single.
double ClampSingle(double v) { return std::clamp(v, -LargestSingleScale, LargestSingleScale); }

}  // namespace

// isHidden() asks whether the bar itself was hidden, so the strip stays reserved while merely a
// parent widget is out of sight.
int TLumoChart::XScaleBarStrip() const { return fXScaleBar && !fXScaleBar->isHidden() ? ScaleBarStrip : 0; }

int TLumoChart::YScaleBarStrip() const { return fYScaleBar && !fYScaleBar->isHidden() ? ScaleBarStrip : 0; }

TLumoAxes& TLumoChart::Axes(TLumoScaleAxis Axis) {
    if (Axis == TLumoScaleAxis::saX) return *XAxes;
    return *YAxes;
}

// Returned by reference so that UpdateScaleBar can store a new bar through it. The QPointer turns
// null if Qt destroys the bar along with its parent.
QPointer<TLumoScaleBar>& TLumoChart::ScaleBar(TLumoScaleAxis Axis) {
    return Axis == TLumoScaleAxis::saX ? fXScaleBar : fYScaleBar;
}

void TLumoChart::SetXScale(const TScale& s) { SetScale(TLumoScaleAxis::saX, s); }

void TLumoChart::SetYScale(const TScale& s) { SetScale(TLumoScaleAxis::saY, s); }

void TLumoChart::SetScale(TLumoScaleAxis Axis, const TScale& s) {
    bool& set = Axis == TLumoScaleAxis::saX ? fXScaleSet : fYScaleSet;
    // An equal scale is skipped only if one was already set; the first one must always go through
    // to be bound.
    if (set && AxisScale(Axis).Hash() == s.Hash()) return;
    AxisScale(Axis) = s;
    // Must come before BindAxisLabels, which does nothing for an axis without a scale.
    set = true;
    BindAxisLabels(Axis);
    UpdateScaleBars();
    InvalidateAxes();
}

// Plotted values are in transformed units, so labels need the inverse transform. The handlers hold
// a pointer to the chart's own scale, not a copy, and so follow later changes to its parameters.
void TLumoChart::BindAxisLabels(TLumoScaleAxis Axis) {
    if (!HasScale(Axis)) return;
    const TScale* scale = &AxisScale(Axis);
    TLumoAxes& axes = Axes(Axis);
    axes.OnValueToLabel = [scale](double v) { return scale->InvTransform(v); };
    axes.OnLabelToValue = [scale](double v) { return scale->Transform(v); };
}

// Dropping the drag flag stops DragSources from handing out anchors of a scale that is going away.
// The label handlers go before the scale is reset.
void TLumoChart::ClearScale(TLumoScaleAxis Axis) {
    fScaleDragging[AxisIndex(Axis)] = false;
    if (HasScale(Axis)) {
        TLumoAxes& axes = Axes(Axis);
        axes.OnValueToLabel = nullptr;
        axes.OnLabelToValue = nullptr;
        (Axis == TLumoScaleAxis::saX ? fXScaleSet : fYScaleSet) = false;
        AxisScale(Axis) = TScale{};
    }
    UpdateScaleBars();
    InvalidateAxes();
}

void TLumoChart::ClearScales() {
    ClearScale(TLumoScaleAxis::saX);
    ClearScale(TLumoScaleAxis::saY);
}

// For a caller that altered the scale objects directly: repeats the follow-up steps of SetScale
// without its comparison by hash.
void TLumoChart::ScalesChangedExternally() {
    BindAxisLabels(TLumoScaleAxis::saX);
    BindAxisLabels(TLumoScaleAxis::saY);
    UpdateScaleBars();
    InvalidateAxes();
}

void TLumoChart::SetShowScaleBars(bool v) {
    if (v == fShowScaleBars) return;
    fShowScaleBars = v;
    UpdateScaleBars();
    InvalidateAxes();
    DoDrawRepaint();
}

// The bar is a sibling of the chart, not a child, hence the need for a parent. isVisibleTo asks
// only about the chart itself, so a hidden parent doesn't make the bar unwanted.
bool TLumoChart::ScaleBarWanted(TLumoScaleAxis Axis) const {
    const TScale& scale = Axis == TLumoScaleAxis::saX ? fXScale : fYScale;
    return fShowScaleBars && HasScale(Axis) && scale.HasLinearRange() && parentWidget() &&
           isVisibleTo(parentWidget()) && width() >= ScaleBarMinSize && height() >= ScaleBarMinSize;
}

// Returns true if a bar was created, shown or hidden, meaning that the space left for the axes has
// changed.
bool TLumoChart::UpdateScaleBar(TLumoScaleAxis Axis) {
    QPointer<TLumoScaleBar>& bar = ScaleBar(Axis);
    if (!ScaleBarWanted(Axis)) {
        if (!bar || bar->isHidden()) return false;
        // The bar is hidden, not deleted, so it can be shown again later with its handlers in
        // place.
        bar->hide();
        return true;
    }
    bool changed = false;
    if (!bar) {
        bar = new TLumoScaleBar(Axis == TLumoScaleAxis::saX ? Qt::Horizontal : Qt::Vertical);
        bar->OnTracking = [this, Axis](TLumoScaleBar*) { ScaleBarMoved(Axis, false); };
        bar->OnRelease = [this, Axis](TLumoScaleBar*) { ScaleBarMoved(Axis, true); };
        changed = true;
    }
    // setParent hides a widget, so this has to precede the isHidden() check that shows the bar
    // again.
    if (bar->parentWidget() != parentWidget()) bar->setParent(parentWidget());
    bar->setValue(AxisScale(Axis).ParToBarVCL());
    UpdateScaleBarHint(Axis);
    if (bar->isHidden()) {
        bar->show();
        changed = true;
    }
    return changed;
}

void TLumoChart::UpdateScaleBars() {
    // Both results are fetched before being combined; calling the second inside the || would skip
    // the Y bar whenever the X bar changed.
    const bool x = UpdateScaleBar(TLumoScaleAxis::saX);
    const bool y = UpdateScaleBar(TLumoScaleAxis::saY);
    if (x || y) InvalidateAxes();
    PlaceScaleBars();
}

// Bars are placed in the parent's coordinates, so the chart's own position is added. For a chart
// at y = 20 with height 300, the X bar starts at 20 + 300 - 18 = 302.
void TLumoChart::PlaceScaleBars() {
    const int L = x(), T = y(), H = height();
    const QRect panel = fPanelRect;
    if (fXScaleBar && !fXScaleBar->isHidden()) {
        fXScaleBar->setGeometry(L + panel.left(), T + H - ScaleBarStrip, std::max(10, panel.width()), ScaleBarStrip);
        fXScaleBar->raise();
    }
    if (fYScaleBar && !fYScaleBar->isHidden()) {
        const QRect icon = TopLeftRect();
        // The Y bar starts below the corner icon: with a panel top of 10 and an icon from 0 to 16,
        // t is 18.
        const int t = std::max(panel.top(), icon.top() + icon.height() + 2);
        fYScaleBar->setGeometry(L, T + t, ScaleBarStrip, std::max(10, panel.top() + panel.height() - t));
        fYScaleBar->raise();
    }
}

void TLumoChart::UpdateScaleBarHint(TLumoScaleAxis Axis) {
    TLumoScaleBar* bar = ScaleBar(Axis);
    if (!bar) return;
    const TScale& scale = AxisScale(Axis);
    const TLinearRangeInfo info = scale.LinearRangeInfo();
    if (!info.Available) {
        bar->setToolTip(QString());
        return;
    }
    const QString units = info.Units.isEmpty() ? QString() : QStringLiteral(" ") + info.Units;
    bar->setToolTip(QString::asprintf("%s %s - %s: %.6g%s   (%.6g .. %.6g)", Axis == TLumoScaleAxis::saX ? "X" : "Y",
                                      qUtf8Printable(ScaleTypeName(scale.scaletype)), qUtf8Printable(info.Name),
                                      double(info.Value), qUtf8Printable(units), double(info.Min),
                                      double(info.Max)));
}

// Records the view, data extremes and active limits in data units, using the inverse of the
// present scale. It must therefore run before the scale is changed; RestoreAnchors then maps the
// view back through the new one.
void TLumoChart::CaptureAnchors(TLumoScaleAxis Axis) {
    if (!HasScale(Axis)) return;
    const TScale& scale = AxisScale(Axis);
    const auto data = [&](double v) { return scale.InvTransform(ClampSingle(v)); };
    const int i = AxisIndex(Axis);
    const bool x = Axis == TLumoScaleAxis::saX;
    TDragAnchor& a = fDragAnchor[i];
    fAnchorLo[i] = data(x ? MinX : MinY);
    fAnchorHi[i] = data(x ? MaxX : MaxY);
    a.DataMin = data(x ? MinXVal() : MinYVal());
    a.DataMax = data(x ? MaxXVal() : MaxYVal());
    a.SuperValid = x ? fSuperXValid : fSuperYValid;
    // Without a valid widest range the old numbers stay in the anchor unused, until AutoRange
    // fills them in.
    if (a.SuperValid) {
        a.SuperMin = data(x ? fSuperMinX : fSuperMinY);
        a.SuperMax = data(x ? fSuperMaxX : fSuperMaxY);
    }
    if (x ? XMinMan : YMinMan) a.ManMin = data(x ? MinXMan : MinYMan);
    if (x ? XMaxMan : YMaxMan) a.ManMax = data(x ? MaxXMan : MaxYMan);
}

// With both ends below half the largest single, the width hi - lo also fits in a single.
bool TLumoChart::AnchoredRangeValid(double lo, double hi) {
    return std::isfinite(lo) && std::isfinite(hi) && hi > lo && std::abs(lo) < HalfSingle && std::abs(hi) < HalfSingle;
}

void TLumoChart::SetAxisRange(TLumoScaleAxis Axis, float lo, float hi) {
    (Axis == TLumoScaleAxis::saX ? MinX : MinY) = lo;
    (Axis == TLumoScaleAxis::saX ? MaxX : MaxY) = hi;
}

void TLumoChart::RestoreAnchors(TLumoScaleAxis Axis) {
    const TScale& scale = AxisScale(Axis);
    const int i = AxisIndex(Axis);
    const double lo = scale.Transform(ClampSingle(fAnchorLo[i]));
    const double hi = scale.Transform(ClampSingle(fAnchorHi[i]));
    // If the new scale can't show the captured range, the view keeps the range it had.
    if (AnchoredRangeValid(lo, hi)) SetAxisRange(Axis, float(lo), float(hi));
}

// Gives AutoRange the anchors during a drag, and nothing otherwise, so that it uses the values
// passed in. The pointers refer to the chart's members, so the scale is read as it stands.
std::optional<TLumoChart::TAutoDrag> TLumoChart::DragSources(TLumoScaleAxis Axis) {
    const int i = AxisIndex(Axis);
    if (!fScaleDragging[i] || !HasScale(Axis)) return std::nullopt;
    return TAutoDrag{&fDragAnchor[i], &AxisScale(Axis)};
}

void TLumoChart::ScaleBarMoved(TLumoScaleAxis Axis, bool Released) {
    TLumoScaleBar* bar = ScaleBar(Axis);
    if (!bar || !HasScale(Axis)) return;
    const int i = AxisIndex(Axis);
    TScale& scale = AxisScale(Axis);
    // Anchors are captured once, at the first move, and each later step starts from them, so
    // rounding errors don't build up. A release without an earlier move captures them too but
    // leaves the flag off.
    if (!fScaleDragging[i]) {
        CaptureAnchors(Axis);
        fScaleBarLast[i] = scale.GetLinearRange();
        fScaleDragging[i] = !Released;
    }
    scale.BarToPar(int32_t(bar->sliderPosition()));
    RestoreAnchors(Axis);
    BindAxisLabels(Axis);
    UpdateScaleBarHint(Axis);
    InvalidateAxes();
    // Tracking is reported only if the linear range really changed since the last step; a release
    // is reported by NotifyScaleChanged instead.
    if (!Released && OnScaleTracking && scale.GetLinearRange() != fScaleBarLast[i]) {
        fChangedAxis = Axis;
        fChangedScale = scale;
        OnScaleTracking(this, Axis);
    }
    fScaleBarLast[i] = scale.GetLinearRange();
    DoDrawRepaint();
    if (!Released) return;
    // Cleared before notifying, so an autoscale started by a handler works from the current
    // extremes, not the anchors.
    fScaleDragging[i] = false;
    NotifyScaleChanged(Axis);
}

void TLumoChart::ChangeScaleType(TLumoScaleAxis Axis, TScaleType NewType) {
    if (!HasScale(Axis) || AxisScale(Axis).scaletype == NewType) return;
    // The order matters: capture under the old type, end any drag, change the type, then restore
    // under the new one.
    CaptureAnchors(Axis);
    fScaleDragging[AxisIndex(Axis)] = false;
    AxisScale(Axis).ChangeScaleType(NewType);
    RestoreAnchors(Axis);
    BindAxisLabels(Axis);
    UpdateScaleBars();
    InvalidateAxes();
    DoDrawRepaint();
    NotifyScaleChanged(Axis);
}

// The changed axis and a copy of its scale are stored first, so handlers can read them. The
// owner's callback runs before the bus message, which is sent only for a parameter index of 0 or
// more.
void TLumoChart::NotifyScaleChanged(TLumoScaleAxis Axis) {
    fChangedAxis = Axis;
    fChangedScale = AxisScale(Axis);
    if (OnScaleChanged) OnScaleChanged(this, Axis);
    const int32_t index = Axis == TLumoScaleAxis::saX ? XParIndex : YParIndex;
    if (index >= 0 && MessageBus()) MessageBus()->PostAndDispatch(this, ScaleChangedMessage, index);
}

void TLumoChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The bars have to follow the chart to its new parent, since Qt moves only children along with
    // it.
    if (event->type() == QEvent::ParentChange) UpdateScaleBars();
}

void TLumoChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateScaleBars();
}

void TLumoChart::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The chart is hidden by now, so ScaleBarWanted fails and the sibling bars disappear with it.
    UpdateScaleBars();
}

void TLumoChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (fXScaleBar || fYScaleBar) PlaceScaleBars();
}

void TLumoChart::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // As siblings the bars don't travel with the chart and must be placed again after each move.
    if (fXScaleBar || fYScaleBar) PlaceScaleBars();
}

}  // namespace zentrel
