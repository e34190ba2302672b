/*
 * Keeps one chart in a floating tool window and refits both axes whenever the data of its lines
 * changes. Lines and labels are both series of the same chart; a label is a scatter series of one
 * transparent point. Signals of each line lead to FitAxes, while labels call it themselves. A
 * double click gathers the lines into a list of looks for the series editor, whose changes come
 * back through one callback per line.
 */
#include "imaging/windows/SizeChart.h"
#include "platform/LongLivedWindow.h"

#include "imaging/windows/SeriesLookEditor.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPointer>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace zentrel {

namespace {

// A chart view that reports double clicks.
class TDoubleClickView : public QChartView {
public:
    TDoubleClickView(QChart* chart, std::function<void()> onDoubleClick)
        : QChartView(chart), fOnDoubleClick(std::move(onDoubleClick)) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Called without a test, so the view must be built with a non-empty function. Accepting
        // the event keeps it from going on to the parent widget.
        fOnDoubleClick();
        event->accept();
    }

private:
    std::function<void()> fOnDoubleClick;
};

QLinearGradient VerticalGradient(const QColor& top, const QColor& bottom) {
    // The coordinates are fractions of the painted area, 0 at the top and 1 at the bottom, so the
    // gradient stretches with the chart on a resize.
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

}  // namespace

TSizeChart::TSizeChart(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("SizeChart"));
    resize(303, 240);
    Chart = new QChart;
    Chart->legend()->hide();
    Chart->setBackgroundBrush(VerticalGradient(QColor(0xF0, 0xF0, 0xF0), Qt::white));
    Chart->setPlotAreaBackgroundBrush(VerticalGradient(Qt::white, QColor(0xE8, 0xE8, 0xF0)));
    Chart->setPlotAreaBackgroundVisible(true);
    Chart->setMargins(QMargins(2, 2, 2, 2));
    fX = new QValueAxis;
    fY = new QValueAxis;
    Chart->addAxis(fX, Qt::AlignBottom);
    Chart->addAxis(fY, Qt::AlignLeft);
    View = new TDoubleClickView(Chart, [this] { OpenEditor(); });
    View->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(View);
}

QLineSeries* TSizeChart::AddLine() {
    auto* series = new QLineSeries(this);
    series->setPointsVisible(true);
    // The chart takes ownership here. The axes can be attached only once the series belongs to the
    // chart.
    Chart->addSeries(series);
    series->attachAxis(fX);
    series->attachAxis(fY);
    connect(series, &QXYSeries::pointAdded, this, [this] { FitAxes(); });
    connect(series, &QXYSeries::pointsReplaced, this, [this] { FitAxes(); });
    connect(series, &QXYSeries::pointsRemoved, this, [this] { FitAxes(); });
    return series;
}

void TSizeChart::AddLabel(double X, double Y, const QString& Text) {
    auto* mark = new QScatterSeries(this);
    mark->setColor(Qt::transparent);
    mark->setBorderColor(Qt::transparent);
    mark->setPointLabelsFormat(Text);
    // Lets a label near the edge of the plot area run past it instead of being cut off.
    mark->setPointLabelsClipping(false);
    mark->setPointLabelsVisible(true);
    mark->append(X, Y);
    Chart->addSeries(mark);
    mark->attachAxis(fX);
    mark->attachAxis(fY);
    // No signal of a label is connected to FitAxes, so its point has to be brought into range
    // here.
    FitAxes();
}

// Takes the extremes over the points of every series, hidden ones included. The cast relies on the
// chart holding only line and scatter series, both of which are QXYSeries.
void TSizeChart::FitAxes() {
    bool any = false;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    for (QAbstractSeries* s : Chart->series())
        for (const QPointF& p : static_cast<QXYSeries*>(s)->points()) {
            x0 = any ? std::min(x0, p.x()) : p.x();
            x1 = any ? std::max(x1, p.x()) : p.x();
            y0 = any ? std::min(y0, p.y()) : p.y();
            y1 = any ? std::max(y1, p.y()) : p.y();
            any = true;
        }
    // An axis needs some width: a single point at (3, 5) gives 3 .. 4 and 5 .. 6 before the Y
    // range is widened to round numbers. Without points both start as 0 .. 1.
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    fX->setRange(x0, x1);
    fY->setRange(y0, y1);
    fY->applyNiceNumbers();
}

void TSizeChart::ShowLine(const std::vector<double>& Vector) {
    // This deletes the series, labels included, so pointers from earlier AddLine calls are no
    // longer valid afterwards.
    Chart->removeAllSeries();
    QLineSeries* line = AddLine();
    QList<QPointF> points;
    for (size_t i = 0; i < Vector.size(); ++i) points.append(QPointF(double(i), Vector[i]));
    line->replace(points);
    FitAxes();
    show();
}

TSeriesLookEditor* TSizeChart::OpenEditor() {
    std::vector<TSeriesLook> looks;
    int i = 0;
    for (QAbstractSeries* s : Chart->series()) {
        // Labels are skipped before i advances, so the lines are numbered from 0 without gaps.
        if (s->type() == QAbstractSeries::SeriesTypeScatter) continue;
        auto* line = static_cast<QXYSeries*>(s);
        looks.push_back({tr("Line %1").arg(i++), line->color(), line->isVisible(),
                         [line = QPointer<QXYSeries>(line)](const QColor& color, bool visible) {
                             // The editor is modeless and may outlive the line, for example when
                             // ShowLine replaces the series. The QPointer is then null and the
                             // change is dropped.
                             if (!line) return;
                             line->setColor(color);
                             line->setVisible(visible);
                         }});
    }
    return OpenSeriesLookEditor(this, std::move(looks));
}

namespace {
TLongLivedWindow<TSizeChart> TheSizeChart("size chart");
}  // namespace

void CreateSizeChart() { TheSizeChart.Create(); }

void FreeSizeChart() { TheSizeChart.Free(); }

TSizeChart& SizeChart() { return TheSizeChart.Get(); }

}  // namespace zentrel
