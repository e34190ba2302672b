#pragma once
// The chart editor ("Chart Editor"): a stay-on-top dialog of two pages that
// shows a chart's look and data and changes the chart at once while it is
// open (dot size, background, colour bar, density-plot style, scale types,
// automatic ranges, series colours, grid). Only the legend switch waits for
// "Ok". It also writes the points as CSV, copies the picture to the clipboard
// and lists the points rounded to a power of ten. Main thread only.

#include "core/graphics/ColorTypes.h"

#include <QDialog>

class QCheckBox;
class QPainter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTabWidget;

namespace zentrel {

class TColorBox;
class TLumoChart;

// A TColor (system colours resolved through the palette) as an opaque
// 0xFFRRGGBB, and back with the alpha dropped.
TAlphaColor ColorToAlphaColor(TColor color);
TColor AlphaColorToColor(TAlphaColor color);

class TLumoChartEdit : public QDialog {
public:
    explicit TLumoChartEdit(QWidget* parent = nullptr);

    // Fills the dialog from the chart, places it beside the chart and shows
    // it modally; "Ok" applies the legend switch. The chart is forgotten
    // afterwards.
    int Execute(TLumoChart& Chart);
    // Beside the chart's top right (or top left) corner, inside the work area
    // of the screen holding the chart.
    void PlaceBesideChart();
    void FillScaleCombos();
    void FillDataGrid();

    TLumoChart* Chart = nullptr;

    QTabWidget* Pages;
    QSpinBox* DotSize;
    TColorBox* BackgroundColorBox;
    QWidget* PaintBox1;
    TColorBox* MinColor;
    TColorBox* MaxColor;
    QSlider* TrackBar1;
    QPushButton* Button1;
    QPushButton* ResetBtn;
    QLabel* DensityPlotlbl;
    QComboBox* DensityPlotCombo;
    QLabel* XScalelbl;
    QComboBox* XScaleCombo;
    QLabel* YScalelbl;
    QComboBox* YScaleCombo;
    QPushButton* AutoscaleBtn;
    QCheckBox* XSuperMaxBox;
    QCheckBox* YSuperMaxBox;
    QComboBox* SeriesBox;
    TColorBox* SeriesColorBox;
    QPushButton* DefautColorBtn;
    QCheckBox* ShowGrid;
    QCheckBox* ShowLegend;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QPushButton* Exportascsv;
    QPushButton* CopyToClipboardBtn;
    QLineEdit* Resolution;
    QCheckBox* Stretch;
    QSpinBox* Digits;
    QTableWidget* Grid;

    // The handlers (public so that the owner and tests can raise them).
    void DotSizeChange();
    void BackgroundColorBoxChange();
    void MinColorChange();
    void MaxColorChange();
    void TrackBar1Change();
    void PaintPreview(QPainter& Canvas, const QRect& R);
    void Button1Click();
    void ResetBtnClick();
    void AutoscaleBtnClick();
    void XSuperMaxBoxClick();
    void YSuperMaxBoxClick();
    void DensityPlotComboChange();
    void ScaleComboChange(bool xAxis);
    void SeriesBoxChange();
    void SeriesColorBoxChange();
    void DefautColorBtnClick();
    void ShowGridClick();
    void ExportascsvClick();
    void CopyToClipboardBtnClick();

private:
    QWidget* BuildOptionsPage();
    QWidget* BuildDataPage();
    void Connect();
    void FillFromChart();
    void DrawRepaint();
    QString CellValue(double value) const;
};

// The program's chart editor behind the charts' double click: from
// StartChartEditor to StopChartEditor a double click opens TLumoChartEdit.
// Where a dialog of the given size goes beside a chart whose top corners are
// at P0 and P1 on a screen whose work area is W (see PlaceBesideChart).
QPoint PlaceBeside(QSize dialog, QPoint P0, QPoint P1, const QRect& W);

void StartChartEditor();
void StopChartEditor();

}  // namespace zentrel
