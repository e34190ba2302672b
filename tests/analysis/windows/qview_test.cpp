/*
 * Checks the quick view chart window: its look, the series and captions its show functions
 * produce, and who owns it. The fixture starts the module before each test and stops it
 * afterwards, since the owner widget and the curve display exist only in between. Windows are
 * either built directly on that owner, obtained through ShowQuickview and QuickviewFor, or reached
 * as the module's own parentless window through ShowVector. The clustering test goes the whole
 * way, from HGCluster through the curve display to a new window.
 */
#include "analysis/windows/qview.h"

#include "analysis/clustering/Cluster.h"
#include "analysis/clustering/CurveDisplay.h"

#include <QChart>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <gtest/gtest.h>

using namespace zentrel;

namespace {

class QuickviewTest : public ::testing::Test {
protected:
    void SetUp() override { StartQuickview(); }
    void TearDown() override { StopQuickview(); }

    // Gives null when series i is not a line series; i must be below the number of series.
    static QLineSeries* Line(TQuickview* view, int i) {
        return qobject_cast<QLineSeries*>(view->Chart()->series().at(i));
    }
};

}  // namespace

TEST_F(QuickviewTest, IsAToolWindowOnTopWithAnAxisChartAndNoLegend) {
    // A local window is destroyed at the end of the test body, before TearDown stops the module
    // that holds its parent.
    TQuickview view(QuickviewOwner());
    EXPECT_EQ(view.windowTitle(), "Quick View");
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(view.Chart()->legend()->isVisible());
    EXPECT_EQ(view.Chart()->axes(Qt::Horizontal).size(), 1);
    EXPECT_EQ(view.Chart()->axes(Qt::Vertical).size(), 1);
}

TEST_F(QuickviewTest, ShowmeFormsSetTheCaptionAndAddLines) {
    TQuickview view(QuickviewOwner());
    view.Showme(TDoubleVector{1, 4, 2}, MakeColor(0, 128, 0), 3);
    EXPECT_EQ(view.windowTitle(), "Event #  3");
    ASSERT_EQ(view.Chart()->series().size(), 1);
    // Without x values the index serves as x, so the values 1, 4, 2 become (0,1), (1,4), (2,2).
    EXPECT_EQ(Line(&view, 0)->points(), (QList<QPointF>{{0, 1}, {1, 4}, {2, 2}}));
    EXPECT_EQ(Line(&view, 0)->color(), QColor(0, 128, 0));

    view.Showme(TDoubleVector{5, 6, 7}, TDoubleVector{1, 2}, QStringLiteral("Pairs"), MakeColor(0, 0, 255));
    EXPECT_EQ(view.windowTitle(), "Pairs");
    // Three x values meet two y values: the shorter list decides, and x = 7 gets no point.
    EXPECT_EQ(Line(&view, 1)->points(), (QList<QPointF>{{5, 1}, {6, 2}}));

    view.Showme(TIntVector{3, 1});
    EXPECT_EQ(view.windowTitle(), "Pairs") << "the integer form keeps the caption";
    EXPECT_EQ(Line(&view, 2)->color(), QColor(Qt::red));

    view.ShowScatter({1, 2}, {3, 4}, 9);
    ASSERT_EQ(view.Chart()->series().size(), 4);
    EXPECT_NE(qobject_cast<QScatterSeries*>(view.Chart()->series().at(3)), nullptr);

    // The first line starts at x = 0 and the second reaches x = 6. The bounds are inequalities, so
    // the axis may leave a margin.
    const auto* x = static_cast<QValueAxis*>(view.Chart()->axes(Qt::Horizontal).at(0));
    EXPECT_LE(x->min(), 0.0);
    EXPECT_GE(x->max(), 6.0) << "axes span every series";
    view.Clear();
    EXPECT_TRUE(view.Chart()->series().isEmpty());
}

TEST_F(QuickviewTest, HidingFreesTheSeries) {
    TQuickview* view = ShowQuickview({1, 2, 3}, QStringLiteral("Curve"));
    EXPECT_TRUE(view->isVisible());
    view->hide();
    EXPECT_TRUE(view->Chart()->series().isEmpty());
}

TEST_F(QuickviewTest, AnEmptyCaptionStaysEmpty) {
    TQuickview* view = ShowQuickview({1, 2, 3}, QString());
    EXPECT_EQ(view->windowTitle(), QString());
    EXPECT_EQ(view->parentWidget(), QuickviewOwner());
}

TEST_F(QuickviewTest, QuickviewForReusesAnOwnedWindowAndReplacesAFreedOrForeignOne) {
    // A QPointer turns null when its window is deleted, which is how QuickviewFor can tell a freed
    // window from a live one.
    QPointer<TQuickview> view = ShowQuickviewInt({4, 5}, QStringLiteral("Counts"));
    EXPECT_EQ(Line(view, 0)->points(), (QList<QPointF>{{0, 4}, {1, 5}}));
    // An owned window comes back as the same object but emptied, so a caller must add its curves
    // after this call.
    EXPECT_EQ(QuickviewFor(view), view.data());
    EXPECT_TRUE(view->Chart()->series().isEmpty()) << "reused windows are cleared";

    delete view.data();
    EXPECT_TRUE(view.isNull());
    TQuickview* fresh = QuickviewFor(view);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parentWidget(), QuickviewOwner());

    QWidget mainWindow;
    SetQuickviewOwner(&mainWindow);
    // The window fresh still has the earlier owner as parent, so it counts as foreign now and a
    // new one is made.
    TQuickview* owned = QuickviewFor(fresh);
    EXPECT_NE(owned, fresh) << "not owned by the main window";
    EXPECT_EQ(owned->parentWidget(), &mainWindow);
    delete owned;
}

TEST_F(QuickviewTest, ShowVectorUsesTheModulesOwnWindow) {
    TQuickview::ShowVector({1, 2}, {3, 4}, false);
    TQuickview* own = TQuickview::OwnWindow();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->parentWidget(), nullptr);
    ASSERT_EQ(own->Chart()->series().size(), 2);
    EXPECT_EQ(Line(own, 0)->color(), QColor(Qt::red));
    EXPECT_EQ(Line(own, 1)->color(), QColor(Qt::blue));
    // The second call works on the same window and replaces both earlier series by one; a lone
    // vector is drawn black, a pair red and blue.
    TQuickview::ShowVector({5});
    EXPECT_EQ(TQuickview::OwnWindow(), own);
    ASSERT_EQ(own->Chart()->series().size(), 1);
    EXPECT_EQ(Line(own, 0)->color(), QColor(Qt::black));
}

TEST_F(QuickviewTest, ClusteringShowsItsElbowCurveInANewWindow) {
    // Counted beforehand, so the test depends on the one window added and not on what the owner
    // already holds.
    const int before = QuickviewOwner()->findChildren<TQuickview*>().size();
    THgCluster hg;
    hg.ClusterMetric = cdMin;
    hg.HGCluster({{0}, {1}, {10}});
    const auto windows = QuickviewOwner()->findChildren<TQuickview*>();
    ASSERT_EQ(windows.size(), before + 1);
    EXPECT_EQ(windows.last()->windowTitle(), QString());
    // 0 and 1 merge at distance 1; 10 then joins that cluster at its nearest member, 10 - 1 = 9.
    // The curve plots each merge's distance over its step.
    EXPECT_EQ(Line(windows.last(), 0)->points(), (QList<QPointF>{{0, 1}, {1, 9}}));
}

// Does without the fixture, because it must look at the state after StopQuickview itself.
TEST(Quickview, StoppingRemovesTheCurveDisplay) {
    StartQuickview();
    EXPECT_NE(CurveDisplay(), nullptr);
    StopQuickview();
    EXPECT_EQ(CurveDisplay(), nullptr);
    EXPECT_EQ(QuickviewOwner(), nullptr);
}
