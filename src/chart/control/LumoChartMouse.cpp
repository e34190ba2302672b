// The chart's mouse: presses, moves and releases routed to the tool that
// holds the mouse or to the tools under the pointer (the hover list, most
// recently entered first), and otherwise turned into gestures: a right drag
// pans, a left drag zooms into its rectangle or, towards the lower left, out
// to the automatic range and beyond; a press without a drag clicks the
// snapshot icon, an axis, the corner or opens the popup menu. A gesture starts
// only after the pointer went more than 3 pixels (|dx| + |dy|) from the press.
// Shift makes a press on a tool a gesture. A double click opens the chart
// editor unless the owner handles it, and the press it brings is ignored.
// Tools ask for chart events during a press; they are raised after the release.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoBandTool.h"
#include "core/services/Syslogger.h"
#include "platform/SameValue.h"

#include <QMouseEvent>
#include <QVariant>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

namespace zentrel {

namespace {

constexpr int DragThreshold = 3;

TChartEditorRunner& EditorRunner() {
    static TChartEditorRunner runner;
    return runner;
}

QPoint At(const QMouseEvent* event) { return event->position().toPoint(); }

// Widens lo .. hi at the automatic range: by a factor of 2 in data units at
// each end of a logarithmic axis, by half the width at each end of a linear one.
void Widen(float& lo, float& hi, bool logarithmic) {
    const float step = logarithmic ? float(std::log10(2.0)) : (hi - lo) / 2;
    lo -= step;
    hi += step;
}

}  // namespace

TChartEditorRunner SetChartEditorRunner(TChartEditorRunner runner) {
    std::swap(EditorRunner(), runner);
    return runner;
}

void TLumoChart::SetMouseCapture(bool on) {
    if (on && isVisible())
        grabMouse();
    else if (!on && mouseGrabber() == this)
        releaseMouse();
}

void TLumoChart::mousePressEvent(QMouseEvent* event) {
    const QPoint p = At(event);
    ChartMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TLumoChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = At(event);
    ChartMouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TLumoChart::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = At(event);
    ChartMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

// Qt sends the double click in place of the second press: the double click
// is handled first, then the press it stands for (which is then ignored).
void TLumoChart::mouseDoubleClickEvent(QMouseEvent* event) {
    fLegendPress = LegendItemAt(At(event).x(), At(event).y());
    ChartDblClick();
    mousePressEvent(event);
}

void TLumoChart::leaveEvent(QEvent* event) {
    SetCursorShape(crDefault);
    QWidget::leaveEvent(event);
}

void TLumoChart::ChartMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    fLegendPress = LegendItemAt(X, Y);
    if (fLegendPress != -2) {
        DblClicked = false;
        if (Button == Qt::LeftButton) ToggleLegendItem(fLegendPress);
        return;
    }
    if (DblClicked) {
        DblClicked = false;
        return;
    }
    if (!fPanelRect.contains(X, Y)) return;
    if (MouseCaptureControl) {
        MouseCaptureControl->MouseDown(Button, Shift, X, Y);
        return;
    }
    LeftButtonDown = Button == Qt::LeftButton;
    RightButtonDown = Button == Qt::RightButton;
    if (MouseControls.Count() == 0 || Shift.testFlag(Qt::ShiftModifier)) {
        if (!LeftButtonDown && !RightButtonDown) return;
        Draggin = true;
        PickupX = LastX = X;
        PickupY = LastY = Y;
        return;
    }
    MouseCaptureControl = MouseControls[0];
    MouseCaptureControl->MouseDown(Button, Shift, X, Y);
}

void TLumoChart::ChartMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (MouseCaptureControl) {
        MouseCaptureControl->MouseMove(Shift, X, Y);
        DoDrawRepaint();
        return;
    }
    if (Draggin && std::abs(X - PickupX) + std::abs(Y - PickupY) > DragThreshold) {
        Moving = RightButtonDown;
        Zooming = LeftButtonDown;
        Draggin = false;
        if (Moving || Zooming) {
            SetXAutoScale(false);
            SetYAutoScale(false);
        }
    }
    if (Moving) {
        PanTo(X, Y);
        return;
    }
    if (!Zooming) {
        Hover(Shift, X, Y);
        return;
    }
    if (Shift & (Qt::ShiftModifier | Qt::ControlModifier) || !Buttons.testFlag(Qt::LeftButton)) {
        Zooming = false;
        return;
    }
    Zoomrect = QRect(QPoint(std::min(PickupX, X), std::min(PickupY, Y)),
                     QPoint(std::max(PickupX, X), std::max(PickupY, Y)) - QPoint(1, 1));
    DoDrawRepaint();
}

// The view follows the pointer; for quick feedback the series are not drawn
// again: the tool layer as it was at the press is shown shifted, and only the
// axes and the legend are painted anew.
void TLumoChart::PanTo(int X, int Y) {
    const float dx = XScreenToValue(X) - XScreenToValue(LastX);
    MinX -= dx;
    MaxX -= dx;
    LastX = X;
    const float dy = YScreenToValue(Y) - YScreenToValue(LastY);
    MinY -= dy;
    MaxY -= dy;
    LastY = Y;
    Buffer.fill(ToQColor(fBackColor));
    const QPoint offset(LastX - PickupX, LastY - PickupY);
    const QRect layer(QPoint(0, 0), ToolBitmap.size());
    const QRect source = layer.translated(-offset).intersected(layer);
    const QRect target = fPanelRect.translated(offset).intersected(fPanelRect);
    if (!source.isEmpty() && !target.isEmpty()) {
        QPainter p(&Buffer);
        p.drawImage(target.topLeft(), ToolBitmap, source);
    }
    RelabelAxes();
    if (fShowLegend) DrawLegendBitmap();
    DoRepaint();
}

void TLumoChart::Hover(Qt::KeyboardModifiers Shift, int X, int Y) {
    for (int i = MouseControls.Count() - 1; i >= 0; --i)
        if (Tools.IndexOf(MouseControls[i]) < 0) MouseControls.Extract(MouseControls[i]);
    for (TLumoSeries* s : Series)
        if (s->Visible) s->MouseIn(X, Y);
    for (int i = 0; i < Tools.Count(); ++i) {
        TLumoTool* t = Tools[i];
        const bool listed = MouseControls.IndexOf(t) >= 0;
        if (t->MouseIn(X, Y)) {
            if (!listed) {
                for (TLumoTool* other : MouseControls) other->SetActive(false);
                MouseControls.Insert(0, t);
                t->SetActive(true);
            }
            t->MouseMove(Shift, X, Y);
        } else if (listed) {
            t->SetActive(false);
            MouseControls.Extract(t);
            if (MouseControls.Count() > 0) MouseControls[0]->SetActive(true);
        }
    }
    if (MouseControls.Count() == 0) SetCursorShape(crDefault);
}

void TLumoChart::ChartMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (MouseCaptureControl && !MouseCaptureControl->Sticky) SetMouseCapture(false);
    Draggin = false;
    if (fLegendPress == -2) {
        if (MouseCaptureControl)
            ReleaseToCapture(Button, Shift, X, Y);
        else if (Moving) {
            if (OnZoom) OnZoom(this);
            DoDrawRepaint();
        } else if (Zooming)
            ZoomEnded(X, Y);
        else
            Click(Button, Shift, X, Y);
    }
    Moving = Zooming = LeftButtonDown = RightButtonDown = false;
    lumoEvents = {};
}

// The capture control gets the release, then the events the tools asked
// for are raised in their order. A handler that frees the tool ends the
// events: the ones left would name a freed tool.
void TLumoChart::ReleaseToCapture(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    TLumoCommon* C = MouseCaptureControl;
    C->MouseUp(Button, Shift, X, Y);
    if (MouseCaptureControl && !MouseCaptureControl->Sticky) MouseCaptureControl = nullptr;
    auto* tool = dynamic_cast<TLumoTool*>(C);
    const auto alive = [&] { return !tool || Tools.IndexOf(tool) >= 0; };
    const TLumoEvents events = lumoEvents;
    const auto raise = [&](TLumoEvent e, auto&& handler) {
        if (events.Contains(e) && alive()) handler();
    };
    raise(lumoeEndCapture, [&] { if (OnEndCapture) OnEndCapture(C); });
    if (events.Contains(lumoeSelectToolCreate) && alive()) {
        SetMouseCapture(false);
        ToolCreation = false;
        C->Sticky = false;
        MouseCaptureControl = nullptr;
        if (OnSelectToolCreate) OnSelectToolCreate(tool);
    }
    raise(lumoeSelectToolChange, [&] { if (OnSelectToolChange) OnSelectToolChange(tool); });
    raise(lumoeSelectToolClick, [&] { if (OnSelectToolClick) OnSelectToolClick(tool, Shift, X, Y); });
    raise(lumoeCursorToolChange, [&] {
        if (OnCursorToolChange) OnCursorToolChange(dynamic_cast<TLumoHorCursorTool*>(tool));
    });
    raise(lumoeBandToolChange, [&] { if (OnBandToolChange) OnBandToolChange(dynamic_cast<TLumoBandTool*>(tool)); });
    raise(lumoeBandToolClick, [&] { if (OnBandToolClick) OnBandToolClick(dynamic_cast<TLumoBandTool*>(tool)); });
}

void TLumoChart::ZoomEnded(int X, int Y) {
    Zooming = false;
    if (X < PickupX && Y > PickupY) {
        MinXBefore = MinX;
        MaxXBefore = MaxX;
        MinYBefore = MinY;
        MaxYBefore = MaxY;
        SetXAutoScale(true);
        SetYAutoScale(true);
        if (SameValue(MinX, MinXBefore) && SameValue(MaxX, MaxXBefore) && SameValue(MinY, MinYBefore) &&
            SameValue(MaxY, MaxYBefore)) {
            SetXAutoScale(false);
            SetYAutoScale(false);
            Widen(MinX, MaxX, XAxes->Log());
            Widen(MinY, MaxY, YAxes->Log());
        }
    } else {
        SetXAutoScale(false);
        SetYAutoScale(false);
        const float minX = XScreenToValue(std::min(X, PickupX)), maxX = XScreenToValue(std::max(X, PickupX));
        const float minY = YScreenToValue(std::max(Y, PickupY)), maxY = YScreenToValue(std::min(Y, PickupY));
        MinX = minX;
        MaxX = maxX;
        MinY = minY;
        MaxY = maxY;
    }
    if (OnZoom) OnZoom(this);
    DoDrawRepaint();
}

void TLumoChart::Click(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    const auto raise = [&](const TChartMouseEvent& handler) {
        if (handler) handler(this, Button, Shift, X, Y);
    };
    if (TopLeftRect().contains(X, Y))
        raise(OnTopLeftClick);
    else if (XAxes->MouseIn(X, Y))
        raise(OnXAxesClick);
    else if (YAxes->MouseIn(X, Y))
        raise(OnYAxesClick);
    else if (CornerRect().contains(X, Y))
        raise(OnXYCornerClick);
    else if (PopupMenu && RightButtonDown) {
        PopupMenu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
        PopupMenu->popup(mapToGlobal(QPoint(X, Y)));
    } else if (Series.Count() > 0 && Series[0]->Visible)
        Series[0]->MouseUp(Button, Shift, X, Y);
}

void TLumoChart::ChartDblClick() {
    DblClicked = true;
    SetMouseCapture(false);
    Draggin = Moving = Zooming = LeftButtonDown = RightButtonDown = false;
    if (fLegendPress != -2) return;
    if (OnDblClick)
        OnDblClick(this);
    else
        RunChartEditor();
}

void TLumoChart::RunChartEditor() {
    if (!EditorRunner()) return;
    try {
        EditorRunner()(*this);
    } catch (const std::exception& e) {
        LogIfStarted(QStringLiteral("Chart editor failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace zentrel
