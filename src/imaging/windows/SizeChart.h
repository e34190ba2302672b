#pragma once
// The size chart ("SizeChart"): a small tool window on top holding one line
// chart, such as colony sizes over incubation time. A double click on the
// chart opens the editor of its series. Main thread only.

#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace zentrel {

class TSeriesLookEditor;

class TSizeChart : public QWidget {
public:
    explicit TSizeChart(QWidget* parent = nullptr);

    // A new line series with visible points on the chart, for the caller to
    // fill; the axes follow the points added to it.
    QLineSeries* AddLine();
    // Writes Text at the chart point (X, Y), as the label of an invisible
    // point that the series editor does not list.
    void AddLabel(double X, double Y, const QString& Text);
    // Replaces every series by one line of the values at 0, 1, ... and shows
    // the window.
    void ShowLine(const std::vector<double>& Vector);
    // The series editor the chart's double click opens.
    TSeriesLookEditor* OpenEditor();

    QChart* Chart;
    QChartView* View;

private:
    void FitAxes();
    QValueAxis* fX;
    QValueAxis* fY;
};

// The program-wide window, made after the hidden main window and freed after
// the message loop; SizeChart() raises EAssertionFailed outside that time.
void CreateSizeChart();
void FreeSizeChart();
TSizeChart& SizeChart();

}  // namespace zentrel
