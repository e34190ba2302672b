// Gates: drawing a new gate corner by corner, moving, dragging a corner or
// the caption, turning and scaling with the right button, the inside tests,
// the caption box at the layer's edges, linked corners and gates.

#include "../ChartTestSupport.h"
#include "../MouseTestSupport.h"
#include "chart/gates/LumoSelectTool.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace zentrel {
namespace {

using namespace test;

// Drives a real chart with synthetic mouse events and checks the outcome from two sides. The
// chart's callbacks append one word per call to a shared list, so a test compares the kind, number
// and order of the notifications in one go. Corners are read back as pixels, which lets a test
// compare them with the pixels it sent. Auto scaling is off on both axes, so that positions worked
// out before a gate is added or moved still hold afterwards. The helpers either place a finished
// gate or start one that the test then completes corner by corner.
struct Gates : MouseChart {
    Gates() {
        chart.SetXAutoScale(false);
        chart.SetYAutoScale(false);
        chart.OnEndCapture = [this](TLumoCommon*) { events << "end"; };
        chart.OnSelectToolCreate = [this](TLumoTool*) { events << "create"; };
        chart.OnSelectToolChange = [this](TLumoTool*) { events << "change"; };
        chart.OnSelectToolClick = [this](TLumoTool*, Qt::KeyboardModifiers, int, int) { events << "click"; };
    }
    // A gate over the square (2, 2) .. (6, 6).
    TLumoSelectTool* Square() {
        // The gate is built on the chart and appears in chart.Tools, so the tests keep a bare
        // pointer and delete a gate just where its deletion is under test.
        auto* g = new TLumoSelectTool(&chart);
        // The corner order is (2, 2), (6, 2), (6, 6), (2, 6). Tests rely on these indices: 1 and 2
        // lie at x = 6, 2 and 3 at y = 6.
        g->AddVertices(std::vector<double>{2, 6, 6, 2}, std::vector<double>{2, 2, 6, 6});
        chart.Draw();
        return g;
    }
    QPoint CornerAt(const TLumoSelectTool& g, int i) const {
        // The conversion cuts off the fraction instead of rounding, so expected positions must be
        // whole pixels.
        return QPoint(int(g.Vertex(i).CalcXPos()), int(g.Vertex(i).CalcYPos()));
    }
    // A new gate whose first corner and following corner start at p.
    TLumoSelectTool* StartDrawing(QPoint p) {
        TLumoSelectTool* g = TLumoSelectTool::CreateNew(&chart);
        // Two corners go on the same pixel: the first stays fixed, the second follows the pointer
        // until a release fixes it and adds the next. A started gate therefore has a Count of 2.
        g->AddVertex(p.x(), p.y());
        g->AddVertex(p.x(), p.y());
        return g;
    }
    // Moves the following corner to p and releases there.
    void Place(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        // The move has to come first, because it is what carries the following corner to p; press
        // and release then happen on that same pixel.
        Move(p);
        Press(p, b);
        Release(p, b);
    }
    // A gate over the square of side 2 x half pixels centred on pixel c.
    TLumoSelectTool* PixelSquare(QPoint c, int half) {
        auto* g = new TLumoSelectTool(&chart);
        // Same corner order as in Square, written in pixels whose rows grow downwards: with half =
        // 20, corner 0 is (-20, 20), the lower left.
        for (const QPoint d : {QPoint(-half, half), QPoint(half, half), QPoint(half, -half), QPoint(-half, -half)})
            g->AddVertex(c.x() + d.x(), c.y() + d.y());
        chart.Draw();
        return g;
    }
    QStringList events;
};

// The count runs 2 after the start, 3 after b and 4 after c. Returning to the first corner closes
// the gate at 4 but not at 3, since two fixed corners enclose no area. Closing drops the following
// corner, which leaves 3.
TEST_F(Gates, ANewGateClosesOnItsFirstCornerOnlyWithMoreThanThreeCorners) {
    const QPoint a = Screen(2, 2), b = Screen(6, 2), c = Screen(6, 6);
    TLumoSelectTool* g = StartDrawing(a);
    EXPECT_TRUE(chart.ToolCreation);
    EXPECT_EQ(chart.MouseCaptureControl, g);
    Place(b);
    ASSERT_EQ(g->Count(), 3);
    Move(a);  // two fixed corners and the following one: no closing
    EXPECT_FALSE(chart.lumoEvents.Contains(lumoeEndCapture));
    Place(c);
    ASSERT_EQ(g->Count(), 4);
    Place(a);
    EXPECT_EQ(events, QStringList({"end", "create"}));
    ASSERT_EQ(g->Count(), 3);
    EXPECT_EQ(CornerAt(*g, 0), a);
    EXPECT_EQ(CornerAt(*g, 2), c);
    EXPECT_FALSE(g->Sticky);
    EXPECT_FALSE(chart.ToolCreation);
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
    // The point lies near corner b, in the half of the square that the triangle a, b, c covers, so
    // the inside test works as soon as the gate is closed.
    EXPECT_TRUE(g->IsValueIn(5.5f, 2.5f));
}

// The release that closes a gate leaves the picture a fresh drawing gives:
// the corner that followed the pointer is not left behind.
TEST_F(Gates, ClosingAGateLeavesTheFreshPicture) {
    chart.DoDrawRepaint();
    const QPoint a = Screen(2, 2);
    TLumoSelectTool* g = StartDrawing(a);
    g->Caption = "G1";
    Place(Screen(6, 2));
    Place(Screen(6, 6));
    Place(Screen(2, 6));
    Move(a);
    Press(a);
    Release(a);
    ASSERT_EQ(events, QStringList({"end", "create"}));
    // The picture has to be taken before the full redraw, which would wipe out any trace left by
    // the following corner.
    const QImage shown = chart.grab().toImage();
    chart.DoDrawRepaint();
    EXPECT_EQ(shown, chart.grab().toImage());
}

TEST_F(Gates, TheRightButtonEndsTheDrawingKeepingTheFollowingCorner) {
    const QPoint a = Screen(2, 2), b = Screen(6, 2), c = Screen(6, 6);
    TLumoSelectTool* g = StartDrawing(a);
    Place(b);
    // The right button keeps a, b and the corner at c, whereas closing on the first corner throws
    // the following one away.
    Place(c, Qt::RightButton);
    EXPECT_EQ(events, QStringList({"end", "create"}));
    ASSERT_EQ(g->Count(), 3);
    EXPECT_EQ(CornerAt(*g, 2), c);
    EXPECT_FALSE(chart.ToolCreation);
}

TEST_F(Gates, CreateNewFreesTheGateStillBeingDrawn) {
    TLumoSelectTool* kept = Square();
    TLumoSelectTool::CreateNew(&chart);
    // The first unfinished gate is freed by this call, so no pointer to it is kept. Without that,
    // Tools would hold three entries.
    TLumoSelectTool* second = TLumoSelectTool::CreateNew(&chart);
    ASSERT_EQ(chart.Tools.Count(), 2);
    EXPECT_EQ(chart.Tools[0], kept);
    EXPECT_EQ(chart.Tools[1], second);
    EXPECT_EQ(chart.MouseCaptureControl, second);
}

TEST_F(Gates, APressAndReleaseOnOnePixelIsAClick) {
    TLumoSelectTool* g = Square();
    const QPoint at = Screen(4, 4);
    Move(at);
    Press(at);
    Release(at);
    EXPECT_EQ(events, QStringList({"click"}));
    // The comparison is exact because a click must not send the corner through a conversion to
    // pixels and back.
    EXPECT_DOUBLE_EQ(g->Vertex(0).x, 2);
}

TEST_F(Gates, LeftDragsMoveTheGateACornerOrTheCaption) {
    TLumoSelectTool* g = Square();
    g->Caption = "Gate";
    chart.Draw();
    const QPoint step(20, -10);
    const QPoint inside = Screen(4, 4);
    // Moving onto the gate first makes it the active one, as a user's pointer would before
    // pressing.
    Move(inside);
    Drag(inside, inside + step, Qt::LeftButton);
    EXPECT_EQ(events, QStringList({"change"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CornerAt(*g, i), Screen(i == 1 || i == 2 ? 6 : 2, i >= 2 ? 6 : 2) + step);
    const QPoint corner = CornerAt(*g, 2);
    Move(corner);
    Drag(corner, corner + step, Qt::LeftButton);
    EXPECT_EQ(CornerAt(*g, 2), corner + step);
    // Corner 0 still shows the first drag alone, so dragging corner 2 did not take the whole gate
    // along.
    EXPECT_EQ(CornerAt(*g, 0), Screen(2, 2) + step);
    // CaptionRect is worked out while drawing; without this call its centre would belong to the
    // place before the drags.
    chart.Draw();
    const QPoint caption = g->CaptionRect.center().toPoint();
    Move(caption);
    Drag(caption, caption + step, Qt::LeftButton);
    EXPECT_EQ(g->CaptionShift, QPointF(step));
    EXPECT_EQ(CornerAt(*g, 0), Screen(2, 2) + step);
}

TEST_F(Gates, ARightDragToTwiceTheDistanceDoublesTheGateAboutItsCentre) {
    const QPoint c = InPanel(0.5, 0.5);
    TLumoSelectTool* g = PixelSquare(c, 20);
    Move(c);
    // The press is 15 pixels from the centre and the release 30 in the same direction, so the
    // factor is 30 / 15 = 2 and the angle 0: a half side of 20 becomes 40.
    Drag(c + QPoint(15, 0), c + QPoint(30, 0), Qt::RightButton);
    EXPECT_EQ(events, QStringList({"change"}));
    EXPECT_EQ(CornerAt(*g, 0), c + QPoint(-40, 40));
    EXPECT_EQ(CornerAt(*g, 2), c + QPoint(40, -40));
}

TEST_F(Gates, ARightDragStartingOnTheCentreOnlyTurns) {
    const QPoint c = InPanel(0.5, 0.5);
    TLumoSelectTool* g = PixelSquare(c, 20);
    g->SetCount(3);  // (-20, 20), (20, 20), (20, -20) about c; centre moved
    // Adding the fourth corner again brings the centre back to c. With a centre left over from
    // three corners the press would be off centre, and the gate would scale as well.
    g->AddVertex(c.x() - 20, c.y() - 20);
    Move(c);
    // A press on the centre has distance 0, which gives no ratio to scale by. The quarter turn
    // takes (x, y) to (-y, x), so (-20, 20) lands on (-20, -20).
    Drag(c, c + QPoint(0, 40), Qt::RightButton);  // a quarter turn, rows growing downwards
    EXPECT_EQ(CornerAt(*g, 0), c + QPoint(-20, -20));
    EXPECT_EQ(CornerAt(*g, 1), c + QPoint(-20, 20));
    EXPECT_EQ(CornerAt(*g, 2), c + QPoint(20, 20));
}

TEST_F(Gates, AGateWithoutCornersIsNeverInside) {
    auto* g = new TLumoSelectTool(&chart);
    EXPECT_FALSE(g->IsValueIn(0, 0));
    EXPECT_FALSE(g->IsXYIn(Screen(0, 0).x(), Screen(0, 0).y()));
    EXPECT_FALSE(g->MouseIn(Screen(0, 0).x(), Screen(0, 0).y()));
    // With no corner to read, the limits fall back to the value 0 widened by 10 to either side.
    EXPECT_FLOAT_EQ(g->MaxXVal(), chart.XAddPointSize(0, 10));
    EXPECT_FLOAT_EQ(g->MinXVal(), chart.XAddPointSize(0, -10));
    EXPECT_FLOAT_EQ(g->MaxYVal(), chart.YAddPointSize(0, 10));
    EXPECT_FLOAT_EQ(g->MinYVal(), chart.YAddPointSize(0, -10));
}

TEST_F(Gates, InsideTestsCountCornersAndTheLeftEdge) {
    TLumoSelectTool* g = Square();
    for (int i = 0; i < 4; ++i) {  // exactly on the values, not through the pixels
        g->Vertex(i).x = i == 1 || i == 2 ? 6 : 2;
        g->Vertex(i).y = i >= 2 ? 6 : 2;
    }
    struct Case {
        float x, y;
        bool in;
    };
    // The left edge belongs to the gate and the right edge does not: (2, 4) is in, (6, 4) is out.
    // Corners count on both sides, so (6, 6) is in.
    for (const Case& k : {Case{4, 4, true}, Case{2, 2, true}, Case{6, 6, true}, Case{2, 4, true}, Case{6, 4, false},
                          Case{1, 4, false}, Case{4, 7, false}})
        EXPECT_EQ(g->IsValueIn(k.x, k.y), k.in) << k.x << "," << k.y;
    EXPECT_TRUE(g->IsXYIn(Screen(4, 4).x(), Screen(4, 4).y()));
    // A pointer 4 pixels right and 5 above still catches corner 1, while 5 to the right misses and
    // gives -1.
    EXPECT_EQ(g->VertexUnderMouse(Screen(6, 2).x() + 4, Screen(6, 2).y() - 5), 1);
    EXPECT_EQ(g->VertexUnderMouse(Screen(6, 2).x() + 5, Screen(6, 2).y()), -1);
}

TEST_F(Gates, TheCaptionBoxStaysInsideTheLayer) {
    TLumoSelectTool* g = Square();
    const QRect panel = chart.PanelRect();
    // QRectF is built from the width because QRect::right() is one less than left plus width,
    // which would spoil the comparison with the right edge.
    const QRectF layer(panel.left(), panel.top(), panel.width(), panel.height());
    g->Caption = "A gate";
    g->CaptionShift = QPointF(0, -1000);
    chart.Draw();
    EXPECT_DOUBLE_EQ(g->CaptionRect.top(), layer.top());
    g->CaptionShift = QPointF(1000, 0);
    chart.Draw();
    EXPECT_DOUBLE_EQ(g->CaptionRect.right(), layer.right());
    EXPECT_LT(g->CaptionRect.left(), layer.right());
    const double right = g->CaptionRect.right();
    // A caption wider than the layer cannot satisfy both edges. The left one wins and the text
    // runs out on the right, so its beginning stays readable.
    g->Caption = QString(200, 'W');
    chart.Draw();
    EXPECT_DOUBLE_EQ(g->CaptionRect.left(), layer.left());
    EXPECT_GT(g->CaptionRect.right(), right);
}

TEST_F(Gates, StatisticsGoBelowTheCaption) {
    TLumoSelectTool* g = Square();
    g->Caption = "Gate";
    chart.Draw();
    const QRectF captionOnly = g->CaptionRect;
    g->Stat = "n = 12 345, 12.5 %";
    g->ShowStat = true;
    chart.Draw();
    EXPECT_EQ(g->CaptionRect.top(), captionOnly.top());
    EXPECT_GT(g->CaptionRect.height(), captionOnly.height());
    EXPECT_GT(g->CaptionRect.width(), captionOnly.width());
}

TEST_F(Gates, HandlesArePaintedOnlyWhileActive) {
    TLumoSelectTool* g = Square();
    g->SetColor(Blue);
    // ToolBitmap starts at the panel's corner, hence the subtraction. The offset (-3, 3) points
    // away from the square, where the handle is painted but the outline is not.
    const QPoint corner = CornerAt(*g, 0) - chart.PanelRect().topLeft() + QPoint(-3, 3);
    EXPECT_NE(chart.ToolBitmap.pixel(corner), Rgb(Blue));
    g->SetActive(true);
    EXPECT_EQ(chart.ToolBitmap.pixel(corner), Rgb(Blue));
}

TEST_F(Gates, ACornerWithoutGateReportsItself) {
    QStringList shown;
    // The hook holds a reference to the local list, so the previous one must be put back before
    // the test ends. Answering mrOk keeps a real message box from waiting for a user.
    const TDialogHook previous = SetDialogHook({[&](const TMessageBoxRequest& r) {
                                                    shown << r.Text;
                                                    return mrOk;
                                                },
                                                nullptr});
    TLumoVertex orphan(nullptr);
    EXPECT_FALSE(orphan.MouseIn(0, 0));
    EXPECT_EQ(shown, QStringList({"EOB"}));
    SetDialogHook(previous);
}

TEST_F(Gates, LinkedCornersFollowAlongTheirLocks) {
    TLumoSelectTool* a = Square();
    TLumoSelectTool* b = Square();
    a->Vertex(0).Link(&b->Vertex(0), TSibling{true, false}, TSibling{true, true});
    const QPoint b0 = CornerAt(*b, 0);
    // The first lock pair passes on x alone, so b's corner moves by (10, 0). The way back passes
    // both: (10, -10) plus (5, 5) gives (15, -5).
    a->MoveVertexby(0, 10, -10);
    EXPECT_EQ(CornerAt(*b, 0), b0 + QPoint(10, 0));
    b->MoveVertexby(0, 5, 5);
    EXPECT_EQ(CornerAt(*a, 0), Screen(2, 2) + QPoint(15, -5));
    // Deleting a gate must take its corners out of their partners' lists, or the last move would
    // reach into freed memory.
    delete b;
    EXPECT_TRUE(a->Vertex(0).Siblings.empty());
    a->MoveVertexby(0, 1, 0);
}

TEST_F(Gates, LinkedGatesShiftAlong) {
    TLumoSelectTool* a = Square();
    TLumoSelectTool* b = Square();
    a->Link(b);
    a->MoveBy(12, 6);
    EXPECT_EQ(CornerAt(*b, 0), Screen(2, 2) + QPoint(12, 6));
    // After this b must have forgotten a; its own move then adds (1, 1) to (12, 6).
    delete a;
    b->MoveBy(1, 1);
    EXPECT_EQ(CornerAt(*b, 0), Screen(2, 2) + QPoint(13, 7));
}

TEST_F(Gates, ACopyTakesCornersObjectAndCaption) {
    TLumoSelectTool* g = Square();
    int owner = 0;
    g->anObject = &owner;
    g->Caption = "copy me";
    // The copy lives on the stack and so is destroyed before the fixture's chart. anObject is
    // copied as a pointer, both gates referring to the same owner.
    TLumoSelectTool copy(&chart, *g);
    EXPECT_EQ(copy.AsPolygon(), g->AsPolygon());
    EXPECT_EQ(copy.anObject, &owner);
    EXPECT_EQ(copy.Caption, "copy me");
    EXPECT_TRUE(copy.HasX && copy.HasY);
}

}  // namespace
}  // namespace zentrel
