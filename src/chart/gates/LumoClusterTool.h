#pragma once
// A polygon on the chart's plot: its corners in chart values, the shape and
// size its corner handles take from it, and the gates linked to it that
// shift along when it moves. The user's handling is in TLumoSelectTool.

#include "chart/elements/LumoTool.h"
#include "chart/gates/GateTypes.h"
#include "chart/gates/LumoVertex.h"

#include <map>
#include <memory>
#include <vector>

namespace zentrel {

class TLumoClusterTool : public TLumoTool {
public:
    // Has an extent along both axes; corners shaped stCross.
    explicit TLumoClusterTool(TLumoChart* aChart);
    // The same, with aTool's corners, object and caption.
    TLumoClusterTool(TLumoChart* aChart, TLumoClusterTool& aTool);
    // Frees the corners and unlinks this gate from its linked gates.
    ~TLumoClusterTool() override;

    int Count() const { return int(vertices.size()); }
    // Fewer corners frees the last ones; more adds corners without place.
    void SetCount(int n);
    TLumoVertex& Vertex(int i) const { return *vertices[size_t(i)]; }
    const TLumoVertexList& Vertices() const { return vertices; }
    TLumoShapeType Shape() const { return fShape; }
    void SetShape(TLumoShapeType Value);
    void SetVertexSize(int Value) override;

    // A corner at control pixel (x, y), in the gate's colour or the given
    // one; the tool layer is repainted unless UnderConstruction is set.
    void AddVertex(double x, double y);
    void AddVertex(double x, double y, TColor aColor);
    void AddVertex(TPointF p) { AddVertex(p.X, p.Y); }
    // Adds a corner at data values (x, y) as they are: a chart not drawn yet
    // (whose pixels would map every corner to one point) keeps them.
    void AddValueVertex(double x, double y, TColor aColor);
    // Corners at data values; the first two forms repaint once at the end,
    // also when adding fails, the others per corner. Unequal arrays give as
    // many corners as the shorter holds.
    void AddVertices(const std::vector<double>& x, const std::vector<double>& y);
    void AddVertices(const std::vector<float>& x, const std::vector<float>& y);
    void AddVertices(const std::vector<double>& x, const std::vector<double>& y, const std::vector<TColor>& colors);
    void AddVertices(const TPolygon& p);
    // The corners' values.
    TPolygon AsPolygon() const;
    // The tool-layer point of the mean corner.
    QPointF Center() const;
    // The tool-layer point above the middle of the gate's extent.
    QPointF TopCenter();
    // The corners' extremes (0 without corners) widened by the handle size.
    float MinXVal() override;
    float MaxXVal() override;
    float MinYVal() override;
    float MaxYVal() override;
    void Paint() override;
    void Link(TLumoClusterTool* v);
    void UnLink(TLumoClusterTool* v);
    // Every corner moves by the pixel offset; linked gates are not told.
    void ShiftBy(int dx, int dy);

protected:
    // The smallest or largest corner coordinate; 0 without corners.
    double Extreme(bool xAxis, bool maximum) const;

    TLumoShapeType fShape = TLumoShapeType::stCross;
    TLumoVertexList vertices;
    // Gates that move along with this one; made on the first link.
    std::unique_ptr<std::map<TLumoClusterTool*, int32_t>> Siblings;
};

}  // namespace zentrel
