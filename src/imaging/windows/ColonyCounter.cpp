/*
 * Runs an interactive colony count: the window's controls are copied into Counting, which filters
 * the image and counts on the filtered matrix, and the results come back as texts, histograms and
 * a marked picture. Filtering must come before counting and drawing, which do nothing while
 * Counting.dst is empty. DrawCounter rebuilds the picture from Counting's state through the
 * scaler, so marks drawn straight onto it last only until the next redraw. Mouse events on the
 * image label are caught by an event filter, turned back into image pixels and used for the lens,
 * the value display and the selection polygons.
 */
#include "imaging/windows/ColonyCounter.h"

#include "analysis/plates/Plate.h"
#include "chart/colours/ColorScale.h"
#include "chart/control/LumoChart.h"
#include "core/graphics/mycommon.h"
#include "core/numerics/NumericTools.h"
#include "imaging/images/imagenation.h"
#include "imaging/windows/CountReport.h"
#include "platform/FormClass.h"
#include "platform/Rounding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

// The lens shows a square of 2 * LensReach = 20 image pixels on 120 screen pixels, a sixfold
// enlargement.
constexpr int LensSide = 120;
constexpr int LensReach = 10;
// TColor keeps red in the lowest byte, the reverse of Qt's pixel layout; DrawCounter therefore
// swaps red and blue.
constexpr TColor White = 0xFFFFFF;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;

// Rounded to two decimals, in the shortest general form.
QString TwoDecimals(double v) {
    // In the default rounding mode nearbyint takes halves to the even neighbour, so 0.125 gives
    // 12.5, then 12, and shows as 0.12.
    return QString::number(std::nearbyint(v * 100.0) / 100.0, 'g', QLocale::FloatingPointShortest);
}

QLineEdit* ReadOnlyEdit() {
    auto* edit = new QLineEdit;
    edit->setEnabled(false);
    return edit;
}

TLumoChart* MakeHistogramChart(const QString& title) {
    auto* chart = new TLumoChart;
    chart->SetTitle(title);
    chart->SetShowLegend(false);
    chart->SetShowGrid(true);
    chart->SetBackColor(White);
    chart->setMinimumHeight(150);
    return chart;
}

void PlotHistogram(TLumoChart& chart, const std::optional<Thistogram>& histogram, TColor color) {
    // Clearing first means that a missing histogram leaves an empty chart instead of the curve of
    // an earlier count.
    chart.SeriesClear();
    if (histogram) chart.Plot(histogram->Xvalue, histogram->Yvalue, color);
    chart.update();
}

}  // namespace

QString ThresholdText(int p, double sigma, double CutOff) {
    // Gives the cut-off as a multiple of sigma: p 20, sigma 2.5 and CutOff 10 read "20% (2.5*4)".
    // The test keeps a sigma near zero out of the division.
    const double sigmas = std::abs(sigma) <= 1e-12 ? 0.0 : CutOff / sigma;
    return QString::number(p) + "% (" + TwoDecimals(sigma) + "*" + TwoDecimals(sigmas) + ")";
}

TColonyCounter::TColonyCounter(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TColonyCounter");
    setWindowTitle("Colony Count");
    setModal(false);
    ScrollBox1 = new QScrollArea;
    srcImage = new QLabel;
    // Without tracking, Qt reports moves only while a button is held, and the lens and value
    // display would not follow a free pointer.
    srcImage->setMouseTracking(true);
    srcImage->installEventFilter(this);
    ScrollBox1->setWidget(srcImage);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setMinimumSize(400, 400);
    SizeHisto = MakeHistogramChart("Diameter(mm)");
    HeightHisto = MakeHistogramChart("Peak Intensity");

    auto* charts = new QHBoxLayout;
    charts->addWidget(SizeHisto);
    charts->addWidget(HeightHisto);
    auto* left = new QVBoxLayout;
    left->addWidget(ScrollBox1, 3);
    left->addLayout(charts, 1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(MakeControls());

    ColorScale = std::make_unique<TColorScale>();
    // Matches the byte values that DrawCounter looks up.
    ColorScale->SetMinMax(0, 255);
    // The scaler is bound to srcImage, so the label must exist by now. It is made before Connect,
    // as the zoom handler uses it.
    scaler = std::make_unique<colonycount::TScaler>(*srcImage);
    Connect();
    resize(1100, 800);
}

// Defined here, where TColorScale is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TColonyCounter::~TColonyCounter() = default;

// Builds the right-hand column and fills the control pointers that Connect and ReadSettings use.
// Start values are set before Connect runs, so they set off no count. The widgets get their parent
// when the layouts are attached to the panel.
QWidget* TColonyCounter::MakeControls() {
    auto* panel = new QWidget;
    panel->setFixedWidth(260);
    Lens = new QLabel;
    Lens->setFixedSize(LensSide, LensSide);
    Lens->setFrameShape(QFrame::Box);
    Scatter = new QLabel;
    Scatter->setFixedSize(LensSide, LensSide);
    Scatter->setFrameShape(QFrame::Box);
    Scatter->setScaledContents(true);
    HighPass = new QSpinBox;
    LowPass = new QSpinBox;
    for (QSpinBox* box : {HighPass, LowPass}) box->setRange(0, 1000);
    ScrollBar1 = new QScrollBar(Qt::Horizontal);
    ScrollBar1->setRange(0, 100);
    ScrollBar1->setValue(20);
    SigmaEdit = new QLineEdit;
    MinValue = ReadOnlyEdit();
    MaxValue = ReadOnlyEdit();
    CountValue = ReadOnlyEdit();
    CurrentValue = new QLabel;
    CurrentValue->setWordWrap(true);
    CurrentValue->setMinimumHeight(2 * CurrentValue->fontMetrics().height());
    zoom = new QSlider(Qt::Horizontal);
    // Percent of the image's own size; FitZoom widens this range when the fitted scale lies
    // outside it.
    zoom->setRange(10, 100);
    zoom->setValue(100);
    zoom->setPageStep(5);
    CountBtn = new QPushButton("Count");
    StepBtn = new QPushButton("Step");
    ApplyBtn = new QPushButton("Apply");
    ShowBGBtn = new QPushButton("Show BG");
    ResetSelectionBtn = new QPushButton("Reset Selection");
    RoundPlate = new QCheckBox("Round Plate");
    ShowPits = new QCheckBox("Show Pits");
    LogScale = new QCheckBox("LogScale");
    InvertSelection = new QCheckBox("Invert Selection");
    SnapShotBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Snapshot");

    auto* views = new QHBoxLayout;
    views->addWidget(Lens);
    views->addWidget(Scatter);
    auto* form = new QFormLayout;
    form->addRow("High Pass", HighPass);
    form->addRow("Low Pass", LowPass);
    form->addRow("Threshold", ScrollBar1);
    form->addRow("", SigmaEdit);
    form->addRow("Min", MinValue);
    form->addRow("Max", MaxValue);
    form->addRow("Count", CountValue);
    form->addRow("Zoom", zoom);
    auto* buttons = new QGridLayout;
    buttons->addWidget(ApplyBtn, 0, 0);
    buttons->addWidget(CountBtn, 0, 1);
    buttons->addWidget(StepBtn, 1, 0);
    buttons->addWidget(ShowBGBtn, 1, 1);
    buttons->addWidget(ResetSelectionBtn, 2, 0, 1, 2);
    buttons->addWidget(RoundPlate, 3, 0);
    buttons->addWidget(ShowPits, 3, 1);
    buttons->addWidget(LogScale, 4, 0);
    buttons->addWidget(InvertSelection, 4, 1);
    buttons->addWidget(SnapShotBtn, 5, 0, 1, 2);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(views);
    column->addWidget(CurrentValue);
    column->addLayout(form);
    column->addLayout(buttons);
    column->addStretch(1);
    return panel;
}

void TColonyCounter::Connect() {
    connect(ApplyBtn, &QPushButton::clicked, this, [this] {
        FilterImage();
        CountColonies();
        DrawCounter();
    });
    connect(CountBtn, &QPushButton::clicked, this, [this] { CountColonies(); });
    connect(StepBtn, &QPushButton::clicked, this, [this] { Counting.GrowStep(); });
    connect(InvertSelection, &QCheckBox::clicked, this, [this] { CountColonies(); });
    connect(ResetSelectionBtn, &QPushButton::clicked, this, [this] { ResetSelection(); });
    connect(LogScale, &QCheckBox::clicked, this, [this] { DrawCounter(); });
    connect(ShowPits, &QCheckBox::clicked, this, [this] { DrawCounter(); });
    // While the slider is dragged only the cut-off and its text follow; the full count waits for
    // sliderReleased.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int p) {
        ThresholdMoved(p);
        // A step of the arrows, the page or the keys ends its scroll at once.
        if (!ScrollBar1->isSliderDown()) CountColonies();
    });
    connect(ScrollBar1, &QScrollBar::sliderReleased, this, [this] { CountColonies(); });
    connect(zoom, &QSlider::valueChanged, this, [this](int position) { ZoomChanged(position); });
    connect(SnapShotBtn, &QPushButton::clicked, this, [this] { SnapShot(); });
}

// Makes the controls the source of the settings: whatever Counting held in these fields is
// overwritten before each filter run or count. A value set in Counting alone must therefore be
// written to its control too, as Execute does.
void TColonyCounter::ReadSettings() {
    Counting.HighPass = HighPass->value();
    Counting.LowPass = LowPass->value();
    Counting.Threshold = ScrollBar1->value();
    Counting.RoundPlate = RoundPlate->isChecked();
    Counting.InvertSelection = InvertSelection->isChecked();
}

void TColonyCounter::Execute(TPlate* aPlate) {
    if (!aPlate) {
        hide();
        return;
    }
    if (aPlate->Image.isNull()) return;
    Plate = aPlate;
    Counting.Open(Plate->Image, Plate->DPM);
    // RoundPlate and LowPass are taken over from Counting after Open and before FilterImage, whose
    // ReadSettings would otherwise put the old control values back.
    RoundPlate->setChecked(Counting.RoundPlate);
    // Shown before FitZoom, which needs the scroll area's laid-out size.
    show();
    LowPass->setValue(Counting.LowPass);
    FilterImage();
    FitZoom();
    CountColonies();
    DrawCounter();
}

void TColonyCounter::FilterImage() {
    if (Counting.src.empty()) return;
    ReadSettings();
    Counting.FilterImage();
    MinValue->setText(TwoDecimals(Counting.dstmin));
    MaxValue->setText(TwoDecimals(Counting.dstmax));
    DrawCounter();
}

// Works on the matrix left by the last FilterImage, so changed band-pass widths reach the count
// only after Apply has filtered again.
void TColonyCounter::CountColonies() {
    if (Counting.dst.empty()) return;
    ReadSettings();
    Counting.CountColonies();
    // Built after the count, since the text takes sigma and CutOff from Counting.
    SigmaEdit->setText(ThresholdText(ScrollBar1->value()));
    CountValue->setText(QString::number(Counting.Count()));
    PlotHistograms();
    DrawCounter();
}

void TColonyCounter::PlotHistograms() {
    PlotHistogram(*SizeHisto, Counting.SizeHistogram, Red);
    PlotHistogram(*HeightHisto, Counting.HeightHistogram, Green);
}

QString TColonyCounter::ThresholdText(int p) const {
    return zentrel::ThresholdText(p, Counting.sigma, Counting.CutOff);
}

void TColonyCounter::ThresholdMoved(int p) {
    Counting.Threshold = p;
    // Places the cut-off linearly between the filtered extremes: with dstmin 10, dstmax 210 and p
    // 20 it is 10 + 200 * 20 / 100 = 50.
    Counting.CutOff = Counting.dstmin + (Counting.dstmax - Counting.dstmin) * p / 100.0;
    SigmaEdit->setText(ThresholdText(p));
}

void TColonyCounter::ZoomChanged(int position) {
    if (FZoomMuted) return;
    scaler->SetScale(position / 100.0);
    DrawCounter();
}

void TColonyCounter::ResetSelection() {
    // Dropping the polygons alone changes nothing on screen; the recount also redraws the picture
    // without them.
    Counting.Selections.reset();
    CountColonies();
}

// The order matters: scaler->Draw replaces the whole picture, so circles and polygons come after
// it, and it shows the picture before they are drawn, so Repaint has to end the method.
void TColonyCounter::DrawCounter() {
    if (Counting.dst.empty()) return;
    // These bytes serve the display only; LogScale leaves the count alone, and ShowCurrentValue
    // still reads Counting.dst.
    const TByteMatrix bytes =
        ScaleToByteMatrix(LogScale->isChecked() ? ArcSinhMatrix(Counting.dst) : Counting.dst);
    TIntMatrix colours(bytes.size(), TIntVector(bytes.empty() ? 0 : bytes[0].size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        for (size_t j = 0; j < bytes[i].size(); ++j) {
            const uint8_t b = bytes[i][j];
            // Pixels with a negative Avail entry stay grey; the others take a colour from the
            // reversed scale, so byte 200 is looked up at 55.
            const bool free = Counting.Avail[i][j] < 0;
            const TColor c = free ? MakeColor(b, b, b) : ColorScale->GetColor(int(255 - b));
            colours[i][j] = static_cast<int32_t>(SwapRedBlue(c));
        }
    scaler->Draw(IntMatrixAsBitmap(colours));
    if (Counting.PeakList)
        for (const TPeak& peak : *Counting.PeakList)
            scaler->Circle(peak.Center(), RoundToInt32(peak.PseudoRadius()), Qt::white);
    if (ShowPits->isChecked() && Counting.PitList)
        for (int i = 0; i < Counting.PitList->Count(); ++i) scaler->Circle((*Counting.PitList)[i], 2, Qt::red);
    if (Plate)
        for (int i = 0; i < Plate->Count(); ++i) {
            const TSampleCoords& c = Plate->GetSample(i)->xydr;
            const TPoint at{RoundToInt32(Plate->XPlatetoImage(c.X)), RoundToInt32(Plate->YPlatetoImage(c.Y))};
            scaler->Circle(at, RoundToInt32(c.D * Plate->DPM), Qt::red);
        }
    if (RoundPlate->isChecked()) {
        // The circle spans the image's width: 1000 by 800 pixels give centre (500, 400) and radius
        // 500.
        const int half = Counting.srcwidth / 2;
        scaler->Circle(TPoint{half, Counting.srcheight / 2}, half, Qt::white);
    }
    DrawSelections();
    scaler->Repaint();
}

void TColonyCounter::DrawSelections() {
    if (!Counting.Selections) return;
    // Circle leaves its own colour in the scaler's pen, so white must be set again before the
    // outlines.
    scaler->SetPen(Qt::white);
    for (int i = 0; i < Counting.Selections->Count(); ++i) {
        const TSelection& polygon = (*Counting.Selections)[i];
        // Fewer than three points enclose no area; a polygon still being drawn can be that short.
        if (polygon.Count() < 3) continue;
        scaler->MoveTo(polygon[0]);
        for (int k = 1; k < polygon.Count(); ++k) scaler->LineTo(polygon[k]);
        scaler->LineTo(polygon[0]);
    }
}

// Picks the scale at which the whole image fits the scroll area, with 3 pixels to spare each way.
// It does not draw, so a DrawCounter has to follow. A box of 703 by 603 and an image of 1600 by
// 1200 give min(0.4375, 0.5) = 0.4375.
void TColonyCounter::FitZoom() {
    if (Counting.srcwidth <= 0 || Counting.srcheight <= 0) return;
    const double scale = std::min(double(ScrollBox1->width() - 3) / Counting.srcwidth,
                                  double(ScrollBox1->height() - 3) / Counting.srcheight);
    scaler->SetScale(scale);
    // The slider holds whole percents. Unmuted, setValue(44) would come back through ZoomChanged
    // and replace the exact 0.4375 by 0.44.
    FZoomMuted = true;
    const int e = RoundToInt32(scale * 100);
    if (e < zoom->minimum()) zoom->setMinimum(e);
    if (e > zoom->maximum()) zoom->setMaximum(e);
    zoom->setValue(e);
    FZoomMuted = false;
}

void TColonyCounter::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize fits the image anew, so a zoom chosen with the slider does not outlast it.
    FitZoom();
    DrawCounter();
}

// Returning true keeps the handled mouse events from the label itself; the rest take the dialog's
// normal path.
bool TColonyCounter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != srcImage) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            ImageMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            ImageMouseMove(mouse->position().toPoint(), mouse->buttons() & Qt::LeftButton);
            return true;
        }
        case QEvent::MouseButtonRelease:
            ImageMouseUp();
            return true;
        default:
            return QDialog::eventFilter(watched, event);
    }
}

void TColonyCounter::ImageMouseDown(const QPoint& at) {
    const TPoint p = scaler->Unscale(at.x(), at.y());
    // The list is created on the first press, and a null pointer means no selection. Each press
    // opens a new polygon, which the moves then extend as the last one.
    if (!Counting.Selections) Counting.Selections = std::make_unique<TSelections>();
    Counting.Selections->Add().Add(p);
    // The pen may still have the colour of the last circle.
    scaler->SetPen(Qt::white);
    scaler->MoveTo(p);
}

void TColonyCounter::ImageMouseMove(const QPoint& at, bool leftHeld) {
    if (Counting.dst.empty()) return;
    const TPoint p = scaler->Unscale(at.x(), at.y());
    ShowLens(p);
    ShowCurrentValue(p);
    if (leftHeld && Counting.Selections && Counting.Selections->Count() > 0) {
        (*Counting.Selections)[Counting.Selections->Count() - 1].Add(p);
        // Draws just the new segment; a full DrawCounter for each mouse move would convert the
        // whole matrix again.
        scaler->LineTo(p);
        scaler->Repaint();
    }
}

void TColonyCounter::ImageMouseUp() {
    if (!Counting.Selections || Counting.Selections->Count() == 0) return;
    const int last = Counting.Selections->Count() - 1;
    const TSelection& polygon = (*Counting.Selections)[last];
    // The press gives one point and each move one more, so a click or a drag of fewer than three
    // moves is dropped and starts no recount.
    if (polygon.Count() < 4) {
        Counting.Selections->Delete(last);
        return;
    }
    scaler->LineTo(polygon[0]);
    CountColonies();
}

void TColonyCounter::ShowLens(const TPoint& p) {
    QImage picture(LensSide, LensSide, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // The black fill stays visible where the square reaches beyond the image's edge.
    painter.drawImage(QRect(0, 0, LensSide, LensSide), scaler->Bitmap(),
                      QRect(p.X - LensReach, p.Y - LensReach, 2 * LensReach, 2 * LensReach));
    painter.end();
    Lens->setPixmap(QPixmap::fromImage(picture));
}

void TColonyCounter::ShowCurrentValue(const TPoint& p) {
    // A drag can leave the label and give coordinates outside the matrix: in an image 1000 wide,
    // column 1004 reads 999 and -3 reads 0. The plate position below uses the unclamped point.
    const int column = std::clamp(p.X, 0, Counting.srcwidth - 1);
    const int row = std::clamp(p.Y, 0, Counting.srcheight - 1);
    const double value = Counting.dst[row][column];
    if (!Plate) return;
    const double x = Plate->XImagetoPlate(p.X), y = Plate->YImagetoPlate(p.Y);
    CurrentValue->setText("X= " + TwoDecimals(x) + " Y= " + TwoDecimals(y) + " Value= " + TwoDecimals(value));
    TSample* sample = Plate->FindSample(x, y);
    // Away from a sample the thumbnail is cleared, so it does not keep showing the last one.
    if (sample)
        Scatter->setPixmap(QPixmap::fromImage(sample->GetThumb().Bitmap()));
    else
        Scatter->clear();
}

void TColonyCounter::SnapShot() {
    // Made once and used again for later snapshots. The report takes the count as displayed and
    // starts no new one; without a plate, name and date stay empty.
    if (!CountForm) CountForm = new TCountForm(this);
    CountForm->Execute(scaler->Picture(), Plate ? Plate->PlateName : QString(),
                       Plate ? DateTimeToStr(Plate->DateTime) : QString(), CountValue->text());
}

}  // namespace zentrel
