/*
 * Tests the 3-D plot and the size chart, together with the editor that both open on a double
 * click. In the plot, AddVar supplies named columns, three lists pick the columns for X, Y and Z,
 * and the plot and add buttons build a surface from them, the first replacing the surfaces shown
 * and the second adding one. The size chart draws a vector as a line over its indexes. The editor
 * changes the displayed series directly, without a step to confirm.
 */
#include "imaging/windows/Plot3D.h"

#include "imaging/windows/SeriesLookEditor.h"
#include "imaging/windows/SizeChart.h"
#include "imaging/windows/SurfaceView.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineSeries>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace zentrel {
namespace {

// Sent straight to the widget, which for the chart view has to be its viewport, as a Qt scroll
// area receives its mouse events there.
void DoubleClick(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Maps 0, 1 and 2 to the X, Y and Z lists, so tests can loop over them.
int Selected(const TPlot3D& plot, int list) {
    return (list == 0 ? plot.XVar : list == 1 ? plot.YVar : plot.ZVar)->currentIndex();
}

TEST(Plot3D, FirstVariableIsSelectedInAllThreeLists) {
    TPlot3D plot;
    EXPECT_EQ(plot.windowTitle(), "3D");
    plot.AddVar("X", {1, 2, 3});
    for (int list = 0; list < 3; ++list) EXPECT_EQ(Selected(plot, list), 0);
    EXPECT_EQ(plot.Count(), 1);
}

// The choice survives Clear although the lists are emptied, and comes back once the same names
// have been added in the same order. The indexes 1, 3 and 2 differ from each other and from the
// default 0, so a mix-up of lists would show.
TEST(Plot3D, SameVariablesAfterClearBringTheLastChoiceBack) {
    TPlot3D plot;
    const QStringList names{"Centering Radius", "X", "Y", "R"};
    for (const QString& n : names) plot.AddVar(n, {1, 2, 3});
    plot.XVar->setCurrentIndex(1);
    plot.YVar->setCurrentIndex(3);
    plot.ZVar->setCurrentIndex(2);
    plot.AddBtnClick();
    plot.Clear();
    EXPECT_EQ(plot.Count(), 0);
    EXPECT_EQ(plot.XVar->count(), 0);
    for (const QString& n : names) plot.AddVar(n, {1, 2, 3});
    EXPECT_EQ(Selected(plot, 0), 1);
    EXPECT_EQ(Selected(plot, 1), 3);
    EXPECT_EQ(Selected(plot, 2), 2);
}

// The columns hold 5, 7 and 6 values, so only the first 5 rows are complete. The last point takes
// index 4 of each: 5 from a, 5 from b and 2 from c.
TEST(Plot3D, SurfaceHoldsAsManyPointsAsTheShortestVariable) {
    TPlot3D plot;
    plot.AddVar("a", {1, 2, 3, 4, 5});
    plot.AddVar("b", {1, 2, 3, 4, 5, 6, 7});
    plot.AddVar("c", {6, 5, 4, 3, 2, 1});
    plot.YVar->setCurrentIndex(1);
    plot.ZVar->setCurrentIndex(2);
    plot.PlotBtnClick();
    ASSERT_NE(plot.Ser, nullptr);
    EXPECT_EQ(plot.Ser->Count(), 5);
    EXPECT_EQ(plot.Ser->Points[4], QVector3D(5, 5, 2));
    // Adding keeps the surface already there and makes two; plotting again starts afresh with one.
    plot.AddBtnClick();
    EXPECT_EQ(plot.Chart->Surfaces().size(), 2u);
    plot.PlotBtnClick();
    EXPECT_EQ(plot.Chart->Surfaces().size(), 1u);
}

TEST(Plot3D, SurfacePaintsInItsColourAndHidesWhenInvisible) {
    TPlot3D plot;
    // Four corners of a square and its centre, with the height taken from c. Joining the centre to
    // the corners gives the 4 triangles expected below.
    plot.AddVar("a", {0, 1, 0, 1, 0.5});
    plot.AddVar("b", {0, 0, 1, 1, 0.5});
    plot.AddVar("c", {0, 1, 1, 0, 2});
    plot.YVar->setCurrentIndex(2);
    plot.ZVar->setCurrentIndex(1);
    plot.PlotBtnClick();
    plot.Chart->resize(400, 300);
    EXPECT_EQ(plot.Ser->Triangles().size(), 4u);
    auto tinted = [&] {
        const QImage shot = plot.Chart->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Counts a pixel when it is clearly coloured and its hue lies within 10 degrees of
                // the surface's, so shading is tolerated while grey axes and background drop out.
                n += c.saturation() > 60 && std::abs(c.hue() - plot.Ser->Color.hue()) < 10;
            }
        return n;
    };
    EXPECT_GT(tinted(), 2000);
    plot.Ser->Visible = false;
    // The lambda grabs the widget anew, which paints it again, so the changed flag takes effect
    // without an explicit update.
    EXPECT_EQ(tinted(), 0);
}

// The axis names and values stand outside the box that holds the surface,
// in the window's first view and turned about.
TEST(Plot3D, AxisLabelsStayOffTheSurface) {
    TPlot3D plot;
    plot.resize(1126, 685);
    std::vector<double> x, y, z;
    for (int i = 0; i < 40; ++i) {
        // The points form a grid of 7 columns over 6 rows, the last one partly filled, with a
        // height swinging between about -100 and 100.
        x.push_back(i % 7);
        z.push_back(i / 7);
        y.push_back(std::sin(i * 0.3) * 100);
    }
    plot.AddVar("Centering Radius", x);
    plot.AddVar("Intensity", y);
    plot.AddVar("Entropy", z);
    plot.YVar->setCurrentIndex(1);
    plot.ZVar->setCurrentIndex(2);
    plot.PlotBtnClick();
    plot.show();
    TSurfaceView& view = *plot.Chart;
    for (double rotation : {317.0, 0.0, 45.0, 135.0, 250.0})
        for (double elevation : {348.0, 20.0}) {
            view.Rotation = rotation;
            view.Elevation = elevation;
            const QRectF surface = view.SurfaceRect();
            // A lower bound on the size, so that the labels cannot be kept clear just by shrinking
            // the surface.
            EXPECT_GT(surface.width(), 300);
            EXPECT_GT(surface.height(), 200);
            EXPECT_TRUE(surface.contains(view.Project(QVector3D(0, 0, 0))));
            const auto labels = view.AxisLabels();
            // Fixes the number of labels before they are indexed; entry 6, checked at the end,
            // carries the name of the Z variable.
            ASSERT_EQ(labels.size(), 9u);
            for (size_t i = 0; i < labels.size(); ++i) {
                EXPECT_FALSE(labels[i].Rect.intersects(surface))
                    << labels[i].Text.toStdString() << " at rotation " << rotation << ", elevation " << elevation;
                // Comparing only with earlier labels tests each pair once and never a label with
                // itself.
                for (size_t j = 0; j < i; ++j) EXPECT_FALSE(labels[i].Rect.intersects(labels[j].Rect));
            }
        }
    EXPECT_EQ(view.AxisLabels()[6].Text, "Entropy");
}

// Without variables the lists have no selection, so the button must return without creating a
// surface.
TEST(Plot3D, AddWithoutSelectionAddsNothing) {
    TPlot3D plot;
    plot.AddBtnClick();
    EXPECT_EQ(plot.Ser, nullptr);
    EXPECT_TRUE(plot.Chart->Surfaces().empty());
}

TEST(Plot3D, DoubleClickOpensTheSurfaceEditor) {
    TPlot3D plot;
    plot.AddVar("a", {0, 1, 0, 1});
    plot.AddVar("b", {0, 0, 1, 1});
    plot.ZVar->setCurrentIndex(1);
    plot.PlotBtnClick();
    plot.show();
    DoubleClick(plot.Chart);
    // The editor is found as a child of the plot window. It lists one entry for the one surface.
    auto* editor = plot.findChild<TSeriesLookEditor*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->VisibleBoxes.size(), 1u);
    // Unticking the box reaches the surface at once, before the editor is closed.
    editor->VisibleBoxes[0]->setChecked(false);
    EXPECT_FALSE(plot.Ser->Visible);
    editor->SetColor(0, Qt::magenta);
    EXPECT_EQ(plot.Ser->Color, QColor(Qt::magenta));
    editor->close();
}

TEST(SizeChart, ShowLineOfEmptyAndFilledVectors) {
    TSizeChart chart;
    EXPECT_EQ(chart.windowTitle(), "SizeChart");
    EXPECT_EQ(chart.size(), QSize(303, 240));
    // Puts a point in beforehand, so the empty vector has something to clear; one series without
    // points must remain.
    chart.AddLine()->append(0, 1);
    chart.ShowLine({});
    EXPECT_TRUE(chart.isVisible());
    ASSERT_EQ(chart.Chart->series().size(), 1);
    EXPECT_EQ(static_cast<QLineSeries*>(chart.Chart->series()[0])->count(), 0);
    chart.ShowLine({3, 1, 4, 1, 5});
    ASSERT_EQ(chart.Chart->series().size(), 1);
    auto* line = static_cast<QLineSeries*>(chart.Chart->series()[0]);
    EXPECT_EQ(line->count(), 5);
    // The index is X and the value Y: the third value, 4, becomes (2, 4).
    EXPECT_EQ(line->at(2), QPointF(2, 4));
    EXPECT_TRUE(line->pointsVisible());
    EXPECT_FALSE(chart.Chart->legend()->isVisible());
}

TEST(SizeChart, DoubleClickOpensTheLineEditor) {
    TSizeChart chart;
    chart.ShowLine({1, 2});
    DoubleClick(chart.View->viewport());
    auto* editor = chart.findChild<TSeriesLookEditor*>();
    ASSERT_NE(editor, nullptr);
    editor->SetColor(0, Qt::darkGreen);
    EXPECT_EQ(static_cast<QLineSeries*>(chart.Chart->series()[0])->color(), QColor(Qt::darkGreen));
    // The chart gets new data while the editor is still open. The editor call that follows must
    // cope with the line it was opened on being gone or emptied.
    chart.ShowLine({});
    editor->SetVisible(0, false);
    editor->close();
}

// A label is a series of its own with a single point, whose label format is the literal text. The
// chart therefore holds two series, but the editor offers a box only for the line.
TEST(SizeChart, LabelsStandAtTheirPointsAndStayOutOfTheEditor) {
    TSizeChart chart;
    chart.AddLine()->append(60, 2);
    chart.AddLabel(60, 2, QStringLiteral("1 h"));
    ASSERT_EQ(chart.Chart->series().size(), 2);
    auto* label = static_cast<QXYSeries*>(chart.Chart->series()[1]);
    EXPECT_EQ(label->pointLabelsFormat(), "1 h");
    EXPECT_TRUE(label->pointLabelsVisible());
    EXPECT_EQ(label->at(0), QPointF(60, 2));
    TSeriesLookEditor* editor = chart.OpenEditor();
    EXPECT_EQ(editor->VisibleBoxes.size(), 1u);
    editor->close();
}

}  // namespace
}  // namespace zentrel
