/*
 * Keeps the pointer state of a press and an element's place in its chart's lists. A press stores
 * the start point, each move while it is held passes MoveBy the step since the last event, and the
 * release ends it. MoveBy does nothing here, so a derived class supplies the motion.
 */
#include "chart/elements/LumoCommon.h"

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeries.h"
#include "platform/Rounding.h"

namespace zentrel {

void TLumoCommon::SetColor(TColor Value) { FColor = Value; }

void TLumoCommon::SetActive(bool Value) { fActive = Value; }

bool TLumoCommon::MouseIn(int, int) { return false; }

void TLumoCommon::MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    MouseIsDown = true;
    LastX = DownX = X;
    LastY = DownY = Y;
    Pickup = TPointF{float(X), float(Y)};
}

void TLumoCommon::MouseMove(Qt::KeyboardModifiers, int X, int Y) {
    if (fChart && CursorInd >= 0 && size_t(CursorInd) < Cursors.size())
        fChart->SetCursorShape(Cursors[size_t(CursorInd)]);
    if (!MouseIsDown) return;
    // LastX and LastY change only after this call: a press at X 100 followed by moves to 103 and
    // 107 gives steps of 3 and 4.
    MoveBy(X - LastX, Y - LastY);
    LastX = X;
    LastY = Y;
}

void TLumoCommon::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { MouseIsDown = false; }

void TLumoCommon::MoveBy(int, int) {}

void TLumoCommon::MoveTo(TPointF Point) {
    MoveBy(RoundToInt32(double(Point.X) - Pickup.X), RoundToInt32(double(Point.Y) - Pickup.Y));
}

void TLumoCommon::SetChart(TLumoChart* Value) {
    if (Value == fChart) return;
    // The casts see only the class constructed so far, so a call from this base's constructor
    // would find neither a series nor a tool.
    auto* series = dynamic_cast<TLumoSeries*>(this);
    auto* tool = dynamic_cast<TLumoTool*>(this);
    if (fChart) {
        if (series) fChart->Series.Extract(series);
        if (tool) fChart->Tools.Extract(tool);
    }
    if (Value) {
        if (series && Value->Series.IndexOf(series) < 0) Value->Series.Add(series);
        if (tool && Value->Tools.IndexOf(tool) < 0) Value->Tools.Add(tool);
    }
    fChart = Value;
}

void TLumoCommon::CaptureMouse() {
    if (fChart) fChart->MouseCaptureControl = this;
}

}  // namespace zentrel
