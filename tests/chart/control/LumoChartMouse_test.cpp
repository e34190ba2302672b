// The chart's gestures driven by Qt mouse events: pan, zoom in and out, the
// clicks on icon, axes, corner and legend, the popup menu, the double click,
// and the routing of the mouse to tools with the events they ask for.

#include "../MouseTestSupport.h"
#include "chart/elements/LumoBandTool.h"
#include "chart/gates/LumoSelectTool.h"

#include <QMenu>

namespace zentrel {
namespace {

using namespace test;

// Counts OnZoom, which is raised both when a gesture ends and when a layout changes the panel
// size. Tests that expect an exact count call SteadyPanel first.
struct Gestures : MouseChart {
    Gestures() {
        chart.OnZoom = [this](TLumoChart*) { ++zooms; };
    }
    // Without the Y axis the panel keeps its size whatever the range, so the
    // drawing after a gesture raises no OnZoom of its own.
    void SteadyPanel() {
        chart.YAxes->Visible = false;
        chart.Draw();
        // Hiding the axis widens the panel, so the drawing just before raises OnZoom itself; the
        // count starts after it.
        zooms = 0;
    }
    int zooms = 0;
};

TEST_F(Gestures, RightDragPansOnlyPastThreePixels) {
    SteadyPanel();
    struct Case {
        int dx, dy;
        bool pans;
    };
    // The pairs lie on either side of the threshold: (2, 1) is still a click, (3, 1) already pans.
    // The last two cover negative and purely vertical movement.
    for (const Case& k : {Case{2, 1, false}, Case{3, 1, true}, Case{-1, -2, false}, Case{0, 4, true}}) {
        // A pan switches automatic scaling off, so each case has to restore it and draw, and reset
        // the count only after that.
        chart.SetXAutoScale(true);
        chart.SetYAutoScale(true);
        chart.Draw();
        zooms = 0;
        const QPoint from = InPanel(0.5, 0.5);
        Drag(from, from + QPoint(k.dx, k.dy), Qt::RightButton);
        EXPECT_EQ(chart.MinX != 0 || chart.MinY != 0, k.pans) << k.dx << "," << k.dy;
        EXPECT_EQ(chart.XAutoScale(), !k.pans);
        EXPECT_EQ(zooms, k.pans ? 1 : 0);
    }
}

TEST_F(Gestures, PanKeepsTheValueUnderThePointer) {
    SteadyPanel();
    const QPoint from = InPanel(0.3, 0.7), to = InPanel(0.6, 0.4);
    // Remembers the values under the press. Dragging from 0.3 to 0.6 of a panel showing 0 to 10
    // must keep 3 under the pointer, which moves the range to about -3 to 7.
    const double vx = chart.XScreenToValueF(from.x()), vy = chart.YScreenToValueF(from.y());
    Press(from, Qt::RightButton);
    Move(from + QPoint(10, -5), Qt::RightButton);
    Move(to, Qt::RightButton);
    EXPECT_TRUE(chart.Moving);
    EXPECT_NEAR(chart.XScreenToValueF(to.x()), vx, 1e-4);
    EXPECT_NEAR(chart.YScreenToValueF(to.y()), vy, 1e-4);
    // The range already follows the pointer, but the event waits for the release, so a handler
    // runs once for a whole drag.
    EXPECT_EQ(zooms, 0);
    Release(to, Qt::RightButton);
    EXPECT_EQ(zooms, 1);
    EXPECT_FALSE(chart.Moving);
    // Panning shifts both limits by the same amount, so the width of the range stays 10.
    EXPECT_NEAR(chart.MaxX - chart.MinX, 10, 1e-4);
}

TEST_F(Gestures, LeftDragsZoomIntoTheRectangle) {
    SteadyPanel();
    struct Case {
        QPointF from, to;
    };
    // Up-right, down-right and up-left. The fourth direction, down-left, is absent because it
    // zooms out.
    for (const Case& k : {Case{{0.2, 0.8}, {0.6, 0.3}}, Case{{0.2, 0.3}, {0.7, 0.8}}, Case{{0.7, 0.8}, {0.3, 0.2}}}) {
        chart.SetXAutoScale(true);
        chart.SetYAutoScale(true);
        chart.Draw();
        zooms = 0;
        const QPoint a = InPanel(k.from.x(), k.from.y()), b = InPanel(k.to.x(), k.to.y());
        // The limits are worked out before the drag, as the drag changes the scale that turns
        // pixels into values. Screen Y grows downwards, so the larger pixel gives the lower Y
        // limit.
        const float minX = chart.XScreenToValue(std::min(a.x(), b.x()));
        const float maxX = chart.XScreenToValue(std::max(a.x(), b.x()));
        const float minY = chart.YScreenToValue(std::max(a.y(), b.y()));
        const float maxY = chart.YScreenToValue(std::min(a.y(), b.y()));
        Drag(a, b, Qt::LeftButton);
        EXPECT_FALSE(chart.XAutoScale());
        EXPECT_FALSE(chart.YAutoScale());
        EXPECT_FLOAT_EQ(chart.MinX, minX);
        EXPECT_FLOAT_EQ(chart.MaxX, maxX);
        EXPECT_FLOAT_EQ(chart.MinY, minY);
        EXPECT_FLOAT_EQ(chart.MaxY, maxY);
        EXPECT_EQ(zooms, 1);
    }
}

TEST_F(Gestures, ZoomRectangleFollowsThePointer) {
    const QPoint a = InPanel(0.6, 0.6), b = InPanel(0.2, 0.3);
    Press(a);
    Move(b, Qt::LeftButton);
    EXPECT_TRUE(chart.Zooming);
    // The drag runs up and to the left, so the pointer is the top left corner; the rectangle is
    // kept with a positive width and height whatever the direction.
    EXPECT_EQ(chart.Zoomrect, QRect(b, QSize(a.x() - b.x(), a.y() - b.y())));
    Release(b);
}

TEST_F(Gestures, LowerLeftDragFirstReturnsToTheAutomaticRangeThenWidens) {
    // Starts from a zoomed range, since a down-left drag does different things in a fixed range
    // and in the automatic one.
    Drag(InPanel(0.2, 0.2), InPanel(0.6, 0.6), Qt::LeftButton);
    ASSERT_GT(chart.MinX, 0);
    Drag(InPanel(0.6, 0.3), InPanel(0.2, 0.7), Qt::LeftButton);
    EXPECT_TRUE(chart.XAutoScale());
    EXPECT_FLOAT_EQ(chart.MinX, 0);
    EXPECT_FLOAT_EQ(chart.MaxX, 10);
    Drag(InPanel(0.6, 0.3), InPanel(0.2, 0.7), Qt::LeftButton);
    EXPECT_FALSE(chart.XAutoScale());
    EXPECT_FALSE(chart.YAutoScale());
    // From the automatic range, half its width is added on both sides: 0 to 10 becomes -5 to 15.
    // The range left behind is kept in the Before fields.
    EXPECT_FLOAT_EQ(chart.MinX, -5);
    EXPECT_FLOAT_EQ(chart.MaxX, 15);
    EXPECT_FLOAT_EQ(chart.MinY, -5);
    EXPECT_FLOAT_EQ(chart.MaxY, 15);
    EXPECT_FLOAT_EQ(chart.MinXBefore, 0);
    EXPECT_FLOAT_EQ(chart.MaxYBefore, 10);
}

TEST_F(Gestures, LowerLeftDragWidensALogarithmicAxisByAFactorOfTwo) {
    series->Clear();
    series->AddXY(std::vector<float>{0, 2}, std::vector<float>{0, 10});
    chart.XAxes->SetLog(true);
    chart.Draw();
    Drag(InPanel(0.6, 0.3), InPanel(0.2, 0.7), Qt::LeftButton);
    // On a logarithmic axis the limits are exponents, so a factor of two is log10(2) = 0.30103 on
    // each side. The range 1 to 100 becomes 0.5 to 200, while the linear Y axis still gains half
    // its width.
    EXPECT_NEAR(chart.MinX, -0.30103, 1e-4);
    EXPECT_NEAR(chart.MaxX, 2.30103, 1e-4);
    EXPECT_FLOAT_EQ(chart.MinY, -5);
    EXPECT_FLOAT_EQ(chart.MaxY, 15);
}

TEST_F(Gestures, CtrlTurnsTheZoomIntoAClick) {
    int xAxisClicks = 0;
    chart.OnXAxesClick = [&](TLumoChart*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++xAxisClicks; };
    const QPoint below = chart.XAxes->ClientRect().center();
    const QPoint a = InPanel(0.5, 0.5);
    Press(a);
    Move(InPanel(0.3, 0.8), Qt::LeftButton);
    ASSERT_TRUE(chart.Zooming);
    // Ctrl during the move drops the zoom rectangle, and the release then counts as a click where
    // the pointer is, here on the X axis. The range must stay as it was.
    Move(below, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(chart.Zooming);
    Release(below);
    EXPECT_EQ(xAxisClicks, 1);
    EXPECT_EQ(zooms, 0);
    EXPECT_FLOAT_EQ(chart.MinX, 0);
    EXPECT_FLOAT_EQ(chart.MaxX, 10);
}

TEST_F(Gestures, APressOutsideThePanelStartsNoGesture) {
    const QPoint below = chart.XAxes->ClientRect().center();
    // A gesture is decided by where the press falls. Moving into the panel afterwards with the
    // button held must not start one.
    Press(below);
    Move(InPanel(0.5, 0.2), Qt::LeftButton);
    EXPECT_FALSE(chart.Draggin);
    EXPECT_FALSE(chart.Zooming);
    Release(InPanel(0.5, 0.2));
    EXPECT_TRUE(chart.XAutoScale());
    EXPECT_FLOAT_EQ(chart.MaxX, 10);
}

TEST_F(Gestures, ClicksOnIconAxesAndCornerRunTheirEvents) {
    QStringList got;
    const auto note = [&](const char* what) {
        // The list is captured by reference so that all four handlers share it; the name is
        // captured by value because the parameter is gone once the lambda is returned.
        return [&got, what](TLumoChart*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { got << what; };
    };
    chart.OnTopLeftClick = note("icon");
    chart.OnXAxesClick = note("x");
    chart.OnYAxesClick = note("y");
    chart.OnXYCornerClick = note("corner");
    chart.Draw();
    const QRect corner = chart.CornerRect();
    struct Case {
        QPoint at;
        const char* what;
    };
    for (const Case& k : {Case{chart.TopLeftRect().center(), "icon"}, Case{chart.XAxes->ClientRect().center(), "x"},
                          Case{chart.YAxes->ClientRect().center(), "y"},
                          Case{QPoint(corner.left() + 2, corner.top() + corner.height() - 3), "corner"}}) {
        // Cleared for each click, so the comparison also fails when a second event is raised for
        // the same place.
        got.clear();
        Press(k.at);
        Release(k.at);
        EXPECT_EQ(got, QStringList{k.what}) << k.what;
    }
}

TEST_F(Gestures, RightClickOpensThePopupMenuAtThePointer) {
    const QPoint at = InPanel(0.5, 0.5);
    Press(at, Qt::RightButton);
    Release(at, Qt::RightButton);
    // Without a menu set, the right click opens nothing. This comes first so that the popup seen
    // later is known to come from PopupMenu.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QMenu menu;
    menu.addAction("Copy");
    chart.PopupMenu = &menu;
    Press(at, Qt::RightButton);
    Release(at, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    // The chart leaves itself in this property so that the menu's actions can find which chart
    // they were opened from.
    EXPECT_EQ(menu.property("PopupComponent").value<QObject*>(), &chart);
    EXPECT_LE((menu.pos() - chart.mapToGlobal(at)).manhattanLength(), 2);
    menu.close();
}

TEST_F(Gestures, DoubleClickOpensTheEditorAndItsPressStartsNoDrag) {
    int edits = 0;
    // The runner is set by a free function and not per chart, and this lambda refers to locals of
    // the test. The previous runner therefore has to be put back before the test ends.
    const TChartEditorRunner previous = SetChartEditorRunner([&](TLumoChart& c) {
        EXPECT_EQ(&c, &chart);
        ++edits;
    });
    const QPoint at = InPanel(0.5, 0.5);
    DoubleClick(at);
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(chart.Draggin);
    Move(at + QPoint(20, 20), Qt::LeftButton);
    EXPECT_FALSE(chart.Zooming);
    Release(at + QPoint(20, 20));
    EXPECT_FLOAT_EQ(chart.MinX, 0);
    int owned = 0;
    // A handler of its own takes the place of the editor, so the count of edits stays at 1.
    chart.OnDblClick = [&](TLumoChart*) { ++owned; };
    DoubleClick(at);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(edits, 1);
    SetChartEditorRunner(previous);
}

TEST_F(Gestures, LegendPressesToggleWithTheLeftButtonOnly) {
    series->Caption = "points";
    chart.SetShowLegend(true);
    chart.Draw();
    const QRect legend = chart.LegendRect();
    QPoint row;
    // Looks for the first line that hits row 0 and goes 2 pixels further, so the press falls
    // inside the row and not on its edge.
    for (int y = legend.top(); y < legend.top() + legend.height() && row.isNull(); ++y)
        if (chart.LegendItemAt(legend.left() + 4, y) == 0) row = QPoint(legend.left() + 4, y + 2);
    ASSERT_FALSE(row.isNull());
    // The drag is long enough to pan and ends outside the legend, yet the press on the legend
    // keeps it from panning or toggling.
    Drag(row, row + QPoint(-60, 30), Qt::RightButton);
    EXPECT_TRUE(series->Visible);
    EXPECT_FALSE(chart.Moving);
    Press(row);
    Move(row + QPoint(-60, 30), Qt::LeftButton);
    EXPECT_FALSE(chart.Zooming);
    Release(row + QPoint(-60, 30));
    EXPECT_FALSE(series->Visible);
    EXPECT_TRUE(chart.XAutoScale());
    EXPECT_TRUE(chart.YAutoScale());
}

// Tools under the pointer.
struct Routing : MouseChart {
    // Automatic scaling is off so that adding or dragging tools cannot change the range the screen
    // positions are computed from. The gate is a square from 2 to 6 on both axes.
    Routing() {
        chart.SetXAutoScale(false);
        chart.SetYAutoScale(false);
        gate = new TLumoSelectTool(&chart);
        gate->AddVertices(std::vector<double>{2, 6, 6, 2}, std::vector<double>{2, 2, 6, 6});
        chart.Draw();
    }
    TLumoSelectTool* gate = nullptr;
};

TEST_F(Routing, HoverListHoldsTheToolsUnderThePointerMostRecentFirst) {
    auto* band = new TLumoBandTool(&chart);
    band->XLeft = 1;
    band->XRight = 5;
    // X = 5.5 lies in the gate but right of the band, which ends at 5; X = 4 lies in both.
    Move(Screen(5.5, 4));
    ASSERT_EQ(chart.MouseControls.Count(), 1);
    EXPECT_TRUE(gate->Active());
    Move(Screen(4, 4));
    ASSERT_EQ(chart.MouseControls.Count(), 2);
    EXPECT_EQ(chart.MouseControls[0], band);
    // Only the front tool counts as active. The band entered last and is in front, so the gate is
    // inactive and there is no active select tool until the pointer leaves the band.
    EXPECT_FALSE(gate->Active());
    EXPECT_EQ(chart.ActiveSelectTool(), nullptr);
    Move(Screen(5.5, 4));
    ASSERT_EQ(chart.MouseControls.Count(), 1);
    EXPECT_EQ(chart.ActiveSelectTool(), gate);
    EXPECT_TRUE(gate->Active());
    Move(Screen(8, 8));
    EXPECT_EQ(chart.MouseControls.Count(), 0);
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Routing, LeavingTheChartShowsTheDefaultCursor) {
    auto* band = new TLumoBandTool(&chart);
    band->XLeft = 7;
    band->XRight = 9;
    Move(Screen(8, 4));
    EXPECT_EQ(chart.cursor().shape(), Qt::SizeAllCursor);
    // Sent by hand, because the simulated moves do not take a real pointer out of the widget.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Routing, AToolTakenOutOfTheListIsDroppedAtTheNextMove) {
    Move(Screen(4, 4));
    ASSERT_EQ(chart.MouseControls.Count(), 1);
    // Extract removes the gate without freeing it, so the test owns it from here and deletes it at
    // the end. The hover list may still hold it until the next move compares it with the tools.
    chart.Tools.Extract(gate);
    Move(Screen(4, 4));
    EXPECT_EQ(chart.MouseControls.Count(), 0);
    Press(Screen(4, 4));
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
    // With no tool left under the pointer, the press starts a gesture of the chart itself.
    EXPECT_TRUE(chart.Draggin);
    Release(Screen(4, 4));
    delete gate;
}

TEST_F(Routing, APressOnAToolGivesItTheMouseUntilTheRelease) {
    std::vector<TLumoTool*> changed;
    chart.OnSelectToolChange = [&](TLumoTool* t) { changed.push_back(t); };
    Move(Screen(4, 4));
    Press(Screen(4, 4));
    EXPECT_EQ(chart.MouseCaptureControl, gate);
    Move(Screen(5, 5), Qt::LeftButton);
    Release(Screen(5, 5));
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
    // Reported once for the whole drag, not at each move.
    EXPECT_EQ(changed, std::vector<TLumoTool*>{gate});
    // The gate moved by 1 on both axes, so its corner goes from (2, 2) to (3, 3). The tolerance
    // allows for positions rounded to whole pixels.
    EXPECT_NEAR(gate->Vertex(0).x, 3, 0.05);
    EXPECT_NEAR(gate->Vertex(0).y, 3, 0.05);
    EXPECT_FLOAT_EQ(chart.MinX, 0);
}

// While panning the series are not drawn again: the tool layer of the press
// is shown moved with the pointer.
TEST_F(Routing, PanningShowsTheToolLayerMoved) {
    // A deep copy, so later drawing on the tool layer cannot change what is compared.
    const QImage layer = chart.ToolBitmap.copy();
    const QPoint from = Screen(8, 8), offset(-40, 25);
    Press(from, Qt::RightButton);
    Move(from + offset, Qt::RightButton);
    ASSERT_TRUE(chart.Moving);
    const QRect panel = chart.PanelRect();
    const QRect whole(QPoint(0, 0), layer.size());
    // The part of the layer still inside the panel after the move. With an offset of (-40, 25),
    // layer pixel (100, 100) appears at (60, 125), while the 40 leftmost columns and 25 lowest
    // rows fall outside. The margin of 2 keeps edge pixels out of the comparison.
    const QRect source = whole.translated(-offset).intersected(whole);
    const QRect inner = source.adjusted(2, 2, -2, -2);
    EXPECT_EQ(chart.Buffer.copy(inner.translated(panel.topLeft() + offset)), layer.copy(inner));
    // Moving left and down uncovers a strip at the right and the top, which has to show plain
    // background instead of old pixels.
    EXPECT_EQ(chart.Buffer.pixel(panel.topLeft() + QPoint(panel.width() - 3, 2)), qRgb(255, 255, 255));
    Release(from + offset, Qt::RightButton);
    EXPECT_DOUBLE_EQ(gate->Vertex(0).x, 2);
}

TEST_F(Routing, ShiftOnAToolPansInstead) {
    Move(Screen(4, 4));
    const QPoint from = Screen(4, 4), to = from + QPoint(30, 0);
    // Shift makes the chart skip the tool under the pointer, so nothing captures the mouse and the
    // right drag pans. The drag goes right, which brings lower values in and MinX below 0; the
    // gate keeps its own coordinates.
    Press(from, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
    Move(to, Qt::RightButton, Qt::ShiftModifier);
    Release(to, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_LT(chart.MinX, 0);
    EXPECT_DOUBLE_EQ(gate->Vertex(0).x, 2);
}

// A handler that frees the tool ends the events of that release: the chart
// would otherwise clear the freed gate's Sticky and hand it to the owner.
TEST_F(Routing, ToolFreedByItsEventRaisesNoFurtherEvents) {
    int creates = 0;
    // The event passes the common base class, so the tool has to be cast before it can be deleted.
    chart.OnEndCapture = [&](TLumoCommon* c) { chart.DeleteTool(dynamic_cast<TLumoTool*>(c)); };
    chart.OnSelectToolCreate = [&](TLumoTool*) { ++creates; };
    TLumoSelectTool* drawn = TLumoSelectTool::CreateNew(&chart);
    // AddVertex takes screen pixels, unlike AddVertices in the fixture, which takes chart values.
    drawn->AddVertex(chart.XValueToScreen(7), chart.YValueToScreen(7));
    drawn->AddVertex(chart.XValueToScreen(7), chart.YValueToScreen(7));
    Move(Screen(8, 8));
    Press(Screen(8, 8), Qt::RightButton);
    Release(Screen(8, 8), Qt::RightButton);
    // The tool is freed by now; its pointer serves only as a key for the lookup and must not be
    // dereferenced.
    EXPECT_EQ(chart.Tools.IndexOf(drawn), -1);
    EXPECT_EQ(creates, 0);
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
}

}  // namespace
}  // namespace zentrel
