#pragma once
// One corner of a gate: a point held in chart values, so that the gate stays
// on the same data when the view changes, painted as a filled square handle
// and hit-tested in control pixels. Corners can be linked so that a move of
// one is passed on to its partners along the coordinates their link locks;
// every linked move carries a number, so a move that comes round again is
// recognised and stops. Main thread only.

#include "chart/drawing/LumoChartTools.h"
#include "core/graphics/ColorTypes.h"
#include "platform/PointTypes.h"

#include <cstdint>
#include <unordered_map>

namespace zentrel {

class TLumoChart;
class TLumoTool;

// Which coordinates of a linked corner follow its partner.
struct TSibling {
    bool XLock = false;
    bool YLock = false;
};

class TLumoVertex {
public:
    // Size is the owner's VertexSize; a corner without owner is allowed only
    // to report itself ("EOB") when asked for a hit.
    explicit TLumoVertex(TLumoTool* aOwner);
    // Unlinks itself from every linked corner.
    ~TLumoVertex();
    TLumoVertex(const TLumoVertex&) = delete;
    TLumoVertex& operator=(const TLumoVertex&) = delete;

    // Places the corner at control pixel (x1, y1).
    void MoveTo(double x1, double y1);
    // Moves by a pixel offset; First starts a new numbered linked move.
    void MoveBy(double dx, double dy, bool First);
    // The same move arriving from a linked corner.
    void MoveBy(int32_t NewID, double dx, double dy);
    // The corner's control column and row.
    double CalcXPos() const;
    double CalcYPos() const;
    TPointF Point() const { return TPointF{float(x), float(y)}; }
    // Inside the handle square of side Size centred on the corner, in control
    // pixels (left and top edges inside, right and bottom outside).
    bool MouseIn(double ax, double ay);
    // The handle square on the chart's tool layer.
    void Paint();
    // This corner follows v as Master says, v follows this one as Slave says.
    void Link(TLumoVertex* v, TSibling Master, TSibling Slave);
    void UnLink(TLumoVertex* v);

    TLumoTool* Owner = nullptr;
    TColor Color = 0;
    bool xmoved = false, ymoved = false;
    double x = 0, y = 0;
    double R = 0, Theta = 0;
    TLumoShapeType Shape = TLumoShapeType::stCross;
    int32_t Size = 0;
    int32_t LastID = 0;
    std::unordered_map<TLumoVertex*, TSibling> Siblings;

private:
    TLumoChart* Chart() const;
    // Moves x and y by a pixel offset through the chart's transforms.
    void ShiftPixels(double dx, double dy);
};

}  // namespace zentrel
