// The chart's operations on its tool list: gates from contours, deleting by
// several keys, cursor and band positions, evening out overlapping bands,
// and the geometry the gates rely on.

#include "chart/control/LumoChart.h"
#include "chart/elements/LumoBandTool.h"
#include "chart/gates/LumoSelectTool.h"

#include <algorithm>

namespace zentrel {

void TLumoChart::AddContour(const std::vector<float>& xv, const std::vector<float>& yv, TObjectRef anObject,
                            TColor Color) {
    // The object acts as the key: a second contour for an object that already has a tool is
    // ignored, even if its vertices differ.
    if (Tools.IndexOfObject(anObject) >= 0) return;
    auto* gate = new TLumoSelectTool(this);
    gate->SetColor(Color);
    gate->Sticky = false;
    gate->anObject = anObject;
    gate->AddVertices(xv, yv);
}

void TLumoChart::DeleteTool(TLumoTool* Tool) {
    // A tool that isn't in the list is left alone, and no repaint takes place.
    if (Tools.IndexOf(Tool) < 0) return;
    Tools.Remove(Tool);
    DoDrawRepaint();
}

// Removes every tool tied to the object. Going backwards keeps the remaining indices valid after a
// deletion. Unlike DeleteTool, it doesn't repaint.
void TLumoChart::DeleteToolByObject(TObjectRef anObject) {
    for (int i = Tools.Count() - 1; i >= 0; --i)
        if (Tools[i]->anObject == anObject) Tools.Delete(i);
}

void TLumoChart::DeleteBlackMarked() {
    for (int i = Series.Count() - 1; i >= 0; --i)
        if (Series[i]->BlackMarked) Series.Delete(i);
    for (int i = Tools.Count() - 1; i >= 0; --i)
        if (Tools[i]->BlackMarked) Tools.Delete(i);
}

// Looks only at the first mouse control; the result is null if there is none or it is another kind
// of tool.
TLumoSelectTool* TLumoChart::ActiveSelectTool() const {
    return MouseControls.Count() > 0 ? dynamic_cast<TLumoSelectTool*>(MouseControls[0]) : nullptr;
}

std::vector<float> TLumoChart::GetHorCursorPositions() const {
    std::vector<float> result;
    for (TLumoTool* t : Tools)
        if (auto* c = dynamic_cast<TLumoHorCursorTool*>(t)) result.push_back(c->XValue);
    return result;
}

QStringList TLumoChart::GetBandNames() const {
    QStringList result;
    for (TLumoTool* t : Tools)
        if (dynamic_cast<TLumoBandTool*>(t)) result << t->Caption;
    return result;
}

// Two entries per band, in the same tool order as GetBandNames: the band with name index k has its
// edges at 2k and 2k + 1.
std::vector<float> TLumoChart::GetBandPositions() const {
    std::vector<float> result;
    for (TLumoTool* t : Tools)
        if (dynamic_cast<TLumoBandTool*>(t)) result.insert(result.end(), {t->XLeft, t->XRight});
    return result;
}

// Replaces each overlap by a shared edge, dividing the joint span in proportion to the old widths.
// Bands 0..6 and 4..6 have widths 6 and 2, so the share is 0.75 of a span of 6, and they become
// 0..4.5 and 4.5..6.
void TLumoChart::NormalizeBandTools() {
    std::vector<TLumoTool*> bands;
    for (TLumoTool* t : Tools)
        if (dynamic_cast<TLumoBandTool*>(t)) bands.push_back(t);
    // Sorts a local list, so the order in Tools is unchanged. Bands with equal left edges keep
    // their tool order.
    std::stable_sort(bands.begin(), bands.end(), [](TLumoTool* a, TLumoTool* b) { return a->XLeft < b->XLeft; });
    for (size_t i = 1; i < bands.size(); ++i) {
        // The left band of a pair may already have been narrowed by the step before, so the result
        // depends on going from left to right.
        TLumoTool& a = *bands[i - 1];
        TLumoTool& b = *bands[i];
        if (!(a.XRight > b.XLeft)) continue;
        const float total = (a.XRight - a.XLeft) + (b.XRight - b.XLeft);
        // The widths can cancel out if a band's edges are reversed; this avoids dividing by zero.
        if (total == 0) continue;
        const float share = (a.XRight - a.XLeft) / total;
        const float span = b.XRight - a.XLeft;
        a.XRight = a.XLeft + span * share;
        b.XLeft = a.XRight;
    }
}

TPolygon TLumoChart::ContourToScreen(const TPolygon& p, QRectF& maxr) const {
    TPolygon result;
    // An empty contour leaves maxr untouched; there would be no extremes to dereference below.
    if (p.empty()) return result;
    result.reserve(p.size());
    for (const TPointF& q : p) {
        const QPointF s = ValueToScreen(QPointF(q.X, q.Y));
        result.push_back(TPointF{float(s.x()), float(s.y())});
    }
    const auto [left, right] = std::minmax_element(result.begin(), result.end(),
                                                   [](const TPointF& a, const TPointF& b) { return a.X < b.X; });
    const auto [top, bottom] = std::minmax_element(result.begin(), result.end(),
                                                   [](const TPointF& a, const TPointF& b) { return a.Y < b.Y; });
    maxr.setCoords(left->X, top->Y, right->X, bottom->Y);
    return result;
}

TPolygon TLumoChart::ContourToCircumscribedRectangle(const TPolygon& p, QRectF& maxr) const {
    // maxr is both input and output: the size to fit into on entry, the contour's box on return.
    // It is copied because ContourToScreen overwrites it.
    const QRectF target = maxr;
    TPolygon result = ContourToScreen(p, maxr);
    if (target.width() > 0 && target.height() > 0) {
        // The tighter side decides, which keeps the proportions: a 200 by 50 box for a 100 by 100
        // target gives f = 2 and ends as 100 by 25. Smaller contours aren't enlarged.
        const double f = std::max(maxr.width() / target.width(), maxr.height() / target.height());
        if (f > 1) {
            maxr.setCoords(maxr.left() / f, maxr.top() / f, maxr.right() / f, maxr.bottom() / f);
            for (TPointF& q : result) q = TPointF{float(q.X / f), float(q.Y / f)};
        }
    }
    // Only the points are moved to start at 0,0; maxr keeps its scaled position.
    for (TPointF& q : result) q = TPointF{float(q.X - maxr.left()), float(q.Y - maxr.top())};
    return result;
}

// Counts the edges crossed by a ray going towards larger x; an odd number means inside. In a
// square from 0,0 to 4,4, the point 1,2 crosses only the edge at x = 4.
bool TLumoChart::PointInVertices(TPointF point, const TLumoVertexList& corners) {
    const size_t n = corners.size();
    if (n == 0) return false;
    const double px = point.X, py = point.Y;
    bool inside = false;
    // j trails i and starts at the last corner, so the closing edge is tested as well.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TLumoVertex& vi = *corners[i];
        const TLumoVertex& vj = *corners[j];
        if (vi.x == px && vi.y == py) return true;
        // One end of the edge is included and the other excluded, so a corner level with the point
        // isn't counted twice. Horizontal edges never pass, which keeps the division below from
        // having a zero divisor.
        if ((vi.y <= py && vj.y > py) || (vj.y <= py && vi.y > py))
            if ((vj.x - vi.x) * (py - vi.y) / (vj.y - vi.y) + vi.x > px) inside = !inside;
    }
    return inside;
}

}  // namespace zentrel
