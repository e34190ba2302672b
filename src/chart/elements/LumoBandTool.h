#pragma once
// A band: an X interval between XLeft and XRight with a coloured strip along
// the top of the panel. Its zones, numbered by CursorInd: 0 the left edge,
// 1 the body, 2 the right edge, 3 the top strip. Dragging an edge moves that
// edge, dragging the body or the strip moves both; a body drag that the
// chart's owner declares dragged out of the chart puts both edges back.

#include "chart/elements/LumoHorCursorTool.h"

namespace zentrel {

class TLumoBandTool : public TLumoTool {
public:
    // From 0.25 to 0.75, red.
    explicit TLumoBandTool(TLumoChart* aChart);

    void SetColor(TColor Value) override;
    // Finds the zone under (X, Y) in control pixels and redraws the chart.
    bool MouseIn(int X, int Y) override;
    void Paint() override;
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MoveBy(int dx, int dy) override;
    float MinXVal() override { return XLeft; }
    float MaxXVal() override { return XRight; }
    float MinYVal() override { return 0; }
    float MaxYVal() override { return 0; }

    // Ends a press without a change: both edges as they were at the press.
    void CancelDrag();
    // XLeft <= XRight.
    void Normalize();

    TColor TopColor() const { return fTopColor; }
    void SetTopColor(TColor Value);

    TOnCursorMove OnMove, OnEndMove;
    TOnBandMoveEx OnEndMoveEx;

private:
    // Sets CursorInd to the zone under (X, Y); false when none is.
    bool FindZone(int X, int Y);

    TColor fTopColor = clRed;
    float fDownXLeft = 0, fDownXRight = 0;
    bool fLeftDown = false;
};

}  // namespace zentrel
