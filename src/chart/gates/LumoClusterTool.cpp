#include "chart/gates/LumoClusterTool.h"

#include "chart/control/LumoChart.h"

#include <algorithm>

namespace zentrel {

TLumoClusterTool::TLumoClusterTool(TLumoChart* aChart) : TLumoTool(aChart) {
    HasX = true;
    HasY = true;
}

TLumoClusterTool::TLumoClusterTool(TLumoChart* aChart, TLumoClusterTool& aTool) : TLumoClusterTool(aChart) {
    AddVertices(aTool.AsPolygon());
    anObject = aTool.anObject;
    Caption = aTool.Caption;
}

TLumoClusterTool::~TLumoClusterTool() {
    vertices.clear();
    if (!Siblings) return;
    for (auto& [gate, n] : *Siblings) gate->UnLink(this);
}

void TLumoClusterTool::SetCount(int n) {
    const size_t count = size_t(std::max(n, 0));
    if (count < vertices.size()) {
        vertices.resize(count);
        return;
    }
    while (vertices.size() < count) vertices.push_back(std::make_unique<TLumoVertex>(this));
}

void TLumoClusterTool::SetShape(TLumoShapeType Value) {
    fShape = Value;
    for (auto& v : vertices) v->Shape = Value;
}

void TLumoClusterTool::SetVertexSize(int Value) {
    TLumoTool::SetVertexSize(Value);
    for (auto& v : vertices) v->Size = Value;
}

void TLumoClusterTool::AddVertex(double x, double y) { AddVertex(x, y, FColor); }

void TLumoClusterTool::AddVertex(double x, double y, TColor aColor) {
    if (fChart)
        AddValueVertex(fChart->XScreenToValueF(x), fChart->YScreenToValueF(y), aColor);
    else
        AddValueVertex(0.0, 0.0, aColor);
}

void TLumoClusterTool::AddValueVertex(double x, double y, TColor aColor) {
    auto v = std::make_unique<TLumoVertex>(this);
    v->Color = aColor;
    v->x = x;
    v->y = y;
    v->Shape = fShape;
    vertices.push_back(std::move(v));
    if (!UnderConstruction && fChart) fChart->PaintTools();
}

namespace {

// Sets the flag for the life of the object and clears it and repaints the
// tool layer when it ends, however it ends.
struct ConstructionScope {
    TLumoClusterTool& gate;
    explicit ConstructionScope(TLumoClusterTool& g) : gate(g) { gate.UnderConstruction = true; }
    ~ConstructionScope() {
        gate.UnderConstruction = false;
        if (gate.Chart()) gate.Chart()->PaintTools();
    }
};

template <class T>
void AddValueCorners(TLumoClusterTool& gate, const std::vector<T>& x, const std::vector<T>& y) {
    ConstructionScope scope(gate);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) gate.AddValueVertex(x[i], y[i], gate.Color());
}

}  // namespace

void TLumoClusterTool::AddVertices(const std::vector<double>& x, const std::vector<double>& y) {
    AddValueCorners(*this, x, y);
}

void TLumoClusterTool::AddVertices(const std::vector<float>& x, const std::vector<float>& y) {
    AddValueCorners(*this, x, y);
}

void TLumoClusterTool::AddVertices(const std::vector<double>& x, const std::vector<double>& y,
                                   const std::vector<TColor>& colors) {
    const size_t n = std::min({x.size(), y.size(), colors.size()});
    for (size_t i = 0; i < n; ++i) AddValueVertex(x[i], y[i], colors[i]);
}

void TLumoClusterTool::AddVertices(const TPolygon& p) {
    for (const TPointF& q : p) AddValueVertex(q.X, q.Y, FColor);
}

TPolygon TLumoClusterTool::AsPolygon() const {
    TPolygon result;
    result.reserve(vertices.size());
    for (const auto& v : vertices) result.push_back(v->Point());
    return result;
}

QPointF TLumoClusterTool::Center() const {
    double sx = 0, sy = 0;
    for (const auto& v : vertices) {
        sx += v->x;
        sy += v->y;
    }
    if (vertices.size() > 1) {
        sx /= double(vertices.size());
        sy /= double(vertices.size());
    }
    if (!fChart) return QPointF();
    return QPointF(fChart->XValueToBitmap(sx), fChart->YValueToBitmap(sy));
}

QPointF TLumoClusterTool::TopCenter() {
    if (!fChart) return QPointF();
    return QPointF(fChart->XValueToBitmap((double(MaxXVal()) + MinXVal()) / 2), fChart->YValueToBitmap(MaxYVal()));
}

double TLumoClusterTool::Extreme(bool xAxis, bool maximum) const {
    if (vertices.empty()) return 0;
    double result = xAxis ? vertices[0]->x : vertices[0]->y;
    for (const auto& v : vertices) {
        const double c = xAxis ? v->x : v->y;
        result = maximum ? std::max(result, c) : std::min(result, c);
    }
    return result;
}

float TLumoClusterTool::MinXVal() {
    return fChart ? fChart->XAddPointSize(float(Extreme(true, false)), -fVertexSize) : 0;
}

float TLumoClusterTool::MaxXVal() {
    return fChart ? fChart->XAddPointSize(float(Extreme(true, true)), fVertexSize) : 0;
}

float TLumoClusterTool::MinYVal() {
    return fChart ? fChart->YAddPointSize(float(Extreme(false, false)), -fVertexSize) : 0;
}

float TLumoClusterTool::MaxYVal() {
    return fChart ? fChart->YAddPointSize(float(Extreme(false, true)), fVertexSize) : 0;
}

void TLumoClusterTool::Paint() {
    for (auto& v : vertices) v->Paint();
}

void TLumoClusterTool::Link(TLumoClusterTool* v) {
    if (!Siblings) Siblings = std::make_unique<std::map<TLumoClusterTool*, int32_t>>();
    if (!v->Siblings) v->Siblings = std::make_unique<std::map<TLumoClusterTool*, int32_t>>();
    (*Siblings)[v] = 0;
    (*v->Siblings)[this] = 0;
}

void TLumoClusterTool::UnLink(TLumoClusterTool* v) {
    if (Siblings) Siblings->erase(v);
}

void TLumoClusterTool::ShiftBy(int dx, int dy) {
    if (!fChart) return;
    for (auto& v : vertices) {
        v->x = fChart->XScreenToValueF(fChart->XValueToScreenF(v->x) + dx);
        v->y = fChart->YScreenToValueF(fChart->YValueToScreenF(v->y) + dy);
    }
}

}  // namespace zentrel
