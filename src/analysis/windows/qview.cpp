/*
 * Draws vectors as line or dot charts in small tool windows and manages who owns those windows.
 * The Showme overloads and ShowScatter build a series and pass it to AddSeries, which binds it to
 * the shared axes and refits them. One Module record holds the owner widget, the window of
 * ShowVector and the curve display registered with the clustering. StartQuickview creates the
 * record, some functions do so on demand, and StopQuickview takes it down.
 */
#include "analysis/windows/qview.h"

#include "analysis/clustering/CurveDisplay.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace zentrel {

namespace {

const TColor Black = MakeColor(0, 0, 0);
const TColor Red = MakeColor(255, 0, 0);
const TColor Blue = MakeColor(0, 0, 255);

QString EventCaption(int32_t eventnum) { return QStringLiteral("Event #  %1").arg(eventnum); }

TDoubleVector Indices(size_t n) {
    TDoubleVector x(n);
    for (size_t i = 0; i < n; ++i) x[i] = double(i);
    return x;
}

TDoubleVector ToDouble(const TIntVector& v) { return TDoubleVector(v.begin(), v.end()); }

void StyleAxis(QValueAxis* axis) {
    axis->setLinePenColor(Qt::black);
    axis->setLabelsColor(Qt::black);
    axis->setGridLineVisible(false);
    axis->setTitleVisible(false);
    axis->setLabelFormat(QStringLiteral("%g"));
}

// The windows' owner and the module's own window; the display that shows
// the clustering's curves in new windows.
class TQuickviewCurves : public TCurveDisplay {
public:
    // No view is passed on, so each curve opens in a window of its own.
    void ShowCurve(const TDoubleVector& data, const QString& caption) override {
        ShowQuickview(data, caption);
    }
    void ShowCurve(const TIntVector& data, const QString& caption) override {
        ShowQuickviewInt(data, caption);
    }
};

// StartupOwner stays apart from Owner so that StopQuickview deletes the hidden widget made here
// and not a main window that took over the role. The QPointers turn null when a widget is deleted
// elsewhere.
struct TQuickviewModule {
    QPointer<QWidget> StartupOwner;
    QPointer<QWidget> Owner;
    QPointer<TQuickview> Own;
    TQuickviewCurves Curves;
};
TQuickviewModule* Module = nullptr;

}  // namespace

TQuickview::TQuickview(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Quick View"));
    setSizeGripEnabled(true);
    FormCreate();
}

void TQuickview::FormCreate() {
    FChart = new QChart;
    FChart->legend()->hide();
    FChart->setBackgroundRoundness(0);
    FChart->setMargins(QMargins(4, 10, 14, 4));
    FChart->setBackgroundBrush(Qt::white);
    FChart->setTitleBrush(Qt::black);
    AxisX = new QValueAxis;
    AxisY = new QValueAxis;
    StyleAxis(AxisX);
    StyleAxis(AxisY);
    // The axes must belong to the chart before a series can be attached to them in AddSeries.
    FChart->addAxis(AxisX, Qt::AlignBottom);
    FChart->addAxis(AxisY, Qt::AlignLeft);
    ChartView = new QChartView(FChart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setBackgroundBrush(Qt::white);
    // Dragging a rectangle zooms by changing the axis ranges; the next FitAxes sets them back to
    // the full data.
    ChartView->setRubberBand(QChartView::RectangleRubberBand);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChartView);
    resize(420, 300);
}

// Hiding empties the chart, so a window that is shown again starts without its old curves.
void TQuickview::hideEvent(QHideEvent* event) {
    FormHide();
    QDialog::hideEvent(event);
}

void TQuickview::FormHide() { Clear(); }

void TQuickview::Clear() {
    // Works on a copy of the list, since removeSeries changes the chart's own. Removal also hands
    // the series back to the caller, hence the delete.
    const QList<QAbstractSeries*> series = FChart->series();
    for (auto it = series.rbegin(); it != series.rend(); ++it) {
        FChart->removeSeries(*it);
        delete *it;
    }
    FitAxes();
}

void TQuickview::Showme(const TDoubleVector& data, TColor acolor, int32_t eventnum) {
    setWindowTitle(EventCaption(eventnum));
    AddLine(Indices(data.size()), data, acolor);
}

void TQuickview::Showme(const TDoubleVector& X, const TDoubleVector& Y, TColor acolor,
                        int32_t eventnum) {
    setWindowTitle(EventCaption(eventnum));
    AddLine(X, Y, acolor);
}

void TQuickview::Showme(const TDoubleVector& X, const TDoubleVector& Y, const QString& aCaption,
                        TColor acolor) {
    setWindowTitle(aCaption);
    AddLine(X, Y, acolor);
}

void TQuickview::Showme(const TIntVector& data) { AddLine(Indices(data.size()), ToDouble(data), Red); }

void TQuickview::ShowScatter(const TDoubleVector& X, const TDoubleVector& Y, int32_t) {
    auto* dots = new QScatterSeries;
    dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    dots->setMarkerSize(3.0);
    // Surplus values of the longer vector are dropped.
    const size_t n = std::min(X.size(), Y.size());
    for (size_t i = 0; i < n; ++i) dots->append(X[i], Y[i]);
    AddSeries(dots);
    dots->setColor(Qt::black);
    dots->setBorderColor(Qt::black);
}

void TQuickview::AddLine(const TDoubleVector& X, const TDoubleVector& Y, TColor acolor) {
    auto* line = new QLineSeries;
    const size_t n = std::min(X.size(), Y.size());
    for (size_t i = 0; i < n; ++i) line->append(X[i], Y[i]);
    AddSeries(line);
    // After adding: the chart's theme recolours a series whose pen is the
    // default black one.
    line->setColor(ToQColor(acolor));
}

void TQuickview::AddSeries(QXYSeries* series) {
    // The series has to be in the chart first, because Qt attaches an axis only to a series of the
    // same chart.
    FChart->addSeries(series);
    series->attachAxis(AxisX);
    series->attachAxis(AxisY);
    FitAxes();
}

// Both axes span the points of every series, with round tick values.
void TQuickview::FitAxes() {
    // The limits start inverted, so any ordinary point replaces them, and x0 > x1 afterwards means
    // that there were no points.
    double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
    for (QAbstractSeries* s : FChart->series())
        for (const QPointF& p : static_cast<QXYSeries*>(s)->points()) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    if (x0 > x1) x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    // Widens a range of zero width: a single point at x = 5 gives 4 to 6 before the rounding to
    // nice numbers.
    if (x0 == x1) x0 -= 1, x1 += 1;
    if (y0 == y1) y0 -= 1, y1 += 1;
    AxisX->setRange(x0, x1);
    AxisY->setRange(y0, y1);
    AxisX->applyNiceNumbers();
    AxisY->applyNiceNumbers();
}

TQuickview* TQuickview::OwnWindow() { return Module ? Module->Own.data() : nullptr; }

// The module's own window, made on first use, cleared.
static TQuickview* ClearedOwnWindow() {
    if (!Module) StartQuickview();
    // Made without a parent, so no owner frees it; StopQuickview does so explicitly.
    if (!Module->Own) Module->Own = new TQuickview(nullptr);
    Module->Own->Clear();
    return Module->Own;
}

void TQuickview::ShowVector(const TDoubleVector& a, const TDoubleVector& b, bool Modal) {
    TQuickview* view = ClearedOwnWindow();
    view->Showme(a, Red, 0);
    // Adds to the chart without clearing it, so both lines share one pair of axes fitted to all
    // their points.
    view->Showme(b, Blue, 0);
    view->update();
    if (Modal)
        view->exec();
    else
        view->show();
}

void TQuickview::ShowVector(const TDoubleVector& a) {
    TQuickview* view = ClearedOwnWindow();
    view->Showme(a, Black, 0);
    view->show();
    view->update();
}

void StartQuickview() {
    // A repeated call keeps the existing owner and windows.
    if (Module) return;
    Module = new TQuickviewModule;
    Module->StartupOwner = new QWidget;
    Module->Owner = Module->StartupOwner;
    SetCurveDisplay(&Module->Curves);
}

void StopQuickview() {
    if (!Module) return;
    // The display lives inside Module and must be unregistered before Module is deleted. A display
    // that someone else has registered since is left in place.
    if (CurveDisplay() == &Module->Curves) SetCurveDisplay(nullptr);
    delete Module->Own.data();
    // Deleting the hidden widget also deletes the windows parented to it; windows of a later owner
    // go with that owner.
    delete Module->StartupOwner.data();
    delete Module;
    Module = nullptr;
}

QWidget* QuickviewOwner() { return Module ? Module->Owner.data() : nullptr; }

void SetQuickviewOwner(QWidget* owner) {
    if (!Module) StartQuickview();
    // Windows made earlier keep their old parent. QuickviewFor notices the difference and makes a
    // new window instead of reusing them.
    Module->Owner = owner;
}

TQuickview* QuickviewFor(const QPointer<TQuickview>& view) {
    QWidget* owner = QuickviewOwner();
    if (view && owner && view->parentWidget() == owner) {
        view->Clear();
        return view;
    }
    auto* made = new TQuickview(owner);
    // Without an owner nothing else would free the window, so it deletes itself on closing. An
    // owned one is only hidden and can be reused through view.
    if (!owner) made->setAttribute(Qt::WA_DeleteOnClose);
    return made;
}

TQuickview* ShowQuickview(const TDoubleVector& data, const QString& caption,
                          const QPointer<TQuickview>& view) {
    TQuickview* shown = QuickviewFor(view);
    shown->Showme(data, Black, 0);
    // Has to follow Showme, which sets the title to "Event #  0".
    shown->setWindowTitle(caption);
    shown->show();
    return shown;
}

TQuickview* ShowQuickviewInt(const TIntVector& data, const QString& caption,
                             const QPointer<TQuickview>& view) {
    return ShowQuickview(ToDouble(data), caption, view);
}

}  // namespace zentrel
