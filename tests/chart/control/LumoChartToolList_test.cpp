// The chart's tool list: gates from contours, deleting by key, cursor and
// band positions, evening out bands, and the gate geometry.

#include "../ChartTestSupport.h"
#include "chart/elements/LumoBandTool.h"
#include "chart/gates/LumoSelectTool.h"
#include "chart/series/LumoSeriesKinds.h"

namespace zentrel {
namespace {

using namespace test;

using ToolList = PanelledChart;

TEST_F(ToolList, AddContourAddsOneGatePerObject) {
    // Only the address of a matters: it is the key that ties a gate to an object. The second call
    // passes the same key, so it adds nothing and the first gate keeps its blue.
    int a = 0;
    const std::vector<float> x{1, 4, 4}, y{1, 1, 5};
    chart.AddContour(x, y, &a, Blue);
    chart.AddContour(x, y, &a, Green);
    ASSERT_EQ(chart.Tools.Count(), 1);
    auto* gate = dynamic_cast<TLumoSelectTool*>(chart.Tools[0]);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->Color(), Blue);
    EXPECT_FALSE(gate->Sticky);
    ASSERT_EQ(gate->Count(), 3);
    EXPECT_NEAR(gate->Vertex(2).x, 4, 1e-9);
    EXPECT_NEAR(gate->Vertex(2).y, 5, 1e-9);
    EXPECT_EQ(gate->Vertex(0).Color, Blue);
}

// Arrays of different lengths never read past the shorter one.
TEST_F(ToolList, AddContourWithUnequalArraysTakesTheShorter) {
    // Two keys are needed, since a repeated one would add no second gate.
    int a = 0, b = 0;
    chart.AddContour({1, 4, 4}, {2, 2}, &a, Green);
    chart.AddContour({1}, {2, 2, 3}, &b, Green);
    ASSERT_EQ(chart.Tools.Count(), 2);
    EXPECT_EQ(dynamic_cast<TLumoSelectTool*>(chart.Tools[0])->Count(), 2);
    EXPECT_EQ(dynamic_cast<TLumoSelectTool*>(chart.Tools[1])->Count(), 1);
}

// A chart that was never drawn has a 1 x 1 series layer: corners that went
// through its pixels all landed on one point.
TEST(ToolListUndrawn, AContourGateKeepsItsCornersBeforeTheFirstDrawing) {
    TLumoChart undrawn;
    int a = 0;
    undrawn.AddContour({10, 40, 40, 10}, {100, 100, 300, 300}, &a, Blue);
    ASSERT_EQ(undrawn.Tools.Count(), 1);
    auto* gate = dynamic_cast<TLumoSelectTool*>(undrawn.Tools[0]);
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->Count(), 4);
    EXPECT_DOUBLE_EQ(gate->Vertex(1).x, 40);
    EXPECT_DOUBLE_EQ(gate->Vertex(2).y, 300);
    // The corners span 10 to 40 in x, so 25 is inside and 50 is not, although both lie far beyond
    // the 0 to 1 range a new chart starts with.
    EXPECT_TRUE(gate->IsValueIn(25.0f, 200.0f));
    EXPECT_FALSE(gate->IsValueIn(50.0f, 200.0f));
}

TEST_F(ToolList, DeletesByObjectClassAndMark) {
    int a = 0, b = 0;
    chart.AddContour({1, 2, 2}, {1, 1, 2}, &a, Blue);
    // Constructing a tool with the chart already lists it in Tools. Four are listed before the
    // first deletion: two gates keyed to a, a band keyed to b and a cursor without a key. Deleting
    // by &a takes both gates, which moves the band to index 0.
    auto* second = new TLumoSelectTool(&chart);
    second->anObject = &a;
    auto* band = new TLumoBandTool(&chart);
    band->anObject = &b;
    auto* cursor = new TLumoHorCursorTool(&chart);
    chart.DeleteToolByObject(&a);
    EXPECT_EQ(chart.Tools.Count(), 2);
    EXPECT_EQ(chart.Tools[0], band);
    chart.DeleteTools<TLumoHorCursorTool>();
    EXPECT_EQ(chart.Tools.Count(), 1);
    cursor = new TLumoHorCursorTool(&chart);
    cursor->BlackMarked = true;
    auto* marked = new TLumoLineSeries(&chart);
    marked->BlackMarked = true;
    new TLumoLineSeries(&chart);
    chart.DeleteBlackMarked();
    EXPECT_EQ(chart.Tools.Count(), 1);
    EXPECT_EQ(chart.Series.Count(), 1);
    chart.DeleteTool(band);
    chart.DeleteTool(band);  // no longer listed: nothing
    EXPECT_EQ(chart.Tools.Count(), 0);
}

TEST_F(ToolList, ClearingTheToolsDropsHoverListAndCapture) {
    auto* gate = new TLumoSelectTool(&chart);
    // The hover list and the capture refer to a tool that Tools also holds. Clearing Tools has to
    // drop both, or later mouse handling would reach a tool that is gone.
    chart.MouseControls.Add(gate);
    chart.MouseCaptureControl = gate;
    chart.Tools.Clear();
    EXPECT_EQ(chart.MouseControls.Count(), 0);
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
}

TEST_F(ToolList, CursorAndBandPositionsInListOrder) {
    auto* c1 = new TLumoHorCursorTool(&chart);
    c1->XValue = 3;
    auto* b1 = new TLumoBandTool(&chart);
    b1->Caption = "first";
    auto* c2 = new TLumoHorCursorTool(&chart);
    c2->XValue = 1;
    auto* b2 = new TLumoBandTool(&chart);
    b2->Caption = "second";
    b2->XLeft = 5;
    b2->XRight = 7;
    EXPECT_EQ(chart.GetHorCursorPositions(), (std::vector<float>{3, 1}));
    EXPECT_EQ(chart.GetBandNames(), QStringList({"first", "second"}));
    // Each band gives its left limit, then its right one. The first band's limits are not set
    // here, so 0.25 and 0.75 are what a new band starts with.
    EXPECT_EQ(chart.GetBandPositions(), (std::vector<float>{0.25f, 0.75f, 5, 7}));
}

TEST_F(ToolList, NormalizeBandToolsMakesOverlappingBandsAbut) {
    struct Case {
        std::vector<std::pair<float, float>> in, out;
    };
    // The bands {8, 12} and {0, 10} span 0 to 12 and their widths add up to 4 + 10 = 14. The span
    // is shared in proportion to width, so the lower band ends at 12 * 10 / 14, about 8.57, and
    // the other starts there. Bands that already abut keep their limits (12 * 10 / 12 = 10), and
    // two of zero width stay at 0 instead of becoming 0 / 0.
    const float cut = 12.0f * 10 / 14;
    for (const Case& k : {Case{{{8, 12}, {0, 10}}, {{cut, 12}, {0, cut}}},
                          Case{{{0, 10}, {10, 12}}, {{0, 10}, {10, 12}}}, Case{{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}}}) {
        chart.Tools.Clear();
        for (auto [l, r] : k.in) {
            auto* b = new TLumoBandTool(&chart);
            b->XLeft = l;
            b->XRight = r;
        }
        chart.NormalizeBandTools();
        for (size_t i = 0; i < k.out.size(); ++i) {
            EXPECT_NEAR(chart.Tools[int(i)]->XLeft, k.out[i].first, 1e-5) << i;
            EXPECT_NEAR(chart.Tools[int(i)]->XRight, k.out[i].second, 1e-5) << i;
        }
    }
}

TEST_F(ToolList, PointInVerticesOfASquare) {
    TLumoSelectTool square(&chart);
    square.AddVertices(std::vector<double>{0, 10, 10, 0}, std::vector<double>{0, 0, 10, 10});
    struct Case {
        float x, y;
        bool in;
    };
    // The left and bottom edges belong to the square, the right and top ones do not. A point on
    // the edge between two adjoining squares is therefore counted in one of them, not in both.
    for (const Case& k : {Case{5, 5, true}, Case{15, 5, false}, Case{0, 0, true}, Case{10, 5, false},
                          Case{0, 5, true}, Case{5, 10, false}, Case{5, 0, true}})
        EXPECT_EQ(TLumoChart::PointInVertices(TPointF{k.x, k.y}, square.Vertices()), k.in) << k.x << "," << k.y;
    EXPECT_FALSE(TLumoChart::PointInVertices(TPointF{0, 0}, TLumoVertexList{}));
}

TEST_F(ToolList, ContourToScreenGivesPixelsAndTheirBox) {
    QRectF box(1, 2, 3, 4);
    // An empty contour leaves the caller's box as it was.
    EXPECT_TRUE(chart.ContourToScreen({}, box).empty());
    EXPECT_EQ(box, QRectF(1, 2, 3, 4));
    const TPolygon p = chart.ContourToScreen({{1, 2}, {5, 8}}, box);
    // With 10 pixels per X unit from column 40 and 5 per Y unit up from row 70, (1, 2) becomes
    // (50, 60) and (5, 8) becomes (90, 30). The larger Y value gives the box its top.
    EXPECT_EQ(p, (TPolygon{{50, 60}, {90, 30}}));
    EXPECT_EQ(box, QRectF(QPointF(50, 30), QPointF(90, 60)));
}

// A contour of 200 x 100 pixels: one X unit is 10 pixels, one Y unit 5.
TEST_F(ToolList, ContourFittedIntoARectangleShrinksButNeverGrows) {
    const TPolygon contour{{0, 0}, {20, 0}, {20, -20}};
    QRectF small(0, 0, 50, 50);
    // The tighter side decides the scale: 50 / 200 = 0.25 against 50 / 100 = 0.5. Both sides use
    // 0.25, so the rectangle is cut down to 50 x 25, and the points count from its corner.
    const TPolygon shrunk = chart.ContourToCircumscribedRectangle(contour, small);
    EXPECT_EQ(shrunk, (TPolygon{{0, 0}, {50, 0}, {50, 25}}));
    EXPECT_DOUBLE_EQ(small.width(), 50);
    EXPECT_DOUBLE_EQ(small.height(), 25);
    QRectF large(0, 0, 400, 400);
    // A factor of 2 would fit but is not applied. The points still move to the origin, while the
    // rectangle takes the contour's own place on the chart, columns 40 to 240 and rows 70 to 170.
    const TPolygon moved = chart.ContourToCircumscribedRectangle(contour, large);
    EXPECT_EQ(moved, (TPolygon{{0, 0}, {200, 0}, {200, 100}}));
    EXPECT_EQ(large, QRectF(QPointF(40, 70), QPointF(240, 170)));
}

TEST_F(ToolList, ToolDraggedOutAsksTheOwner) {
    TLumoBandTool band(&chart);
    EXPECT_FALSE(chart.ToolDraggedOut(&band, -5, 10));
    // Without a handler the answer is false even outside the chart. This empty handler leaves the
    // flag alone, so the next two answers show what the chart put in it beforehand.
    chart.OnToolDragOut = [](TLumoChart*, TLumoTool*, int, int, bool&) {};
    EXPECT_TRUE(chart.ToolDraggedOut(&band, -5, 10));
    EXPECT_FALSE(chart.ToolDraggedOut(&band, 5, 10));
}

}  // namespace
}  // namespace zentrel
