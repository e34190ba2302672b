#pragma once
// A cursor: a vertical line at an X value that the user drags sideways,
// with two small colour flags at its top unless DrawFlag is cleared (the
// markers of the X axis draw only the line).

#include "chart/elements/LumoTool.h"

namespace zentrel {

class TLumoHorCursorTool;
class TLumoBandTool;

using TOnCursorMove = std::function<void(int64_t ChartTag, int64_t ToolTag, double X, double Y)>;
using TOnCursorMoveEx = std::function<void(TLumoHorCursorTool* Cursor)>;
using TOnBandMoveEx = std::function<void(TLumoBandTool* Cursor)>;

class TLumoHorCursorTool : public TLumoTool {
public:
    // At X = 0.5, red, with flags; shows the horizontal-split cursor.
    explicit TLumoHorCursorTool(TLumoChart* aChart);

    void SetColor(TColor Value) override;
    // Within five pixels of the line, at any height of the tool layer.
    bool MouseIn(int X, int Y) override;
    void Paint() override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    // Moves the line by dx pixels.
    void MoveBy(int dx, int dy) override;
    float MinXVal() override { return XValue; }
    float MaxXVal() override { return XValue; }
    float MinYVal() override { return 0; }
    float MaxYVal() override { return 0; }

    TColor LeftColor() const { return fLeftColor; }
    void SetLeftColor(TColor v) { fLeftColor = v; }
    TColor RightColor() const { return fRightColor; }
    void SetRightColor(TColor v) { fRightColor = v; }

    float XValue = 0.5f;
    TOnCursorMove OnMove, OnEndMove;
    TOnCursorMoveEx OnEndMoveEx;
    bool DrawFlag = true;

private:
    TColor fLeftColor = clRed;
    TColor fRightColor = clRed;
};

}  // namespace zentrel
