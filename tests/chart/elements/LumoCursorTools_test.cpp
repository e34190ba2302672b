/*
 * Exercises a cursor line and a band with two edges through their defaults, hit tests, drags and
 * painted pixels. Mouse calls go straight to the tools in screen pixels, while the tools hold
 * chart values: ten columns make one X unit, and X = 0 lies at column 40. Painting is read from
 * the tool layer, which starts at the panel's corner, so screen column 90 is layer column 50. A
 * press picks the tool up, moves shift it, and the release raises the end callbacks and the
 * chart's event.
 */
#include "../ChartTestSupport.h"
#include "chart/elements/LumoBandTool.h"

namespace zentrel {
namespace {

using namespace test;

// The chart's tag of 77 lets a test tell it from the tool's own tag in callback arguments. At
// takes layer coordinates, not screen ones.
struct ToolChart : PanelledChart {
    ToolChart() { chart.Tag = 77; }
    QRgb At(int x, int y) const { return chart.ToolBitmap.pixel(x, y); }
};

TEST_F(ToolChart, CursorDefaults) {
    TLumoHorCursorTool c(&chart);
    EXPECT_TRUE(c.HasX);
    EXPECT_TRUE(c.DrawFlag);
    EXPECT_EQ(c.Cursors, std::vector<TCursor>{crHSplit});
    EXPECT_EQ(c.LeftColor(), clRed);
    EXPECT_EQ(c.RightColor(), clRed);
    EXPECT_EQ(c.Color(), 0u);  // the line in the element's default colour, black
    EXPECT_EQ(c.XValue, 0.5f);
    EXPECT_EQ(c.ValRect(), QRectF(QPointF(0.5, 0), QPointF(0.5, 0)));
}

TEST_F(ToolChart, CursorHitWithinFivePixels) {
    TLumoHorCursorTool c(&chart);
    c.XValue = 5;  // screen column 90
    struct Case {
        int x, y;
        bool in;
    };
    // A distance of exactly five still hits, at 85 and 95, while 84 and 96 miss. Row 51 hits as
    // well; rows -1 and 52 do not.
    for (const Case& k : {Case{90, 30, true}, Case{95, 30, true}, Case{84, 0, false}, Case{85, 51, true},
                          Case{96, 30, false}, Case{90, -1, false}, Case{90, 52, false}})
        EXPECT_EQ(c.MouseIn(k.x, k.y), k.in) << k.x << "," << k.y;
}

TEST_F(ToolChart, CursorDragReportsMovesAndTheRelease) {
    auto* c = new TLumoHorCursorTool(&chart);
    c->XValue = 5;
    c->Tag = 3;
    std::vector<std::tuple<int64_t, int64_t, double, double>> moves, ends;
    int endsEx = 0;
    c->OnMove = [&](int64_t ct, int64_t tt, double x, double y) { moves.emplace_back(ct, tt, x, y); };
    c->OnEndMove = [&](int64_t ct, int64_t tt, double x, double y) { ends.emplace_back(ct, tt, x, y); };
    c->OnEndMoveEx = [&](TLumoHorCursorTool* t) {
        EXPECT_EQ(t, c);
        ++endsEx;
    };
    c->MouseDown(Qt::LeftButton, {}, 90, 40);
    c->MouseMove({}, 110, 45);
    // Twenty pixels at ten to the unit carry the cursor from 5 to 7.
    EXPECT_FLOAT_EQ(c->XValue, 7);
    EXPECT_EQ(chart.cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(At(70, 40), Rgb(Black));  // the tool layer shows its line at once
    c->MouseUp(Qt::LeftButton, {}, 110, 45);
    ASSERT_EQ(moves.size(), 1u);
    // The arguments are the chart's tag, the tool's tag, the new X and a Y of 0.
    EXPECT_EQ(moves[0], std::make_tuple(int64_t(77), int64_t(3), 7.0, 0.0));
    // The release raises both end callbacks, not one in place of the other.
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_EQ(endsEx, 1);
    EXPECT_EQ(chart.lumoEvents, TLumoEvents{lumoeCursorToolChange});
}

// The line is at layer column 50. The probes find the left flag at columns 45 and 49 and the right
// one at 51 and 54, both gone by row 11 or column 55.
TEST_F(ToolChart, CursorFlagsOnlyWithDrawFlag) {
    auto* c = new TLumoHorCursorTool(&chart);
    c->XValue = 5;  // layer column 50
    c->SetColor(Black);
    c->SetLeftColor(Blue);
    c->SetRightColor(Green);
    chart.PaintTools();
    EXPECT_EQ(At(50, 30), Rgb(Black));
    EXPECT_EQ(At(45, 5), Rgb(Blue));
    EXPECT_EQ(At(49, 10), Rgb(Blue));
    EXPECT_EQ(At(51, 0), Rgb(Green));
    EXPECT_EQ(At(54, 10), Rgb(Green));
    EXPECT_EQ(At(55, 5), Rgb(White));
    EXPECT_EQ(At(49, 11), Rgb(White));
    c->DrawFlag = false;
    // The repaint has to wipe the earlier picture, or the old flags would still show beside the
    // line.
    chart.PaintTools();
    EXPECT_EQ(At(50, 5), Rgb(Black));
    EXPECT_EQ(At(47, 5), Rgb(White));
    EXPECT_EQ(At(52, 5), Rgb(White));
}

// The edges lie at layer columns 20 and 80, which the paint test probes.
struct BandChart : ToolChart {
    BandChart() {
        band = new TLumoBandTool(&chart);
        band->XLeft = 2;  // screen column 60
        band->XRight = 8;  // screen column 120
    }
    TLumoBandTool* band;
};

// Hit tests and drags on the fixture's panel: a band redraws the chart while
// the mouse moves over it, and a drawing lays the panel out anew, so drawing
// is suspended here.
struct FixedPanelBandChart : BandChart {
    FixedPanelBandChart() { chart.BeginUpdate(); }
};

TEST_F(BandChart, Defaults) {
    TLumoBandTool b(&chart);
    // The order matters: CursorInd numbers the zones 0 to 3 as left edge, body, right edge and top
    // strip.
    EXPECT_EQ(b.Cursors, (std::vector<TCursor>{crSizeNESW, crSizeAll, crSizeNWSE, crHandPoint}));
    EXPECT_EQ(b.XLeft, 0.25f);
    EXPECT_EQ(b.XRight, 0.75f);
    EXPECT_EQ(b.TopColor(), clRed);
    EXPECT_EQ(b.Color(), 0u);  // its edge lines black
    EXPECT_TRUE(b.HasX);
}

// The edges are at columns 60 and 120 and reach five pixels outward, so 55 and 125 hit while 54
// and 126 miss. Inward, column 65 is already body but 116 still belongs to the right edge. The top
// strip covers rows 20 to 31.
TEST_F(FixedPanelBandChart, Zones) {
    struct Case {
        int x, y;
        bool in;
        int zone;
    };
    const Case cases[] = {
        {55, 40, true, 0},  {65, 40, true, 1},   {90, 40, true, 1},  {90, 31, true, 3},
        {90, 20, true, 3},  {90, 32, true, 1},   {125, 40, true, 2}, {116, 40, true, 2},
        {54, 40, false, -1}, {126, 40, false, -1}, {90, 19, false, -1}, {90, 72, false, -1},
    };
    for (const Case& k : cases) {
        // MouseIn leaves the zone it found in CursorInd; the reset keeps an earlier case's zone
        // from passing for this one.
        band->CursorInd = -1;
        EXPECT_EQ(band->MouseIn(k.x, k.y), k.in) << k.x << "," << k.y;
        if (k.in) {
            EXPECT_EQ(band->CursorInd, k.zone) << k.x << "," << k.y;
        }
    }
}

TEST_F(FixedPanelBandChart, DraggingAZoneMovesItsEdges) {
    struct Case {
        int x, y;
        float left, right;
    };
    // Ten pixels are one unit. An edge moves alone, giving 3 and 8 or 2 and 9, while body and top
    // strip carry both edges to 3 and 9.
    for (const Case& k : {Case{60, 40, 3, 8}, Case{90, 40, 3, 9}, Case{90, 25, 3, 9}, Case{120, 40, 2, 9}}) {
        // The cases share one band, so without this their shifts would add up.
        band->XLeft = 2;
        band->XRight = 8;
        band->MouseMove({}, k.x, k.y);  // finds the zone
        band->MouseDown(Qt::LeftButton, {}, k.x, k.y);
        band->MouseMove({}, k.x + 10, k.y);
        band->MouseUp(Qt::LeftButton, {}, k.x + 10, k.y);
        EXPECT_FLOAT_EQ(band->XLeft, k.left) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(band->XRight, k.right) << k.x << "," << k.y;
    }
}

// Until a paint puts the edges in order, MinXVal simply gives XLeft, here 8, so its caller can see
// a minimum above the maximum.
TEST_F(BandChart, CrossedEdgesAreSwappedAtTheNextPaint) {
    band->XLeft = 8;
    band->XRight = 3;
    EXPECT_EQ(band->MinXVal(), 8);
    chart.PaintTools();
    EXPECT_EQ(band->XLeft, 3);
    EXPECT_EQ(band->XRight, 8);
    EXPECT_EQ(band->MinXVal(), 3);
}

// A click needs both the right button and a row from 20 to 31; rows 19 and 32 just outside the
// strip already count as a change, as does the left button inside it.
TEST_F(BandChart, RightReleaseInTheTopStripIsAClickAnyOtherAChange) {
    struct Case {
        Qt::MouseButton button;
        int y;
        TLumoEvents events;
    };
    const Case cases[] = {
        {Qt::RightButton, 25, {lumoeBandToolClick}},  {Qt::RightButton, 31, {lumoeBandToolClick}},
        {Qt::RightButton, 20, {lumoeBandToolClick}},  {Qt::RightButton, 32, {lumoeBandToolChange}},
        {Qt::LeftButton, 25, {lumoeBandToolChange}},  {Qt::RightButton, 19, {lumoeBandToolChange}},
    };
    int endsEx = 0;
    band->OnEndMoveEx = [&](TLumoBandTool* t) {
        EXPECT_EQ(t, band);
        ++endsEx;
    };
    for (const Case& k : cases) {
        chart.lumoEvents = {};
        band->MouseDown(k.button, {}, 90, k.y);
        band->MouseUp(k.button, {}, 90, k.y);
        EXPECT_EQ(chart.lumoEvents, k.events) << k.button << "," << k.y;
    }
    // OnEndMoveEx comes after a click as well as after a change, once for each of the six cases.
    EXPECT_EQ(endsEx, 6);
}

// The handler leaves its last argument alone, so the position decides: column 100 is still inside
// and the drag goes on, column 250 is outside and ends it. The edges then return to where the
// press found them, 2 and 8, not to the last step at 3.
TEST_F(FixedPanelBandChart, BodyDraggedOutOfTheChartRestoresBothEdges) {
    std::vector<std::pair<int, int>> asked;
    chart.OnToolDragOut = [&](TLumoChart*, TLumoTool* tool, int x, int y, bool&) {
        EXPECT_EQ(tool, band);
        asked.emplace_back(x, y);
    };
    band->MouseMove({}, 90, 40);
    band->MouseDown(Qt::LeftButton, {}, 90, 40);
    // Taken by hand here so that its release can be checked below.
    band->CaptureMouse();
    band->MouseMove({}, 100, 40);
    EXPECT_FLOAT_EQ(band->XLeft, 3);
    band->MouseMove({}, 250, 40);  // beyond the control's right edge
    EXPECT_EQ(band->XLeft, 2);
    EXPECT_EQ(band->XRight, 8);
    EXPECT_FALSE(band->MouseIsDown);
    EXPECT_EQ(chart.MouseCaptureControl, nullptr);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{100, 40}, {250, 40}}));
}

// The handler would call the band out at the first question, so completed drags show that it was
// not asked. The left edge goes from 2 to 3, then the right-button body drag adds 1 to both edges,
// giving 4 and 9.
TEST_F(FixedPanelBandChart, OnlyLeftBodyDragsAskWhetherTheBandLeftTheChart) {
    int asked = 0;
    chart.OnToolDragOut = [&](TLumoChart*, TLumoTool*, int, int, bool& out) {
        ++asked;
        out = true;
    };
    band->MouseMove({}, 60, 40);  // left edge
    band->MouseDown(Qt::LeftButton, {}, 60, 40);
    band->MouseMove({}, 70, 40);
    band->MouseUp(Qt::LeftButton, {}, 70, 40);
    band->MouseMove({}, 90, 40);  // body, right button
    band->MouseDown(Qt::RightButton, {}, 90, 40);
    band->MouseMove({}, 100, 40);
    band->MouseUp(Qt::RightButton, {}, 100, 40);
    EXPECT_EQ(asked, 0);
    EXPECT_FLOAT_EQ(band->XLeft, 4);
    EXPECT_FLOAT_EQ(band->XRight, 9);
}

TEST_F(BandChart, PaintsEdgesStripAndCaption) {
    band->SetColor(Black);
    band->SetTopColor(Blue);
    chart.PaintTools();
    EXPECT_EQ(At(20, 40), Rgb(Black));
    EXPECT_EQ(At(80, 40), Rgb(Black));
    EXPECT_EQ(At(50, 5), Rgb(Blue));
    EXPECT_EQ(At(50, 11), Rgb(White));
    EXPECT_EQ(At(50, 40), Rgb(White));
    band->Caption = "Gate";
    band->Stat = "42 %";
    band->ShowStat = true;
    chart.PaintTools();
    // The text box in the background colour, the text in its inverse.
    bool inverse = false;
    // Glyph positions depend on the font, so one black pixel is enough. The scan stays between
    // columns 20 and 80, because the edge lines are black too.
    for (int y = 0; y < 11; ++y)
        for (int x = 21; x < 80; ++x) inverse = inverse || At(x, y) == Rgb(Black);
    EXPECT_TRUE(inverse);
    EXPECT_EQ(At(10, 5), Rgb(White));  // the layer outside the band stays
}

TEST_F(ToolChart, IndexOfObjectWithoutAMatch) {
    // A valid address that no tool was given must not match the tool in the list.
    int object = 0;
    new TLumoHorCursorTool(&chart);
    EXPECT_EQ(chart.Tools.IndexOfObject(&object), -1);
}

}  // namespace
}  // namespace zentrel
