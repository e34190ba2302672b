/*
 * Gives a chart's axes nonlinear scales and checks the sliders that adjust them, the views that
 * follow and the reports sent out. A scale set on an axis converts its labels and, if it is not
 * linear and there is room, brings up a slider beside the chart. Slider movement changes the
 * chart's copy of the scale, calls OnScaleTracking during a drag and OnScaleChanged at its end,
 * and posts a bus message if the axis has a parameter index. The series keep values already
 * transformed, so after a change their owner has to replot through the new scale.
 */
#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"
#include "core/threads/SorvelMessaging.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <limits>

namespace zentrel {
namespace {

using enum TLumoScaleAxis;

// The default limits enclose the fixture's data and reach below zero; the tests that build a
// logarithmic scale pass a positive lower limit instead.
TScale MakeScale(TScaleType type, float lo = -200, float hi = 100000) {
    TScale s;
    s.Init(lo, hi, type);
    return s;
}

// A shown form holding a 400 x 300 chart at (20, 10) whose point series
// holds data passed through the X scale; every scale event and bus message
// 110 is counted.
struct ScaleChart : ::testing::Test {
    ScaleChart() {
        // The bus has to be running before a handler can be added to it.
        StartMessaging();
        token = MessageBus()->AddHandlerInt(TLumoChart::ScaleChangedMessage, [this](QObject* sender, int index) {
            EXPECT_EQ(sender, &chart);
            messages.push_back(index);
        });
        form.resize(600, 400);
        chart.setParent(&form);
        chart.setGeometry(20, 10, 400, 300);
        chart.SetBackColor(0xFFFFFF);
        series = new TLumoPointSeries(&chart);
        chart.OnScaleChanged = [this](TLumoChart*, TLumoScaleAxis a) { changed.push_back(a); };
        chart.OnScaleTracking = [this](TLumoChart*, TLumoScaleAxis a) { tracked.push_back(a); };
        // Qt reports a child as visible only when its ancestors are shown, so the visibility
        // checks depend on this.
        form.show();
    }
    ~ScaleChart() override {
        // The handler captures this fixture, so it goes before the members do, and while the bus
        // still runs.
        MessageBus()->RemoveHandlerInt(TLumoChart::ScaleChangedMessage, token);
        StopMessaging();
    }
    // The series holds the data through scale s, which the X axis takes.
    void PlotThrough(const TScale& s) {
        // Clearing first keeps values of an earlier transform from mixing with the new ones.
        // Drawing comes last, when series and axis agree on the scale.
        series->Clear();
        for (float d : data) series->AddXY(s.Transform(d), 1.0f);
        chart.SetXScale(s);
        chart.Draw();
    }
    // Drags the slider's thumb through the positions and lets it go.
    void DragThumb(TLumoScaleBar& bar, std::initializer_list<int> positions) {
        // With the slider held down each position counts as a drag step; letting go ends the drag.
        bar.setSliderDown(true);
        for (int p : positions) bar.setSliderPosition(p);
        bar.setSliderDown(false);
    }
    // Declared before the chart so that it is destroyed after it. The chart then leaves its
    // parent's child list in time; otherwise the form would delete a member object.
    QWidget form;
    TLumoChart chart;
    TLumoPointSeries* series = nullptr;
    // Raw values, before any transform: one negative, one near zero and two large, all within the
    // default scale limits.
    std::vector<float> data{-50, 10, 3000, 80000};
    std::vector<TLumoScaleAxis> changed, tracked;
    std::vector<int> messages;
    // Names the handler when it is removed from the bus.
    int token = 0;
};

TEST_F(ScaleChart, ScaleWithTheSameHashChangesNothing) {
    const TScale logicle = MakeScale(TScaleType::stBiExp);
    PlotThrough(logicle);
    ASSERT_TRUE(chart.AxesUpToDate());
    // An equal copy has the same hash, so the axes need no new calculation.
    chart.SetXScale(TScale(logicle));
    EXPECT_TRUE(chart.AxesUpToDate());
    const TScale hyperlog = MakeScale(TScaleType::stHyperlog);
    chart.SetXScale(hyperlog);
    EXPECT_FALSE(chart.AxesUpToDate());
    EXPECT_TRUE(chart.HasXScale());
    EXPECT_FALSE(chart.HasYScale());
    // The labels convert through the chart's copy of the new scale.
    EXPECT_DOUBLE_EQ(chart.XAxes->ValueToLabel(2.5), hyperlog.InvTransform(2.5));
    EXPECT_DOUBLE_EQ(chart.XAxes->LabelToValue(500), hyperlog.Transform(500.0));
    // A scale set by code is not reported; only slider movement and a change of type are.
    EXPECT_TRUE(changed.empty());
}

TEST_F(ScaleChart, SlidersStandBesideTheAxes) {
    chart.SetXScale(MakeScale(TScaleType::stBiExp));
    chart.SetYScale(MakeScale(TScaleType::stLog, 0.1f, 1e5f));
    chart.Draw();
    TLumoScaleBar* x = chart.XScaleBar();
    TLumoScaleBar* y = chart.YScaleBar();
    ASSERT_TRUE(x && y);
    EXPECT_TRUE(x->isVisible() && y->isVisible());
    // The sliders are siblings of the chart, so their geometry is in form coordinates and carries
    // the chart's offset of (20, 10).
    EXPECT_EQ(x->parentWidget(), &form);
    EXPECT_EQ(x->orientation(), Qt::Horizontal);
    EXPECT_EQ(y->orientation(), Qt::Vertical);
    EXPECT_EQ(chart.XScaleBarStrip(), 18);
    EXPECT_EQ(chart.YScaleBarStrip(), 18);
    const QRect p = chart.PanelRect();
    // The horizontal slider fills the bottom 18 pixels of the chart, here from y = 292, and is as
    // wide as the panel.
    EXPECT_EQ(x->geometry(), QRect(20 + p.left(), 10 + 300 - 18, p.width(), 18));
    // The vertical slider starts no higher than 34 pixels below the chart's top. For a panel top
    // of 20 it would start at 34 and be 14 pixels shorter than the panel, ending level with it.
    const int t = std::max(p.top(), 34);
    EXPECT_EQ(y->geometry(), QRect(20, 10 + t, 18, p.top() + p.height() - t));
    // The thumb position is derived from the scale, not kept apart from it.
    EXPECT_EQ(x->value(), chart.XScale().ParToBarVCL());
    EXPECT_EQ(x->minimum(), 0);
    EXPECT_EQ(x->maximum(), 1000);
    EXPECT_EQ(x->pageStep(), 100);
    // The axes stay clear of the strips.
    EXPECT_LE(chart.XAxes->ClientRect().bottom(), 300 - 18);
    EXPECT_GE(chart.YAxes->ClientRect().left(), 18);
    // Moving the chart carries the sliders along.
    chart.move(40, 10);
    EXPECT_EQ(x->geometry().left(), 40 + p.left());
}

TEST_F(ScaleChart, NarrowChartGetsItsSliderAtTheNextUpdateAfterWidening) {
    chart.resize(70, 300);
    chart.SetXScale(MakeScale(TScaleType::stBiExp));
    // At 70 pixels the chart is too narrow, so no slider is even created.
    EXPECT_EQ(chart.XScaleBar(), nullptr);
    chart.resize(400, 300);
    EXPECT_EQ(chart.XScaleBar(), nullptr);
    // Resizing alone does not reconsider the sliders; this call does.
    chart.ScalesChangedExternally();
    ASSERT_NE(chart.XScaleBar(), nullptr);
    EXPECT_TRUE(chart.XScaleBar()->isVisible());
    // Narrowing hides it again at the next update only.
    chart.resize(70, 300);
    // Asks for isHidden, which tells whether the slider itself was hidden, whatever its parents'
    // state.
    EXPECT_FALSE(chart.XScaleBar()->isHidden());
    chart.ScalesChangedExternally();
    EXPECT_TRUE(chart.XScaleBar()->isHidden());
    EXPECT_EQ(chart.XScaleBarStrip(), 0);
}

TEST_F(ScaleChart, NoSlidersAndNoStripsWithoutShowScaleBars) {
    chart.Draw();
    // The layout without scales serves as the reference for the strips below.
    const QRect plain = chart.PanelRect();
    chart.SetShowScaleBars(false);
    chart.SetXScale(MakeScale(TScaleType::stBiExp));
    chart.SetYScale(MakeScale(TScaleType::stBiExp));
    chart.Draw();
    EXPECT_EQ(chart.XScaleBar(), nullptr);
    EXPECT_EQ(chart.YScaleBar(), nullptr);
    EXPECT_EQ(chart.PanelRect().left(), plain.left());
    EXPECT_EQ(chart.PanelRect().height(), plain.height());
    chart.SetShowScaleBars(true);
    ASSERT_NE(chart.XScaleBar(), nullptr);
    // Switching the sliders on creates them for scales set earlier and lifts the panel's bottom by
    // the 18 pixel strip, with no Draw in between.
    EXPECT_EQ(chart.PanelRect().top() + chart.PanelRect().height(), plain.top() + plain.height() - 18);
    chart.SetShowScaleBars(false);
    EXPECT_TRUE(chart.XScaleBar()->isHidden());
    EXPECT_EQ(chart.PanelRect().height(), plain.height());
}

TEST_F(ScaleChart, LinearScaleAndHiddenChartHaveNoSlider) {
    chart.SetXScale(MakeScale(TScaleType::stLin));
    EXPECT_EQ(chart.XScaleBar(), nullptr);
    chart.SetYScale(MakeScale(TScaleType::stBiExp));
    ASSERT_NE(chart.YScaleBar(), nullptr);
    // Hiding the chart would not hide the sliders by itself, as they belong to the form; the chart
    // has to pass it on.
    chart.hide();
    EXPECT_TRUE(chart.YScaleBar()->isHidden());
    chart.show();
    EXPECT_FALSE(chart.YScaleBar()->isHidden());
}

TEST_F(ScaleChart, SliderRemovedElsewhereIsForgotten) {
    chart.SetXScale(MakeScale(TScaleType::stBiExp));
    // Anything holding the form can destroy its children, so the chart must notice and not keep a
    // dangling pointer.
    delete chart.XScaleBar();
    EXPECT_EQ(chart.XScaleBar(), nullptr);
    EXPECT_EQ(chart.XScaleBarStrip(), 0);
    chart.ScalesChangedExternally();
    EXPECT_NE(chart.XScaleBar(), nullptr);
}

TEST_F(ScaleChart, DragTracksChangingStepsAndReportsTheReleaseOnce) {
    // Index 0 counts as a real parameter, so the release must send a message for it.
    chart.XParIndex = 0;
    PlotThrough(MakeScale(TScaleType::stBiExp));
    TLumoScaleBar& bar = *chart.XScaleBar();
    bar.setSliderDown(true);
    bar.setSliderPosition(300);
    // Taken at position 300, to be compared with the width after the move to 600.
    const float width = chart.XScale().GetLinearRange();
    // A repeated step at the same position changes nothing.
    chart.ScaleBarMoved(saX, false);
    bar.setSliderPosition(600);
    // One for 300 and one for 600; the repeated step in between added none.
    EXPECT_EQ(tracked.size(), 2u);
    EXPECT_TRUE(changed.empty());
    bar.setSliderDown(false);
    EXPECT_EQ(tracked.size(), 2u);
    EXPECT_EQ(changed, std::vector<TLumoScaleAxis>{saX});
    EXPECT_EQ(messages, std::vector<int>{0});
    EXPECT_EQ(chart.ChangedAxis(), saX);
    // The scale handed to listeners matches the one on the axis after the release.
    EXPECT_EQ(chart.ChangedScale().Hash(), chart.XScale().Hash());
    EXPECT_NE(chart.XScale().GetLinearRange(), width);
    EXPECT_FALSE(bar.toolTip().isEmpty());
}

TEST_F(ScaleChart, NoMessageWithoutAParameterIndex) {
    PlotThrough(MakeScale(TScaleType::stBiExp));
    DragThumb(*chart.XScaleBar(), {200, 400});
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ScaleChart, YParameterIndexGoesWithTheYSlider) {
    // The two indices differ, so a mix-up of the axes would show as message 1 instead of 4.
    chart.XParIndex = 1;
    chart.YParIndex = 4;
    chart.SetYScale(MakeScale(TScaleType::stHyperlog));
    DragThumb(*chart.YScaleBar(), {100});
    EXPECT_EQ(changed, std::vector<TLumoScaleAxis>{saY});
    EXPECT_EQ(messages, std::vector<int>{4});
}

TEST_F(ScaleChart, KeyboardStepIsReportedOnceAtTheEndOfTheScroll) {
    chart.XParIndex = 2;
    PlotThrough(MakeScale(TScaleType::stBiExp));
    TLumoScaleBar& bar = *chart.XScaleBar();
    const int before = bar.value();
    QTest::keyClick(&bar, Qt::Key_PageUp);
    // Page Up moves by the page step of 100, so the start value has to be at most 900.
    EXPECT_EQ(bar.value(), before + 100);
    // A key press is no drag: it skips tracking and goes straight to the final report.
    EXPECT_TRUE(tracked.empty());
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(messages, std::vector<int>{2});
    EXPECT_EQ(chart.XScale().ParToBarVCL(), bar.value());
    // A key that moves nothing reports nothing.
    QTest::keyClick(&bar, Qt::Key_A);
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(ScaleChart, AutomaticRangeFollowsTheDataWhileTheSliderIsDragged) {
    const TScale start = MakeScale(TScaleType::stBiExp);
    PlotThrough(start);
    TLumoScaleBar& bar = *chart.XScaleBar();
    bar.setSliderDown(true);
    bar.setSliderPosition(900);
    // The series still hold values of the old transform; the view shows the
    // data's extremes through the new one.
    const TScale& now = chart.XScale();
    // The view's ends are the raw extremes -50 and 80000 put through the new scale, although the
    // stored values came from the old one. The tolerance allows for the round trip in single
    // precision.
    EXPECT_NEAR(chart.MinX, now.Transform(-50.0), 1e-4);
    EXPECT_NEAR(chart.MaxX, now.Transform(80000.0), 1e-4);
    // Makes sure the two scales differ by well over the tolerance above; otherwise a view that
    // never moved would pass too.
    EXPECT_GT(std::abs(chart.MinX - start.Transform(-50.0f)), 1e-3);
    bar.setSliderDown(false);
    // The owner replots through the changed scale.
    PlotThrough(chart.ChangedScale());
    // The replotted series gives the same minimum as during the drag, so the view does not jump.
    EXPECT_NEAR(chart.MinX, now.Transform(-50.0), 1e-4);
}

TEST_F(ScaleChart, ChangeScaleTypeKeepsTheDataRangeInView) {
    PlotThrough(MakeScale(TScaleType::stBiExp));
    // Automatic scaling would overwrite the range set by hand below.
    chart.SetXAutoScale(false);
    // A copy, as the chart's own scale is about to change.
    const TScale before = chart.XScale();
    chart.MinX = before.Transform(5.0f);
    chart.MaxX = before.Transform(5000.0f);
    // The axis already has this type, so nothing is reported.
    chart.ChangeScaleType(saX, TScaleType::stBiExp);
    EXPECT_TRUE(changed.empty());
    chart.XParIndex = 3;
    chart.ChangeScaleType(saX, TScaleType::stHyperlog);
    const TScale& after = chart.XScale();
    EXPECT_EQ(after.scaletype, TScaleType::stHyperlog);
    // The ends are kept as raw values: 5 and 5000 go through the old scale into the view and must
    // come back out of the new one. The tolerance grows with the value because the view is held in
    // singles.
    EXPECT_NEAR(after.InvTransform(double(chart.MinX)), 5.0, 5e-3);
    EXPECT_NEAR(after.InvTransform(double(chart.MaxX)), 5000.0, 1.0);
    EXPECT_EQ(changed, std::vector<TLumoScaleAxis>{saX});
    EXPECT_EQ(messages, std::vector<int>{3});
    EXPECT_EQ(chart.ChangedScale().scaletype, TScaleType::stHyperlog);
    EXPECT_DOUBLE_EQ(chart.XAxes->ValueToLabel(1.0), after.InvTransform(1.0));
    chart.ChangeScaleType(saY, TScaleType::stLog);
    // The Y axis has no scale, so changing its type neither gives it one to report nor adds an
    // event.
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(ScaleChart, ClearScale) {
    chart.SetXScale(MakeScale(TScaleType::stBiExp));
    chart.ClearScale(saY);
    EXPECT_TRUE(chart.HasXScale());
    EXPECT_FALSE(chart.XScaleBar()->isHidden());
    chart.ClearScales();
    EXPECT_FALSE(chart.HasXScale());
    EXPECT_TRUE(chart.XScaleBar()->isHidden());
    // A cleared axis hands out a default scale, and its labels show the axis values unchanged.
    EXPECT_EQ(chart.XScale().Hash(), TScale{}.Hash());
    EXPECT_EQ(chart.XAxes->ValueToLabel(2.5), 2.5);
    // Without a scale the slider does nothing.
    chart.ScaleBarMoved(saX, true);
    EXPECT_TRUE(changed.empty());
}

TEST_F(ScaleChart, HintNamesTheParameterWithOrWithoutUnits) {
    chart.SetXScale(MakeScale(TScaleType::stBiExp));
    chart.SetYScale(MakeScale(TScaleType::stHyperlog));
    const TLinearRangeInfo x = chart.XScale().LinearRangeInfo(), y = chart.YScale().LinearRangeInfo();
    // The expected Y text has no unit, so this must hold for the comparison to mean anything.
    ASSERT_TRUE(y.Units.isEmpty());
    EXPECT_EQ(chart.XScaleBar()->toolTip(),
              QString("X %1 - Linear width: %2 dec   (0 .. %3)")
                  .arg(ScaleTypeName(TScaleType::stBiExp))
                  .arg(double(x.Value), 0, 'g', 6)
                  .arg(double(x.Max), 0, 'g', 6));
    // With no unit the hint prints the scale's real minimum, where the X hint above starts its
    // range at 0.
    EXPECT_EQ(chart.YScaleBar()->toolTip(),
              QString("Y %1 - Linear width: %2   (%3 .. %4)")
                  .arg(ScaleTypeName(TScaleType::stHyperlog))
                  .arg(double(y.Value), 0, 'g', 6)
                  .arg(double(y.Min), 0, 'g', 6)
                  .arg(double(y.Max), 0, 'g', 6));
}

TEST(ScaleAnchors, RestoredRangeMustBeOrderedFiniteAndModest) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double lo, hi;
        bool valid;
    };
    // Each end must stay within half the largest single, about 1.7e38, so that hi - lo still fits
    // in a single. Hence 1.8e38 is refused although it is finite, and 1e30 passes. Equal ends are
    // refused like reversed ones.
    for (const Case& c : {Case{0, 1, true}, Case{-1e30, 1e30, true}, Case{1, 1, false}, Case{2, 1, false},
                          Case{nan, 1, false}, Case{0, nan, false}, Case{-inf, 0, false}, Case{0, inf, false},
                          Case{0, 1.8e38, false}, Case{-1.8e38, 0, false}})
        EXPECT_EQ(TLumoChart::AnchoredRangeValid(c.lo, c.hi), c.valid) << c.lo << " .. " << c.hi;
}

// A view beyond half the single range cannot be restored through the new
// type: it is left as it was.
TEST_F(ScaleChart, EnormousRestoredRangeLeavesTheView) {
    chart.SetXScale(MakeScale(TScaleType::stLog, 1, 1e5));
    chart.SetXAutoScale(false);
    // Both ends fit in a single but lie beyond the limit of about 1.7e38.
    chart.MinX = -3e38f;
    chart.MaxX = 3e38f;
    chart.ChangeScaleType(saX, TScaleType::stLin);
    EXPECT_EQ(chart.MinX, -3e38f);
    EXPECT_EQ(chart.MaxX, 3e38f);
    // The type change itself still goes through and is reported once.
    EXPECT_EQ(changed.size(), 1u);
}

}  // namespace
}  // namespace zentrel
