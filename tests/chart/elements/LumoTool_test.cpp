/*
 * Tests what chart elements have in common: mouse input turned into moves, membership in the
 * chart's lists, default values, event sets and the shared icons. Two small subclasses help, one
 * with a fixed extent and one that records its moves. The chart refers to tools from its capture
 * pointer and hover list too, so taking a tool out of the tool list must clear those as well.
 */
#include "chart/control/LumoChart.h"
#include "chart/elements/LumoIcons.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

// A tool with a fixed extent.
class BoxTool : public TLumoTool {
public:
    using TLumoTool::TLumoTool;
    void Paint() override {}
    float MinXVal() override { return 0.25f; }
    float MaxXVal() override { return 0.75f; }
    // With both Y limits at 0 the extent has width but no height.
    float MinYVal() override { return 0; }
    float MaxYVal() override { return 0; }
};

// An element that records the offsets it is moved by.
class RecordingElement : public TLumoCommon {
public:
    void Paint() override {}
    // Only records the offset, so a test sees the exact calls that the base class makes.
    void MoveBy(int dx, int dy) override { moves.push_back({dx, dy}); }
    std::vector<std::pair<int, int>> moves;
};

TEST(LumoCommon, PressMoveAndReleaseBecomeMoveByCalls) {
    RecordingElement e;
    e.MouseMove({}, 5, 5);  // no press: no move
    e.MouseDown(Qt::LeftButton, {}, 10, 20);
    EXPECT_TRUE(e.MouseIsDown);
    EXPECT_EQ(e.Pickup, (TPointF{10, 20}));
    e.MouseMove({}, 13, 18);
    e.MouseMove({}, 14, 18);
    e.MouseUp(Qt::LeftButton, {}, 14, 18);
    e.MouseMove({}, 30, 30);
    EXPECT_FALSE(e.MouseIsDown);
    // Each move passes the step since the last mouse position: from 10, 20 to 13, 18 is 3, -2, and
    // the next is 1, 0. Moves before the press and after the release add nothing.
    EXPECT_EQ(e.moves, (std::vector<std::pair<int, int>>{{3, -2}, {1, 0}}));
    // DownX keeps the place of the press while LastX follows the mouse.
    EXPECT_EQ(e.DownX, 10);
    EXPECT_EQ(e.LastX, 14);
}

// The offsets 2.5, -1.5 and 3.5 round to 2, -2 and 4, each to the even neighbour. Both calls
// measure from the pickup at 10, 10, so the second gives 4 and not the distance from the first
// target.
TEST(LumoCommon, MoveToRoundsTheOffsetFromThePickupHalvesToEven) {
    RecordingElement e;
    e.MouseDown(Qt::LeftButton, {}, 10, 10);
    e.MoveTo(TPointF{12.5f, 8.5f});
    e.MoveTo(TPointF{13.5f, 10.4f});
    EXPECT_EQ(e.moves, (std::vector<std::pair<int, int>>{{2, -2}, {4, 0}}));
}

TEST(LumoCommon, ElementsJoinAndLeaveTheListOfTheirKind) {
    TLumoChart a, b;
    auto* s = new TLumoLineSeries(&a);
    auto* t = new BoxTool(&a);
    EXPECT_EQ(a.Series.IndexOf(s), 0);
    EXPECT_EQ(a.Tools.IndexOf(t), 0);
    EXPECT_EQ(a.XAxes->Chart(), &a);
    // SetChart must take the element out of the old list as well as add it to the new one, or two
    // charts would hold the same element.
    s->SetChart(&b);
    t->SetChart(&b);
    EXPECT_EQ(a.Series.Count(), 0);
    EXPECT_EQ(a.Tools.Count(), 0);
    EXPECT_EQ(b.Series.IndexOf(s), 0);
    EXPECT_EQ(b.Tools.IndexOf(t), 0);
    delete s;  // an element freed by its caller leaves its chart's list
    EXPECT_EQ(b.Series.Count(), 0);
}

TEST(LumoToolList, IndexOfObjectAndClear) {
    TLumoChart chart;
    int first = 0, second = 0;
    auto* t1 = new BoxTool(&chart);
    auto* t2 = new BoxTool(&chart);
    t1->anObject = &first;
    t2->anObject = &second;
    EXPECT_EQ(chart.Tools.IndexOfObject(&second), 1);
    // Both tools carry an object here, so a null search finds none.
    EXPECT_EQ(chart.Tools.IndexOfObject(nullptr), -1);
    EXPECT_EQ(chart.Tools.IndexOfObject(&chart), -1);

    chart.MouseControls.Add(t2);
    chart.MouseCaptureControl = t2;
    int cleared = 0;
    // The chart has a handler of its own on this event; the test's version calls it on, so that
    // replacing it does not lose its work.
    const auto chartHandler = chart.Tools.OnBeforeClear;
    chart.Tools.OnBeforeClear = [&](TLumoToolList* list) {
        ++cleared;
        EXPECT_EQ(list->Count(), 2);  // raised before the tools go
        chartHandler(list);
    };
    chart.Tools.Clear();
    // The chart is declared first and so outlives the locals that the lambda captured by
    // reference; putting the old handler back keeps a later clear from reaching them.
    chart.Tools.OnBeforeClear = chartHandler;
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(chart.Tools.Count(), 0);
    EXPECT_EQ(chart.MouseControls.Count(), 0);
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
}

TEST(LumoToolList, AToolRemovedSinglyDropsTheCaptureAndTheHoverEntry) {
    TLumoChart chart;
    auto* t = new BoxTool(&chart);
    chart.MouseControls.Add(t);
    // Capture and hover entry are both set, so that the single Remove has two references to drop.
    t->CaptureMouse();
    EXPECT_EQ(chart.MouseCaptureControl, t);
    chart.Tools.Remove(t);
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
    EXPECT_EQ(chart.MouseControls.Count(), 0);
}

TEST(LumoSeriesList, MaxCount) {
    TLumoChart chart;
    EXPECT_EQ(chart.Series.MaxCount(), 0);
    auto* a = new TLumoAreaSeries(&chart);
    auto* b = new TLumoPointSeries(&chart);
    a->AddY(std::vector<float>{1, 2, 3});
    b->AddY(1.0f);
    // The result is the length of the longest series, 3, not the total of 4.
    EXPECT_EQ(chart.Series.MaxCount(), 3);
}

TEST(LumoTool, DefaultsAndValueRectangle) {
    TLumoChart chart;
    BoxTool band(&chart);
    EXPECT_EQ(band.VertexSize(), 10);
    EXPECT_TRUE(band.Visible);
    EXPECT_TRUE(band.AutoScale);
    EXPECT_EQ(band.Cursors, std::vector<TCursor>{crDefault});
    // The point lies on the extent's only row, between 0.25 and 0.75, and still does not count as
    // in.
    EXPECT_FALSE(band.IsValueIn(0.5f, 0));
    EXPECT_EQ(band.ValRect(), QRectF(QPointF(0.25, 0), QPointF(0.75, 0)));
}

TEST(LumoEvents, SetMembers) {
    const TLumoEvents e{lumoeBandToolClick, lumoeSelectToolChange};
    EXPECT_TRUE(e.Contains(lumoeBandToolClick));
    EXPECT_TRUE(e.Contains(lumoeSelectToolChange));
    EXPECT_FALSE(e.Contains(lumoeBandToolChange));
    EXPECT_TRUE(TLumoEvents{}.Empty());
    // Equality ignores the order in which the members were listed.
    EXPECT_EQ(e, (TLumoEvents{lumoeSelectToolChange, lumoeBandToolClick}));
}

// The icons exist only between start and stop; outside that span the getters return null, so
// callers must allow for it.
TEST(LumoIcons, MadeAtStartGreyAndFreedAtStop) {
    EXPECT_EQ(CornerIcon(), nullptr);
    StartLumoIcons();
    for (const QImage* icon : {CornerIcon(), SnapshotIcon()}) {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), QSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = icon->pixel(x, y);
                EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            }
    }
    // The corner icon's corner pixel is the mean of a 2 x 2 block of the
    // table (axes, dark) and its top-left one of the light background.
    EXPECT_LT(qRed(CornerIcon()->pixel(2, 13)), 100);
    EXPECT_EQ(qRed(CornerIcon()->pixel(0, 0)), 230);
    StopLumoIcons();
    EXPECT_EQ(SnapshotIcon(), nullptr);
}

}  // namespace
}  // namespace zentrel
