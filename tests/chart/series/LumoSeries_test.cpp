/*
 * Checks how a series stores its data, mostly with no chart attached. Single points are appended,
 * pairs of arrays replace what was there, and each index can also carry a colour, tag, label,
 * object and histogram, read back with defaults when nothing is stored. The arrays may be longer
 * than the point count, so the count and not the array length decides what is a point. Records
 * made by AsDataPointArray can be reordered or edited and written back with FromDataPointArray,
 * which also settles who owns the histograms.
 */
#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentrel {
namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
// TColor keeps red in the lowest byte, so blue is the highest of the three.
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;

TEST(LumoSeries, CreatedRedUnhighlightedWithTheChartsDotSize) {
    TLumoChart chart;
    chart.SetDotSize(4);
    TLumoLineSeries line(&chart);
    TLumoPointSeries points(&chart);
    EXPECT_EQ(line.Color(), clRed);
    EXPECT_EQ(line.Highlighted(), -1);
    EXPECT_EQ(line.Opacity(), 1.0f);
    // The even dot size 4 arrives as 5, while the odd 7 below arrives unchanged. That later change
    // also reaches a series that already exists.
    EXPECT_EQ(line.PointSize, 5);
    EXPECT_TRUE(line.ShowLines);
    EXPECT_FALSE(line.ShowPoints);
    EXPECT_TRUE(points.ShowPoints);
    chart.SetDotSize(7);
    EXPECT_EQ(points.PointSize, 7);
}

TEST(LumoSeries, PlusInfinityIsStoredAsZeroOtherSpecialValuesAsGiven) {
    TLumoAreaSeries s(nullptr);
    s.AddXY(Inf, Inf);
    s.AddXY(std::nanf(""), -Inf);
    EXPECT_EQ(s.XValue(0), 0.0f);
    EXPECT_EQ(s.YValue(0), 0.0f);
    EXPECT_TRUE(std::isnan(s.XValue(1)));
    EXPECT_EQ(s.YValue(1), -Inf);
    // The setters differ: SetXValue turns plus infinity into 0 as appending does, but SetYValue
    // keeps it.
    s.SetXValue(0, Inf);
    s.SetYValue(0, Inf);
    EXPECT_EQ(s.XValue(0), 0.0f);
    EXPECT_EQ(s.YValue(0), Inf);
}

TEST(LumoSeries, ZeroInclusionOnlyForTheFirstPoint) {
    TLumoAreaSeries s(nullptr);
    // Set before the first point, because that point starts the extremes: a Y of 5 gives 0 to 5
    // with the flag and 5 to 5 without it.
    s.IncludeYZero = true;
    s.AddXY(3, 5);
    EXPECT_EQ(s.MinYVal, 0);
    EXPECT_EQ(s.MaxYVal, 5);
    EXPECT_EQ(s.MinXVal, 3);  // X has no zero inclusion
    TLumoAreaSeries plain(nullptr);
    plain.AddXY(3, 5);
    EXPECT_EQ(plain.MinYVal, 5);
    EXPECT_EQ(plain.MaxYVal, 5);
}

TEST(LumoSeries, AppendForms) {
    TLumoLineSeries s(nullptr);
    int object = 0;
    s.AddY(4.0f);
    s.AddXY(10, 11, Green);
    s.AddXY(12, 13, TObjectRef(&object));
    s.AddXY(QString("cat"), 7);
    // Arrays given to AddY are appended, unlike the X and Y pairs given to AddXY, so these three
    // values become points 4 to 6.
    s.AddY(std::vector<double>{8, 9});
    s.AddY(QList<double>{1.5});
    ASSERT_EQ(s.Count(), 7);
    EXPECT_EQ(s.XValue(0), 0.0f);
    EXPECT_EQ(s.Colors(1), Green);
    EXPECT_EQ(s.Colors(0), clRed);
    EXPECT_EQ(s.Objects(2), &object);
    EXPECT_EQ(s.XValue(3), 3.0f);  // X is the point's index
    EXPECT_EQ(s.XLabel(3), "cat");
    // One label at index 3 makes the label list 4 long, though the first three points were given
    // none.
    EXPECT_EQ(s.XLabelCount(), 4);
    EXPECT_EQ(s.YValue(5), 9.0f);
    EXPECT_EQ(s.XValue(6), 6.0f);
}

TEST(LumoSeries, StorageGrowsBy128AndCountSetsExactLengths) {
    TLumoAreaSeries s(nullptr);
    s.AddY(1.0f);
    // Room is added 128 entries at a time, so the array's size is not the number of points. The
    // 129th point below brings it to 256.
    EXPECT_EQ(s.XValues().size(), 128u);
    for (int i = 1; i < 129; ++i) s.AddY(float(i));
    EXPECT_EQ(s.XValues().size(), 256u);
    // SetCount cuts the arrays to exactly 3 entries and keeps the values below that.
    s.SetCount(3);
    EXPECT_EQ(s.XValues().size(), 3u);
    EXPECT_EQ(s.YValue(2), 2.0f);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
}

TEST(LumoSeries, ReplacingTakesTheShorterArrayInTheSeriesColour) {
    TLumoAreaSeries s(nullptr);
    s.SetColor(Blue);
    // This point must vanish completely: if its 99 stayed in the extremes, MaxXVal would not come
    // out as 3.
    s.AddXY(99, 99, Green);
    s.AddXY(std::vector<float>{1, 2, 3}, std::vector<float>{4, 5, 6, 7, 8});
    ASSERT_EQ(s.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Colors(i), Blue);
    EXPECT_EQ(s.MinXVal, 1);
    EXPECT_EQ(s.MaxXVal, 3);
    EXPECT_EQ(s.MinYVal, 4);
    EXPECT_EQ(s.MaxYVal, 6);
    // An explicit count of 0 empties the series even though the arrays hold a value.
    s.AddXY(std::vector<float>{1}, std::vector<float>{1}, 0);
    EXPECT_EQ(s.Count(), 0);
}

// Counts the caller gives beyond the arrays are clamped to what they hold.
TEST(LumoSeries, ReplacingClampsCountsToTheArraysGiven) {
    TLumoAreaSeries s(nullptr);
    s.AddXY(std::vector<float>{1, 2}, std::vector<float>{3, 4, 5}, 10);
    EXPECT_EQ(s.Count(), 2);
    s.AddXYarray({1, 2, 3, 4}, {5, 6});
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.MaxYVal, 6);
    s.AddXY(std::vector<int>{1, 2, 3}, std::vector<int>{7});
    EXPECT_EQ(s.Count(), 1);
    EXPECT_EQ(s.YValue(0), 7.0f);
    // A single array supplies Y, and X becomes the index, so the last point is (2, 6).
    s.AddXY(std::vector<int>{4, 5, 6});
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.XValue(2), 2.0f);
    EXPECT_EQ(s.YValue(2), 6.0f);
}

TEST(LumoSeries, ReplacingKeepsObjectsBelowTheNewCount) {
    TLumoAreaSeries s(nullptr);
    int a = 0;
    s.AddXY(1, 1, TObjectRef(&a));
    s.AddXY(std::vector<float>{5, 6}, std::vector<float>{5, 6});
    // Replacing X and Y leaves the object at index 0 in place. It is the address of a local
    // variable, so the series must not try to free it.
    EXPECT_EQ(s.Objects(0), &a);
    EXPECT_EQ(s.Objects(1), nullptr);
}

TEST(LumoSeries, AddColorsOnlyForExactlyCountColours) {
    TLumoAreaSeries s(nullptr);
    s.AddY(std::vector<float>{1, 2});
    // Three colours for two points are ignored as a whole, not cut to fit.
    s.AddColors({Blue, Green, Blue});
    EXPECT_EQ(s.Colors(0), clRed);
    s.AddColors({Blue, Green});
    EXPECT_EQ(s.Colors(1), Green);
    s.AddColors({Blue}, 2);  // claims two, holds one
    EXPECT_EQ(s.Colors(0), Blue);
    EXPECT_EQ(s.Colors(1), Green);
}

TEST(LumoSeries, ReadsOutsideTheStoredPointsGiveDefaults) {
    TLumoAreaSeries s(nullptr);
    s.SetColor(Blue);
    s.AddY(std::vector<float>{1, 2, 3, 4, 5});
    s.SetXLabel(0, "a");
    s.SetXLabel(1, "b");
    // An index outside the points gives the series colour, not black, so a colour read can be used
    // without checking the index first.
    EXPECT_EQ(s.Colors(7), Blue);
    EXPECT_EQ(s.Colors(-1), Blue);
    EXPECT_EQ(s.Tags(0), -1);
    EXPECT_EQ(s.XLabelCount(), 2);
    EXPECT_EQ(s.XLabel(2), "");
    EXPECT_EQ(s.XLabel(-1), "");
    EXPECT_EQ(s.XValue(5), 0.0f);
    EXPECT_EQ(s.YValue(-1), 0.0f);
    EXPECT_EQ(s.Objects(500), nullptr);
    EXPECT_EQ(s.ZValue(0), nullptr);
}

TEST(LumoSeries, WritesOutsideTheStoredPointsAreIgnoredOrGrowTheArray) {
    TLumoAreaSeries s(nullptr);
    s.AddY(std::vector<float>{1, 2});
    int object = 0;
    // Index 2 is one past the last point. Reading it back would give 0 either way, so the extremes
    // are checked to show that the write was ignored.
    s.SetXValue(2, 50);
    s.SetYValue(-1, 50);
    s.SetTags(2, 9);
    s.SetObjects(400, &object);  // beyond the stored range: ignored
    s.SetObjects(-1, &object);
    EXPECT_EQ(s.MaxXVal, 1);
    EXPECT_EQ(s.MaxYVal, 2);
    EXPECT_EQ(s.Tags(2), -1);
    s.SetTags(1, 9);
    EXPECT_EQ(s.Tags(1), 9);
    EXPECT_EQ(s.Tags(0), -1);
    s.SetColors(300, Green);  // grows the colour array, not the count
    EXPECT_EQ(s.Count(), 2);
    // The array now reaches index 300, but reads are bounded by the count of 2 and give the series
    // colour.
    EXPECT_EQ(s.Colors(300), clRed);
    s.SetXLabel(200, "far");
    // The label list grows to the index plus one and does not depend on the number of points.
    EXPECT_EQ(s.XLabelCount(), 201);
    EXPECT_EQ(s.XLabel(200), "far");
}

TEST(LumoSeries, ExtremesOnlyWiden) {
    TLumoAreaSeries s(nullptr);
    s.AddY(std::vector<float>{3, 4, 5});
    // Y becomes 3, 1, 5 and then 3, 4, 5 again, yet MinYVal stays 1. The extremes bound every
    // value written since the data was set, so they can be wider than the present points.
    s.SetYValue(1, 1);
    EXPECT_EQ(s.MinYVal, 1);
    s.SetYValue(1, 4);
    EXPECT_EQ(s.MinYVal, 1);
    s.SetXValue(0, 10);
    s.SetXValue(0, 0);
    EXPECT_EQ(s.MaxXVal, 10);
    EXPECT_EQ(s.MinXVal, 0);
}

TEST(LumoSeries, PushAndPopColors) {
    TLumoAreaSeries s(nullptr);
    s.SetColor(Blue);
    s.AddY(std::vector<float>{1, 2});
    s.PushColors();
    // SetColor recolours the stored points as well as the series, which is why PopColors has both
    // to restore.
    s.SetColor(Green);
    s.PopColors();
    EXPECT_EQ(s.Color(), Blue);
    EXPECT_EQ(s.Colors(1), Blue);

    s.PushColors();
    s.SetColor(Green);
    // Two colours were saved but there are now three points, so PopColors restores only the series
    // colour and the points stay Green.
    s.AddY(3.0f);  // the point colours no longer match the saved ones
    s.PopColors();
    EXPECT_EQ(s.Color(), Blue);
    EXPECT_EQ(s.Colors(0), Green);
    EXPECT_EQ(s.Colors(2), Green);
}

TEST(LumoSeries, DataPointsRoundTripAndReorder) {
    TLumoPointSeries s(nullptr);
    int a = 0, b = 0;
    s.AddXY(1, 10, TObjectRef(&a));
    s.AddXY(2, 20, TObjectRef(&b));
    s.SetColors(1, Green);
    s.SetTags(0, 5);
    s.SetTags(1, 6);
    s.SetXLabel(0, "one");
    s.SetXLabel(1, "two");
    TLumoHistogramList hists;
    hists.push_back(std::make_unique<TSimplehistogram>(0.0f, 1.0f, 4));
    hists.push_back(std::make_unique<TSimplehistogram>(0.0f, 2.0f, 8));
    // The raw pointers are taken before the list is moved into the series, because they are needed
    // afterwards to tell which histogram ended up where.
    TSimplehistogram* h0 = hists[0].get();
    TSimplehistogram* h1 = hists[1].get();
    s.SetZValues(std::move(hists));

    std::vector<TLumoDataPoint> points = s.AsDataPointArray();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].XLabel, "two");
    EXPECT_EQ(points[1].Color, Green);
    EXPECT_EQ(points[0].Tag, 5);
    EXPECT_EQ(points[0].ZValue, h0);
    EXPECT_EQ(points[0].ShadowColor, 0u);  // no colours pushed

    // Both histograms still belong to the series while the records merely name them. Writing the
    // swapped records back has to exchange the two without deleting either.
    std::swap(points[0], points[1]);
    s.FromDataPointArray(points);
    EXPECT_EQ(s.XValue(0), 2.0f);
    EXPECT_EQ(s.YValue(1), 10.0f);
    EXPECT_EQ(s.Objects(0), &b);
    EXPECT_EQ(s.XLabel(0), "two");
    EXPECT_EQ(s.Tags(1), 5);
    EXPECT_EQ(s.Colors(0), Green);
    EXPECT_EQ(s.ZValue(0), h1);  // moved, not freed
    EXPECT_EQ(s.ZValue(1), h0);
}

// A record may bring a histogram from elsewhere: the series takes it over
// and frees the one it replaces; one histogram named twice is placed once.
TEST(LumoSeries, FromDataPointArrayTakesAHistogramFromElsewhere) {
    TLumoAreaSeries s(nullptr);
    s.AddY(std::vector<float>{1, 2, 3});
    TLumoHistogramList hists;
    for (int i = 0; i < 3; ++i) hists.push_back(std::make_unique<TSimplehistogram>(0.0f, 1.0f, 4));
    TSimplehistogram* h0 = hists[0].get();
    s.SetZValues(std::move(hists));
    std::vector<TLumoDataPoint> points = s.AsDataPointArray();
    auto brought = std::make_unique<TSimplehistogram>(0.0f, 5.0f, 10);
    // release gives up ownership here, so from the write-back on the series alone must free this
    // histogram.
    points[1].ZValue = brought.release();
    // h0 is now named by records 0 and 2. The first keeps it and index 2 becomes null, since two
    // owners would delete it twice.
    points[2].ZValue = h0;
    s.FromDataPointArray(points);
    EXPECT_EQ(s.ZValue(0), h0);
    EXPECT_EQ(s.ZValue(1), points[1].ZValue);
    EXPECT_EQ(s.ZValue(2), nullptr);  // h0 is already at index 0
}

// Fewer records than points write only the records there are.
TEST(LumoSeries, FromDataPointArrayWithFewerRecordsWritesThoseItHas) {
    TLumoAreaSeries s(nullptr);
    s.AddY(std::vector<float>{1, 2, 3});
    std::vector<TLumoDataPoint> points = s.AsDataPointArray();
    points.resize(1);
    // Index 0 takes the 9 from the record, while index 2 has no record and keeps its 3.
    points[0].YValue = 9;
    s.FromDataPointArray(points);
    EXPECT_EQ(s.YValue(0), 9.0f);
    EXPECT_EQ(s.YValue(2), 3.0f);
}

TEST(LumoSeries, HistogramListShorterThanTheCountIsDropped) {
    TLumoAreaSeries s(nullptr);
    s.AddY(std::vector<float>{1, 2});
    TLumoHistogramList one;
    one.push_back(std::make_unique<TSimplehistogram>(0.0f, 1.0f, 4));
    s.SetZValues(std::move(one));
    // The short list is accepted at first and can be read. Only AsDataPointArray compares it with
    // the two points and drops it, so a pointer read before that call must not be used after it.
    EXPECT_NE(s.ZValue(0), nullptr);
    const auto points = s.AsDataPointArray();
    EXPECT_EQ(points[0].ZValue, nullptr);
    EXPECT_EQ(s.ZValue(0), nullptr);
}

}  // namespace
}  // namespace zentrel
