/*
 * Builds the chart editor dialog, which changes a chart in place and lists its points in a grid.
 * Execute stores the chart, copies its state into the controls and runs the dialog; outside that
 * call Chart is null, so handlers that use it test it first. Setting a control from code can raise
 * the same signal as the user does, so the filling code blocks signals or puts exact values back
 * afterwards. StartChartEditor and StopChartEditor install and remove the function through which
 * the chart opens this dialog.
 */
#include "chart/windows/LumoChartEdit.h"

#include "chart/control/LumoChart.h"
#include "chart/windows/ChartCsv.h"
#include "core/windows/ColorBox.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace zentrel {

namespace {

// These values hold red in the lowest byte and blue in the third, the reverse of the alpha
// colours, hence the swaps in the two conversion functions below.
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRedColor = 0x0000FF;
constexpr TColor clSilverColor = 0xC0C0C0;
// The scale combos list this many types in enum order, so an item's index is its TScaleType value.
constexpr int ScaleTypeCount = 8;

// Paints through a function: the colour bar preview.
class TPaintBox : public QWidget {
public:
    // The function gets a painter already open on the widget and the widget's rectangle. It must
    // not be empty, and what it captures must outlive the box.
    explicit TPaintBox(std::function<void(QPainter&, const QRect&)> paint) : fPaint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        fPaint(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> fPaint;
};

// The platform's system colours (top byte set, palette entry in the low byte).
QColor SystemColor(int index) {
    // The palette is read at each call, so a changed theme takes effect; an index without a case
    // answers the window text colour.
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);
        case 18: return pal.color(QPalette::ButtonText);
        default: return pal.color(QPalette::WindowText);
    }
}

// Trims blanks and control characters at both ends.
QString TrimControls(const QString& s) {
    // The two ends move towards each other and stop when they meet, so a text of nothing but
    // blanks gives an empty one.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] <= QChar(' ')) ++a;
    while (b > a && s[b - 1] <= QChar(' ')) --b;
    return s.mid(a, b - a);
}

// The digits name the power of ten to round to: -3 turns 1.23456 into 1.235, and 2 turns 1234 into
// 1200. Both branches work with a whole power of ten, since 0.001 has no exact binary form. Halves
// go to the even neighbour, so 0.5 at 0 digits becomes 0.
double RoundToPower(double v, int digits) {
    if (digits < 0) {
        const double f = std::pow(10.0, -digits);
        return std::nearbyint(v * f) / f;
    }
    const double f = std::pow(10.0, digits);
    return std::nearbyint(v / f) * f;
}

// The label has no parent yet; the layout it is added to gives it one and with it an owner.
QLabel* Label(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

// Holds the runner that was installed before the editor's, between StartChartEditor and
// StopChartEditor.
TChartEditorRunner gPreviousRunner;

}  // namespace

// A top byte of FF marks a system colour, so 0xFF000005 is looked up in the palette under 5. Other
// values swap red and blue and become opaque: 0x0000FF gives 0xFFFF0000.
TAlphaColor ColorToAlphaColor(TColor color) {
    if ((color & 0xFF000000u) == 0xFF000000u) return SystemColor(int(color & 0xFF)).rgb() | 0xFF000000u;
    return 0xFF000000u | SwapRedBlue(color & 0xFFFFFFu);
}

// Drops the alpha byte. A system colour does not come back as one, but as the plain colour it
// stood for.
TColor AlphaColorToColor(TAlphaColor color) { return SwapRedBlue(color & 0xFFFFFFu); }

// Tries the right side of the chart, then the left, then the right edge of W. With W 1920 wide
// from 0 and a dialog of 400, a chart from 1000 to 1600 puts it at 600; a chart from 300 to 1600
// has no room on either side and puts it at 1520.
QPoint PlaceBeside(QSize dialog, QPoint P0, QPoint P1, const QRect& W) {
    int left = P1.x();
    int top = P0.y();
    // QRect::right() is the last pixel inside, so the edge lies one further; the same holds for
    // bottom().
    if (left + dialog.width() > W.right() + 1) {
        left = P0.x() - dialog.width();
        if (left < W.left()) left = W.right() + 1 - dialog.width();
    }
    // Comes after the other moves, so a dialog larger than W still shows its top left corner.
    left = std::max(left, W.left());
    if (top + dialog.height() > W.bottom() + 1) top = W.bottom() + 1 - dialog.height();
    top = std::max(top, W.top());
    return {left, top};
}

TLumoChartEdit::TLumoChartEdit(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Chart Editor"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    Pages = new QTabWidget(this);
    Pages->addTab(BuildOptionsPage(), tr("Options"));
    Pages->addTab(BuildDataPage(), tr("Data"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    // Connecting last keeps the start values set while building the pages from running the
    // handlers.
    Connect();
}

// The widgets are made without a parent; the grid layout hands them to the page, which then owns
// them.
QWidget* TLumoChartEdit::BuildOptionsPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    DotSize = new QSpinBox;
    DotSize->setRange(1, 99);
    // Starting at 1, the arrows step through the odd sizes; an even size can still be typed.
    DotSize->setSingleStep(2);
    DotSize->setValue(1);
    BackgroundColorBox = new TColorBox;
    PaintBox1 = new TPaintBox([this](QPainter& p, const QRect& r) { PaintPreview(p, r); });
    PaintBox1->setMinimumHeight(20);
    MinColor = new TColorBox;
    MaxColor = new TColorBox;
    MinColor->SetSelected(clBlue);
    MaxColor->SetSelected(clRedColor);
    TrackBar1 = new QSlider(Qt::Horizontal);
    // The position is a hundred times the base-10 logarithm of gamma, so the slider spans about
    // 0.126 to 7.94 with 1 in the middle.
    TrackBar1->setRange(-90, 90);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    Button1 = new QPushButton(tr("Preview"));
    ResetBtn = new QPushButton(tr("Reset"));
    DensityPlotCombo = new QComboBox;
    // The order matters: DensityPlotComboChange and FillFromChart take index 1 as the contour
    // style.
    DensityPlotCombo->addItems({tr("Color Map"), tr("Contour")});
    DensityPlotCombo->setCurrentIndex(0);
    DensityPlotlbl = Label(tr("Density Plot Style"), DensityPlotCombo);
    XScaleCombo = new QComboBox;
    YScaleCombo = new QComboBox;
    XScaleCombo->setToolTip(tr("Rebuilds the X scale for another type over the same data range."));
    YScaleCombo->setToolTip(tr("Rebuilds the Y scale for another type over the same data range."));
    XScalelbl = Label(tr("X Scale"), XScaleCombo);
    YScalelbl = Label(tr("Y Scale"), YScaleCombo);
    AutoscaleBtn = new QPushButton(tr("Autoscale"));
    XSuperMaxBox = new QCheckBox(tr("X SuperMax"));
    YSuperMaxBox = new QCheckBox(tr("Y SuperMax"));
    XSuperMaxBox->setToolTip(tr("Autoscale only widens the X scale to cover new data, never shrinks it. "
                                "Untick and tick again to start over."));
    YSuperMaxBox->setToolTip(tr("Autoscale only widens the Y scale to cover new data, never shrinks it. "
                                "Untick and tick again to start over."));
    SeriesBox = new QComboBox;
    SeriesColorBox = new TColorBox;
    DefautColorBtn = new QPushButton(tr("Default"));
    ShowGrid = new QCheckBox(tr("Show Grid"));
    ShowLegend = new QCheckBox(tr("Show Legend"));
    OkBtn = new QPushButton(tr("Ok"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"));
    Exportascsv = new QPushButton(tr("Export as CSV"));
    CopyToClipboardBtn = new QPushButton(tr("Copy To Clipboard"));
    Resolution = new QLineEdit;
    Stretch = new QCheckBox(tr("Stretch"));
    Resolution->hide();
    Stretch->hide();

    // Holds the next free grid row; the last widget placed in a row advances it, so a new row can
    // be inserted without renumbering the others.
    int row = 0;
    g->addWidget(Label(tr("Dot Size"), DotSize), row, 0);
    g->addWidget(DotSize, row++, 1);
    g->addWidget(Label(tr("Background Color"), BackgroundColorBox), row, 0);
    g->addWidget(BackgroundColorBox, row++, 1);
    g->addWidget(PaintBox1, row++, 0, 1, 2);
    auto* ends = new QHBoxLayout;
    ends->addWidget(MinColor);
    ends->addWidget(MaxColor);
    g->addLayout(ends, row++, 0, 1, 2);
    g->addWidget(TrackBar1, row++, 0, 1, 2);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Button1);
    bar->addWidget(ResetBtn);
    g->addLayout(bar, row++, 0, 1, 2);
    g->addWidget(DensityPlotlbl, row, 0);
    g->addWidget(DensityPlotCombo, row++, 1);
    g->addWidget(XScalelbl, row, 0);
    g->addWidget(XScaleCombo, row++, 1);
    g->addWidget(YScalelbl, row, 0);
    g->addWidget(YScaleCombo, row++, 1);
    g->addWidget(AutoscaleBtn, row, 0);
    auto* super = new QHBoxLayout;
    super->addWidget(XSuperMaxBox);
    super->addWidget(YSuperMaxBox);
    g->addLayout(super, row++, 1);
    g->addWidget(new QLabel(tr("Series Color")), row, 0);
    auto* series = new QHBoxLayout;
    series->addWidget(SeriesBox);
    series->addWidget(SeriesColorBox);
    series->addWidget(DefautColorBtn);
    g->addLayout(series, row++, 1);
    g->addWidget(ShowGrid, row, 0);
    g->addWidget(ShowLegend, row++, 1);
    g->addWidget(Exportascsv, row, 0);
    g->addWidget(CopyToClipboardBtn, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    g->addLayout(buttons, row++, 0, 1, 2);
    g->addWidget(Resolution, row, 0);
    g->addWidget(Stretch, row, 1);
    return page;
}

QWidget* TLumoChartEdit::BuildDataPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    Digits = new QSpinBox;
    // These are powers of ten for RoundToPower, so the start value of -3 rounds to thousandths.
    Digits->setRange(-20, 20);
    Digits->setValue(-3);
    auto* top = new QHBoxLayout;
    top->addWidget(Label(tr("Round To"), Digits));
    top->addWidget(Digits);
    top->addStretch();
    layout->addLayout(top);
    Grid = new QTableWidget;
    // The grid's own headers are hidden because FillDataGrid writes the captions into row 0 and
    // the point index into column 0.
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(Grid);
    return page;
}

// The valueChanged, toggled and currentIndexChanged signals also fire when code changes a control,
// unlike clicked on the buttons. ShowLegend has no handler here, because Execute applies it when
// the dialog is accepted.
void TLumoChartEdit::Connect() {
    connect(DotSize, &QSpinBox::valueChanged, this, [this] { DotSizeChange(); });
    connect(BackgroundColorBox, &TColorBox::ColorChanged, this, [this] { BackgroundColorBoxChange(); });
    connect(MinColor, &TColorBox::ColorChanged, this, [this] { MinColorChange(); });
    connect(MaxColor, &TColorBox::ColorChanged, this, [this] { MaxColorChange(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ResetBtn, &QPushButton::clicked, this, [this] { ResetBtnClick(); });
    connect(AutoscaleBtn, &QPushButton::clicked, this, [this] { AutoscaleBtnClick(); });
    connect(XSuperMaxBox, &QCheckBox::toggled, this, [this] { XSuperMaxBoxClick(); });
    connect(YSuperMaxBox, &QCheckBox::toggled, this, [this] { YSuperMaxBoxClick(); });
    connect(DensityPlotCombo, &QComboBox::currentIndexChanged, this, [this] { DensityPlotComboChange(); });
    connect(XScaleCombo, &QComboBox::currentIndexChanged, this, [this] { ScaleComboChange(true); });
    connect(YScaleCombo, &QComboBox::currentIndexChanged, this, [this] { ScaleComboChange(false); });
    connect(SeriesBox, &QComboBox::currentIndexChanged, this, [this] { SeriesBoxChange(); });
    connect(SeriesColorBox, &TColorBox::ColorChanged, this, [this] { SeriesColorBoxChange(); });
    connect(DefautColorBtn, &QPushButton::clicked, this, [this] { DefautColorBtnClick(); });
    connect(ShowGrid, &QCheckBox::toggled, this, [this] { ShowGridClick(); });
    connect(Digits, &QSpinBox::valueChanged, this, [this] { FillDataGrid(); });
    connect(Exportascsv, &QPushButton::clicked, this, [this] { ExportascsvClick(); });
    connect(CopyToClipboardBtn, &QPushButton::clicked, this, [this] { CopyToClipboardBtnClick(); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Chart must be set before the two calls that read it. The handlers change the chart while the
// dialog is open, whichever button closes it; the legend setting alone waits for Ok. Clearing
// Chart at the end turns later signals into no-ops.
int TLumoChartEdit::Execute(TLumoChart& aChart) {
    Chart = &aChart;
    PlaceBesideChart();
    FillFromChart();
    const int result = exec();
    if (result == QDialog::Accepted) Chart->SetShowLegend(ShowLegend->isChecked());
    Chart = nullptr;
    return result;
}

void TLumoChartEdit::FillFromChart() {
    {
        const QSignalBlocker block(SeriesBox);
        SeriesBox->clear();
        for (int i = 0; i < Chart->Series.Count(); ++i) SeriesBox->addItem(tr("Series %1").arg(i));
        // Adding to an empty combo selects the first item, so the selection is removed again; the
        // user has to pick a series before its colour can change.
        SeriesBox->setCurrentIndex(-1);
    }
    DotSize->setValue(Chart->DotSize());
    BackgroundColorBox->SetSelected(Chart->BackColor());
    // The table's values are read before any control is set, because setting the colour boxes and
    // the slider can run handlers that write to the table.
    const TAlphaColor minColor = Chart->ColorTable->MinColor(), maxColor = Chart->ColorTable->MaxColor();
    const float gamma = Chart->ColorTable->Gamma();
    MinColor->SetSelected(AlphaColorToColor(minColor));
    MaxColor->SetSelected(AlphaColorToColor(maxColor));
    // The logarithm needs a positive gamma; anything else puts the slider in the middle.
    const int position = gamma > 0 ? int(std::lround(std::log10(gamma) * 100)) : 0;
    TrackBar1->setValue(std::clamp(position, TrackBar1->minimum(), TrackBar1->maximum()));
    // Puts the exact values back, since the slider holds whole steps within its range. Gamma 2
    // gives position 30, which its handler turns into about 1.995; gamma 20 would give 130, stops
    // at 90 and becomes about 7.94.
    Chart->ColorTable->SetMinMaxColors(minColor, maxColor);
    Chart->ColorTable->SetGamma(gamma);
    FillDataGrid();
    ShowLegend->setChecked(Chart->ShowLegend());
    // Blocked, because the handlers of these boxes would write the state back to the chart and two
    // of them would redraw it.
    for (auto [box, state] : {std::pair{ShowGrid, Chart->ShowGrid()}, std::pair{XSuperMaxBox, Chart->XSuperMax()},
                              std::pair{YSuperMaxBox, Chart->YSuperMax()}}) {
        const QSignalBlocker block(box);
        box->setChecked(state);
    }
    {
        const QSignalBlocker block(DensityPlotCombo);
        DensityPlotCombo->setCurrentIndex(Chart->DensityPlotStyle == TLumoDensityPlotStyle::dpsContour ? 1 : 0);
    }
    // The style choice is enabled when at least one series is a density plot.
    bool density = false;
    for (int i = 0; i < Chart->Series.Count(); ++i) density = density || Chart->Series[i]->IsDensityPlot();
    DensityPlotCombo->setEnabled(density);
    DensityPlotlbl->setEnabled(density);
    FillScaleCombos();
}

void TLumoChartEdit::PlaceBesideChart() {
    if (!Chart || !Chart->parentWidget()) return;
    // P0 and P1 are the chart's top left and top right corners on the screen, the sides between
    // which PlaceBeside chooses.
    const QPoint P0 = Chart->mapToGlobal(QPoint(0, 0));
    const QPoint P1 = Chart->mapToGlobal(QPoint(Chart->width(), 0));
    QScreen* screen = QGuiApplication::screenAt(P0);
    // There is no screen at P0 when the chart's corner lies outside them all, as with a window
    // dragged partly off the desktop.
    if (!screen) screen = Chart->screen();
    if (!screen) return;
    // Fits the dialog to its contents first, so the placement works with the size it will have.
    adjustSize();
    move(PlaceBeside(frameGeometry().size(), P0, P1, screen->availableGeometry()));
}

void TLumoChartEdit::FillScaleCombos() {
    for (auto [combo, label, axis] : {std::tuple{XScaleCombo, XScalelbl, TLumoScaleAxis::saX},
                                      std::tuple{YScaleCombo, YScalelbl, TLumoScaleAxis::saY}}) {
        // Without the block, clearing and refilling would run ScaleComboChange and rebuild the
        // chart's scale.
        const QSignalBlocker block(combo);
        combo->clear();
        for (int t = 0; t < ScaleTypeCount; ++t) combo->addItem(ScaleTypeName(TScaleType(t)));
        const bool has = Chart && Chart->HasScale(axis);
        combo->setEnabled(has);
        label->setEnabled(has);
        const TScale* scale = has ? (axis == TLumoScaleAxis::saX ? &Chart->XScale() : &Chart->YScale()) : nullptr;
        // An axis without a scale shows no selection, and ScaleComboChange ignores that index.
        combo->setCurrentIndex(scale ? int(scale->scaletype) : -1);
    }
}

QString TLumoChartEdit::CellValue(double value) const {
    return FloatToText(RoundToPower(value, Digits->value()));
}

// Rebuilds the whole grid, both when the dialog opens and when the rounding changes. Cleared cells
// that no series fills again stay empty, which is how a shorter series ends.
void TLumoChartEdit::FillDataGrid() {
    if (!Chart) return;
    const int count = Chart->Series.Count();
    const int n = Chart->Series.MaxCount();
    Grid->clearContents();
    Grid->setRowCount(std::max(n + 1, 2));
    // Two series need 5 columns: the index, then X and Y for each. Without series a small empty
    // grid of 2 by 2 remains.
    Grid->setColumnCount(count > 0 ? 2 * count + 1 : 2);
    // Takes the column first, while setItem wants the row first. The grid owns the items it is
    // given.
    auto set = [this](int col, int row, const QString& text) { Grid->setItem(row, col, new QTableWidgetItem(text)); };
    set(0, 0, QStringLiteral("#"));
    // Axis labels take the place of the X numbers in the first rows of every series; rows beyond
    // the last label show the number.
    const QStringList labels = Chart->XAxes ? Chart->XAxes->XLabels() : QStringList();
    for (int i = 0; i < count; ++i) {
        const TLumoSeries& s = *Chart->Series[i];
        QString name = TrimControls(s.Caption);
        // A series whose caption is empty or blank is named by its index, such as Ser0.
        if (name.isEmpty()) name = QStringLiteral("Ser%1").arg(i);
        set(2 * i + 1, 0, name + QStringLiteral(" X"));
        set(2 * i + 2, 0, name + QStringLiteral(" Y"));
        for (int r = 0; r < s.Count(); ++r) {
            set(2 * i + 1, r + 1, labels.size() > r ? labels[r] : CellValue(s.XValue(r)));
            set(2 * i + 2, r + 1, CellValue(s.YValue(r)));
        }
    }
    for (int r = 0; r < n; ++r) set(0, r + 1, QString::number(r));
}

// Needs Chart set; the handlers test it before calling. The chart is drawn anew first and then
// shown.
void TLumoChartEdit::DrawRepaint() {
    Chart->Draw();
    Chart->DoRepaint();
}

void TLumoChartEdit::DotSizeChange() {
    if (!Chart) return;
    Chart->SetDotSize(DotSize->value());
    DrawRepaint();
}

void TLumoChartEdit::BackgroundColorBoxChange() {
    if (Chart) Chart->SetBackColor(BackgroundColorBox->Selected());
}

void TLumoChartEdit::MinColorChange() {
    if (Chart) Chart->ColorTable->SetMinColor(ColorToAlphaColor(MinColor->Selected()));
    // Repaints the colour bar alone; the chart itself is redrawn when Button1 is pressed.
    PaintBox1->update();
}

void TLumoChartEdit::MaxColorChange() {
    if (Chart) Chart->ColorTable->SetMaxColor(ColorToAlphaColor(MaxColor->Selected()));
    PaintBox1->update();
}

void TLumoChartEdit::TrackBar1Change() {
    if (!Chart) return;
    // Reverses the logarithm in FillFromChart: position 0 gives gamma 1, and -30 gives about 0.5.
    Chart->ColorTable->SetGamma(float(std::pow(10.0, TrackBar1->value() / 100.0)));
    PaintBox1->update();
}

void TLumoChartEdit::PaintPreview(QPainter& Canvas, const QRect& R) {
    if (Chart) Chart->ColorTable->Draw(R, Canvas);
}

void TLumoChartEdit::Button1Click() {
    if (Chart) DrawRepaint();
}

void TLumoChartEdit::ResetBtnClick() {
    // With signals blocked, the handlers do not run while the controls are half reset. They are
    // called directly below instead, which also covers a control that already held its default and
    // would have raised no signal.
    for (QWidget* w : std::initializer_list<QWidget*>{MinColor, MaxColor, TrackBar1}) w->blockSignals(true);
    MinColor->SetSelected(clBlue);
    MaxColor->SetSelected(clRedColor);
    TrackBar1->setValue(0);
    for (QWidget* w : std::initializer_list<QWidget*>{MinColor, MaxColor, TrackBar1}) w->blockSignals(false);
    MinColorChange();
    MaxColorChange();
    TrackBar1Change();
}

void TLumoChartEdit::AutoscaleBtnClick() {
    if (!Chart) return;
    Chart->SetXAutoScale(true);
    Chart->SetYAutoScale(true);
    Chart->DoDrawRepaint();
}

void TLumoChartEdit::XSuperMaxBoxClick() {
    if (!Chart) return;
    Chart->SetXSuperMax(XSuperMaxBox->isChecked());
    Chart->DoDrawRepaint();
}

void TLumoChartEdit::YSuperMaxBoxClick() {
    if (!Chart) return;
    Chart->SetYSuperMax(YSuperMaxBox->isChecked());
    Chart->DoDrawRepaint();
}

void TLumoChartEdit::DensityPlotComboChange() {
    if (!Chart) return;
    // Any index but 1, including -1 for no selection, means the colour map.
    Chart->DensityPlotStyle = DensityPlotCombo->currentIndex() == 1 ? TLumoDensityPlotStyle::dpsContour
                                                                    : TLumoDensityPlotStyle::dpsColorMap;
    DrawRepaint();
}

void TLumoChartEdit::ScaleComboChange(bool xAxis) {
    const TLumoScaleAxis axis = xAxis ? TLumoScaleAxis::saX : TLumoScaleAxis::saY;
    const int index = (xAxis ? XScaleCombo : YScaleCombo)->currentIndex();
    // The range test keeps -1, the index of an empty selection, from being cast to a scale type.
    if (Chart && Chart->HasScale(axis) && index >= 0 && index < ScaleTypeCount)
        Chart->ChangeScaleType(axis, TScaleType(index));
}

void TLumoChartEdit::SeriesBoxChange() {
    const int i = SeriesBox->currentIndex();
    if (!Chart || i < 0 || i >= Chart->Series.Count()) return;
    // Showing a series' colour must not count as choosing it: SeriesColorBoxChange calls SetColor,
    // which would overwrite the colours of the single points.
    const QSignalBlocker block(SeriesColorBox);
    SeriesColorBox->SetSelected(Chart->Series[i]->Color());
}

void TLumoChartEdit::SeriesColorBoxChange() {
    const int i = SeriesBox->currentIndex();
    if (!Chart || i < 0 || i >= Chart->Series.Count()) return;
    // Recolours every point of the series, not just points added later.
    Chart->Series[i]->SetColor(SeriesColorBox->Selected());
    DrawRepaint();
}

void TLumoChartEdit::DefautColorBtnClick() {
    // Changes only the box; the series follows through the box's ColorChanged signal and
    // SeriesColorBoxChange, which does nothing while no series is selected.
    SeriesColorBox->SetSelected(clSilverColor);
}

void TLumoChartEdit::ShowGridClick() {
    if (Chart) Chart->SetShowGrid(ShowGrid->isChecked());
}

void TLumoChartEdit::ExportascsvClick() {
    if (!Chart) return;
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdSave;
    request.Caption = tr("Export as CSV");
    request.FileName = Chart->Caption + QStringLiteral(".csv");
    request.Filter = tr("CSV files (*.csv)");
    request.DefaultSuffix = QStringLiteral("csv");
    const QString name = FileDialog(request);
    // An empty name ends the export without a message.
    if (name.isEmpty()) return;
    // An empty answer means success; otherwise it is the cause, shown together with the file name.
    const QString failure = WriteChartCsv(*Chart, name);
    if (!failure.isEmpty())
        MessageDlg(tr("The chart could not be exported to %1: %2").arg(name, failure), TMsgDlgType::mtError, mbOK);
}

void TLumoChartEdit::CopyToClipboardBtnClick() {
    if (Chart) Chart->CopyToClipboard(1.0f, false);
}

// Call once before StopChartEditor, because a second call would store the editor's own runner as
// the previous one. The dialog lives for one run, with the chart's window as its parent.
void StartChartEditor() {
    gPreviousRunner = SetChartEditorRunner([](TLumoChart& chart) {
        TLumoChartEdit editor(chart.window());
        editor.Execute(chart);
    });
}

// Hands the earlier runner back by moving it, so gPreviousRunner holds nothing to rely on until
// the next start.
void StopChartEditor() { SetChartEditorRunner(std::move(gPreviousRunner)); }

}  // namespace zentrel
