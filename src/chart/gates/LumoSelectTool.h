#pragma once
// The gate the user works with. A new gate is drawn corner by corner while
// it holds the chart's mouse (its last corner follows the pointer, a left
// release fixes it and adds the next one, pointing at the first corner of a
// gate with more than three corners closes it, a right release ends it
// keeping every corner). An existing gate is moved with the left button, by
// one corner when the press is on a corner, or its caption box alone when the
// press is on the caption; the right button turns and scales it about the
// mean of its corners. Its outline, caption box and, while active, its corner
// handles are painted on the tool layer.

#include "chart/gates/LumoClusterTool.h"

#include <QPointF>
#include <QRectF>

namespace zentrel {

class TLumoSelectTool : public TLumoClusterTool {
public:
    explicit TLumoSelectTool(TLumoChart* aChart) : TLumoClusterTool(aChart) {}
    TLumoSelectTool(TLumoChart* aChart, TLumoClusterTool& aTool) : TLumoClusterTool(aChart, aTool) {}

    // A gate in the drawing state: frees the chart's sticky tools, sets its
    // ToolCreation, makes the new sticky gate hold the mouse. The caller adds
    // the starting corner and the corner that follows the pointer.
    static TLumoSelectTool* CreateNew(TLumoChart* aChart);

    // On a corner, inside the polygon, or on the caption box.
    bool MouseIn(int x, int y) override;
    // Even-odd test of a point in chart values; a corner counts as inside;
    // never inside without corners.
    bool IsValueIn(float x, float y) override;
    bool IsXYIn(int x, int y) override;
    // The first corner whose handle holds (x, y); -1 when none.
    int VertexUnderMouse(int x, int y);
    // Every corner by a pixel offset; linked gates shift along.
    void MoveBy(int dx, int dy) override;
    void MoveVertexby(int n, double dx, double dy);
    void MoveVertexTo(int n, double x, double y);
    // Notes the centre and the polar positions of the pointer and corners.
    void StartRotation(int x, int y);
    // Turns and scales the corners as the pointer turned and moved about the
    // centre since StartRotation.
    void Rotate(int x, int y);
    // A change redraws the chart (the handles appear or vanish).
    void SetActive(bool Value) override;
    void SetColor(TColor Value) override;
    void Paint() override;
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;

    bool Moving = false, Rotating = false, MovingCaption = false;
    int32_t MovingVertex = -1;
    double CenterX = 0, CenterY = 0, R = 0, Theta = 0;
    // The caption box (with the statistics box) in control pixels, as painted.
    QRectF CaptionRect;
    // How far the user dragged the caption box from its place above the gate.
    QPointF CaptionShift;

private:
    void DrawingMove(int X, int Y);
    void DrawingUp(Qt::MouseButton Button, int X, int Y);
    void PaintCaption(QPainter& p);
    // Ends the drawing: the gate lets the mouse go and asks the chart for
    // its creation events.
    void EndDrawing();
};

}  // namespace zentrel
