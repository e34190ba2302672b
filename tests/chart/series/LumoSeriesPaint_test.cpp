/*
 * Paints area, point and line series onto the chart's bitmap layer and checks single pixels of the
 * result. Probe rows come from the chart's own value-to-bitmap mapping, so the tests follow its
 * scaling. Paint reads the chart's range and the series' points, and for a point series it also
 * stores the bitmap positions that hover tests need, so a series must be painted after its last
 * change before MouseIn can hit.
 */
#include "../ChartTestSupport.h"
#include "chart/series/LumoSeriesKinds.h"

namespace zentrel {
namespace {

using namespace test;

// Blank takes white as the untouched background and stops at the first pixel that differs.
struct SeriesLayer : PanelledChart {
    QRgb At(int x, int y) const { return chart.SerBitmap.pixel(x, y); }
    bool Blank() const {
        for (int y = 0; y < chart.SerBitmap.height(); ++y)
            for (int x = 0; x < chart.SerBitmap.width(); ++x)
                if (At(x, y) != Rgb(White)) return false;
        return true;
    }
};

TEST_F(SeriesLayer, AreaIsFilledDownToZeroInEachPointsColour) {
    auto* s = new TLumoAreaSeries(&chart);
    s->AddXY(0, 5, Blue);
    s->AddXY(5, 5, Green);
    s->AddXY(10, 5, Green);
    s->Paint();
    // The probe row lies halfway between value 5 and zero, inside the fill; a row 3 pixels above
    // value 5 must still be white.
    const int y5 = chart.YValueToBitmap(5), y0 = chart.YValueToBitmap(0);
    EXPECT_EQ(At(20, (y5 + y0) / 2), Rgb(Blue));
    EXPECT_EQ(At(80, (y5 + y0) / 2), Rgb(Green));
    EXPECT_EQ(At(20, y5 - 3), Rgb(White));
}

TEST_F(SeriesLayer, AreaPaintsNothingForOnePointOrAFlatRange) {
    auto* s = new TLumoAreaSeries(&chart);
    s->AddXY(5, 5);
    s->Paint();
    EXPECT_TRUE(Blank());
    // A second point rules out the point count as the cause, so the equal MinY and MaxY alone must
    // stop the painting. Further down, the range is opened again to leave only Visible in the way.
    s->AddXY(6, 6);
    chart.MinY = chart.MaxY = 3;
    s->Paint();
    EXPECT_TRUE(Blank());
    s->Visible = false;
    chart.MaxY = 10;
    s->Paint();
    EXPECT_TRUE(Blank());
}

TEST_F(SeriesLayer, PointsWithEqualXAreInTheMiddleAndWidenTheRangeAfterwards) {
    chart.SetDotSize(3);
    auto* s = new TLumoPointSeries(&chart);
    s->AddXY(3, 2, Blue);
    s->AddXY(3, 8, Blue);
    chart.MinX = chart.MaxX = 3;
    s->Paint();
    ASSERT_EQ(s->Points.size(), 2u);
    EXPECT_EQ(s->Points[0], QPoint(50, chart.YValueToBitmap(2)));
    EXPECT_EQ(chart.MinX, 2.5f);
    EXPECT_EQ(chart.MaxX, 3.5f);
    EXPECT_EQ(chart.MinY, 0);  // Y had width: unchanged
    // A square of side PointSize + 1 from x - PointSize div 2.
    const QPoint p = s->Points[1];
    // With PointSize 3 the square starts at x - 1 and has side 4, so it covers x - 1 to x + 2; the
    // columns on either side of that stay white.
    EXPECT_EQ(At(p.x() - 1, p.y() - 1), Rgb(Blue));
    EXPECT_EQ(At(p.x() + 2, p.y() + 2), Rgb(Blue));
    EXPECT_EQ(At(p.x() + 3, p.y()), Rgb(White));
    EXPECT_EQ(At(p.x() - 2, p.y()), Rgb(White));
}

TEST_F(SeriesLayer, AFlatYRangeIsWidenedToo) {
    auto* s = new TLumoPointSeries(&chart);
    s->AddXY(3, 4);
    chart.MinY = chart.MaxY = 4;
    s->Paint();
    // Value 4 gives the range 3.5 to 4.5, half a unit each way, so the point stays in the middle.
    EXPECT_EQ(chart.MinY, 3.5f);
    EXPECT_EQ(chart.MaxY, 4.5f);
    EXPECT_EQ(s->Points[0].y(), 25);
}

TEST_F(SeriesLayer, LineSegmentsTakeTheColourOfThePointTheyEndAt) {
    auto* s = new TLumoLineSeries(&chart);
    s->AddXY(0, 5, Blue);
    s->AddXY(5, 5, Green);
    s->AddXY(10, 5, Blue);
    s->Paint();
    const int y = chart.YValueToBitmap(5);
    // Column 25 lies between the first two points and column 75 between the last two, so the first
    // point's own Blue is not what colours the first segment.
    EXPECT_EQ(At(25, y), Rgb(Green));
    EXPECT_EQ(At(75, y), Rgb(Blue));
    EXPECT_EQ(At(25, y - 2), Rgb(White));  // no dots, width 1
    s->Thickness = 4.6f;
    s->Paint();
    EXPECT_EQ(At(25, y - 2), Rgb(Green));
}

TEST_F(SeriesLayer, HoverRaisesOnSerPointOncePerNewPoint) {
    chart.SetDotSize(3);
    auto* s = new TLumoPointSeries(&chart);
    for (int i = 0; i < 6; ++i) s->AddXY(float(i * 2), 5);
    std::vector<int> reported;
    chart.OnSerPoint = [&](TLumoSeries* ser, int n) {
        EXPECT_EQ(ser, s);
        reported.push_back(n);
    };
    EXPECT_FALSE(s->MouseIn(40, 45));  // not painted since the points changed
    s->Paint();
    // Points holds bitmap positions while MouseIn takes chart positions, so the panel's corner is
    // added.
    const auto screen = [&](int i) { return s->Points[size_t(i)] + chart.PanelRect().topLeft(); };
    EXPECT_TRUE(s->MouseIn(screen(3).x(), screen(3).y()));
    // The reach counts per axis and excludes its limit: for PointSize 3 an offset of 5 on both
    // axes hits, and 6 on one axis misses.
    EXPECT_TRUE(s->MouseIn(screen(3).x() + 5, screen(3).y() - 5));  // within 2 x PointSize
    EXPECT_FALSE(s->MouseIn(screen(3).x() + 6, screen(3).y()));
    EXPECT_TRUE(s->MouseIn(screen(4).x(), screen(4).y()));
    EXPECT_EQ(reported, (std::vector<int>{3, 4}));
    EXPECT_EQ(s->Highlighted(), 4);  // kept when the mouse leaves
    TLumoAreaSeries area(&chart);
    area.AddXY(0, 5);
    EXPECT_FALSE(area.MouseIn(40, 45));
}

TEST_F(SeriesLayer, TranslucentSeriesBlendsOnlyWhatItPaints) {
    QImage& layer = chart.SerBitmap;
    // Grey columns on white give two different backgrounds, which shows whether the area mixes
    // with what lies beneath it.
    for (int x = 0; x < layer.width(); x += 10)
        for (int y = 0; y < layer.height(); ++y) layer.setPixel(x, y, qRgb(0x80, 0x80, 0x80));
    const QImage grid = layer.copy();
    auto* s = new TLumoAreaSeries(&chart);
    s->SetColor(Blue);
    s->AddXY(std::vector<float>{0, 10}, std::vector<float>{5, 5});
    s->SetOpacity(0.5f);
    s->Paint();
    const int inside = chart.YValueToBitmap(2), above = chart.YValueToBitmap(8);
    for (int x = 0; x < layer.width(); ++x) EXPECT_EQ(layer.pixel(x, above), grid.pixel(x, above)) << x;
    const QRgb blended = layer.pixel(5, inside);
    EXPECT_NEAR(qBlue(blended), 0xFF, 1);
    EXPECT_NEAR(qRed(blended), 0x80, 1);  // half of white
    EXPECT_NEAR(qRed(layer.pixel(10, inside)), 0x40, 1);  // half of the grid's grey
}

TEST_F(SeriesLayer, OpacityIsClampedAndFullOpacityPaintsDirectly) {
    auto* s = new TLumoAreaSeries(&chart);
    s->SetColor(Blue);
    s->AddXY(std::vector<float>{0, 10}, std::vector<float>{5, 5});
    // -3 counts as 0, so nothing may reach the layer; the second paint then finds it still white.
    s->SetOpacity(-3);
    s->Paint();
    EXPECT_TRUE(Blank());
    s->SetOpacity(1);
    s->Paint();
    EXPECT_EQ(At(5, chart.YValueToBitmap(2)), Rgb(Blue));
}

}  // namespace
}  // namespace zentrel
