/*
 * Runs one of five filters on a grey matrix and shows the source beside the results. A new picture
 * or a changed filter or parameter leads to filterwidthChange, which reads the controls, computes
 * from src and paints the labels. Four filters finish inside that call, while the polynomial fit
 * goes to StartFit, whose thread posts back to FitDone on the main thread. The thread works on
 * captured copies, so the fit fields stay with the main thread and need no lock.
 */
#include "imaging/windows/FilterTestForm.h"
#include "platform/LongLivedWindow.h"

#include "core/graphics/mycommon.h"
#include "core/windows/ControlHelpers.h"
#include "imaging/filters/Filters.h"
#include "imaging/filters/ImageHelpers.h"
#include "imaging/fourier/imagenationFourier.h"
#include "imaging/geometry/U2DFit.h"
#include "imaging/images/imagenation.h"
#include "platform/Dialogs.h"
#include "platform/FormClass.h"
#include "platform/Rounding.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>
#include <thread>

namespace zentrel {

namespace {

// The values are positions in FilterSelector, whose current index is compared with them directly,
// so this order and the addItems order in the constructor must change together.
enum TFilterKind { fkGaussConvolution, fkGaussFFT, fkGaussHighPass, fkPolynom, fkRank };

constexpr int ImageSide = 512;
const char* const PictureFilter = "Pictures (*.png *.bmp *.jpg *.jpeg *.tif *.tiff);;All files (*)";

TDoubleMatrix ByteMatrixToDoubleMatrix(const TByteMatrix& bytes) {
    TDoubleMatrix m(bytes.size());
    for (size_t r = 0; r < bytes.size(); ++r) m[r].assign(bytes[r].begin(), bytes[r].end());
    return m;
}

// An empty matrix leaves the label's present picture in place, which is what happens for outputs a
// filter does not fill and while a fit is still running.
void ShowMatrix(QLabel& image, const TDoubleMatrix& m) {
    if (!m.empty()) SetImageBitmap(image, DoubleMatrixAsBitmap(m));
}

// A spin box starts with the range 0 to 99, so the full int range is set here; zero and negative
// numbers therefore reach filterwidthChange too.
QSpinBox* Unlimited() {
    auto* s = new QSpinBox;
    s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    s->setValue(0);
    return s;
}

}  // namespace

TDoubleMatrix PictureGreyValues(const QImage& picture) {
    return BitmapToDoubleMatrix(PixelBits(picture) ? picture : picture.convertToFormat(QImage::Format_RGB32));
}

TFilterTestForm::TFilterTestForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    SetFormClass(*this, "TFilterTestForm");
    setWindowTitle(QStringLiteral("FilterTestForm"));
    auto* images = new QGridLayout;
    images->addWidget(ImagePane(srcimage, srcLabel, tr("Source image")), 0, 0);
    images->addWidget(ImagePane(dstimage, dstLabel, QString()), 0, 1);
    images->addWidget(ImagePane(reimage, reLabel, QString()), 1, 0);
    images->addWidget(ImagePane(imimage, imLabel, tr("Imaginary part (no current filter fills it)")), 1, 1);

    filterwidth = Unlimited();
    filterheight = Unlimited();
    filterwidthLabel = new QLabel;
    filterheightLabel = new QLabel;
    FilterSelector = new QComboBox;
    FilterSelector->addItems({tr("Gauss Convolution"), tr("Gauss FFT"), tr("Gauss Fourier High Pass"), tr("Polynom"),
                              tr("Rank")});
    FilterSelector->setCurrentIndex(0);
    Savebtn = new QPushButton(tr("Save"));
    Openbtn = new QPushButton(tr("Open"));
    InvertBtn = new QPushButton(tr("Invert"));
    auto* controls = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{filterwidthLabel, filterwidth, filterheightLabel, filterheight,
                                                      FilterSelector, Savebtn, Openbtn, InvertBtn})
        controls->addWidget(w);
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(images, 1);
    layout->addLayout(controls);

    // Connected after the selector and spin boxes have their starting values, so building the
    // window does not run a filter.
    connect(filterwidth, &QSpinBox::valueChanged, this, [this] { filterwidthChange(); });
    connect(filterheight, &QSpinBox::valueChanged, this, [this] { filterwidthChange(); });
    connect(FilterSelector, &QComboBox::currentIndexChanged, this, [this] { filterwidthChange(); });
    connect(Savebtn, &QPushButton::clicked, this, [this] { SavebtnClick(); });
    connect(Openbtn, &QPushButton::clicked, this, [this] { OpenbtnClick(); });
    connect(InvertBtn, &QPushButton::clicked, this, [this] { InvertBtnClick(); });
    imagetosave = srcimage;
    SetCaptions();
}

// Builds one pane and hands the new labels back through the reference parameters, which are the
// form's own members. A QLabel has no click signal, so the form installs itself as event filter
// and picks up mouse releases there.
QWidget* TFilterTestForm::ImagePane(QLabel*& image, QLabel*& label, const QString& caption) {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(caption);
    image = new QLabel;
    image->resize(ImageSide, ImageSide);
    image->installEventFilter(this);
    auto* scroll = new QScrollArea;
    scroll->setWidget(image);
    scroll->setMinimumSize(ImageSide / 2, ImageSide / 2);
    layout->addWidget(label);
    layout->addWidget(scroll, 1);
    return pane;
}

bool TFilterTestForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        for (QLabel* image : {srcimage, dstimage, reimage, imimage})
            if (watched == image) srcimageClick(image);
    return QWidget::eventFilter(watched, event);
}

void TFilterTestForm::SetCaptions() {
    switch (FilterSelector->currentIndex()) {
        case fkPolynom:
            dstLabel->setText(tr("Fitted background"));
            reLabel->setText(tr("Source divided by fitted background"));
            filterwidthLabel->setText(tr("Polynom order"));
            filterheightLabel->setText(tr("Not used"));
            break;
        case fkRank:
            dstLabel->setText(tr("Background removed and stretched, as for colony search"));
            reLabel->setText(tr("Background: rank, then mean filter of half the window"));
            filterwidthLabel->setText(tr("Window, pixels"));
            filterheightLabel->setText(tr("Rank, %"));
            break;
        default:
            dstLabel->setText(tr("Filtered image"));
            reLabel->setText(tr("Not used by this filter"));
            filterwidthLabel->setText(tr("Sigma X"));
            filterheightLabel->setText(tr("Sigma Y"));
    }
}

void TFilterTestForm::Execute(const QImage& map, bool aRoundPlate) {
    // Set before ShowSource, because a rank filter run from there builds its mask from RoundPlate.
    // A null map keeps the previous source and its results.
    RoundPlate = aRoundPlate;
    if (!map.isNull()) ShowSource(map);
    show();
}

void TFilterTestForm::ShowSource(const QImage& picture) {
    SetImageBitmap(*srcimage, picture);
    src = PictureGreyValues(picture);
    filterwidthChange();
}

void TFilterTestForm::filterwidthChange() {
    SetCaptions();
    if (src.empty()) return;
    const int w = filterwidth->value(), h = filterheight->value();
    TDoubleMatrix result, second, imaginary;
    switch (FilterSelector->currentIndex()) {
        case fkGaussConvolution: result = GaussianSmooth(src, w, h); break;
        case fkGaussFFT: result = LowPassFFT(src, w, h); break;
        case fkGaussHighPass: result = HighPassFFT(src, w, h); break;
        case fkPolynom:
            // The width box serves as the order and is forced into the fit's range, so -3 becomes
            // 0. The raised generation number marks results of earlier requests as outdated.
            fFitOrder = std::clamp(w, 0, TSurfaceFit::MaxOrder);
            ++fFitGeneration;
            fFitPending = true;
            StartFit();
            break;
        case fkRank: RankTest(w, h, result, second); break;
        default: break;
    }
    ShowMatrix(*reimage, second);
    ShowMatrix(*imimage, imaginary);
    ShowMatrix(*dstimage, result);
}

// Keeps at most one fit running. If requests 2 and 3 come while fit 1 runs, each overwrites the
// order and raises the generation; when 1 ends, FitDone discards it because 1 is not 3, then calls
// here again to start 3, and 2 is never computed.
void TFilterTestForm::StartFit() {
    if (fFitRunning || !fFitPending) return;
    fFitPending = false;
    fFitRunning = true;
    const int generation = fFitGeneration, order = fFitOrder;
    // Copied here on the main thread, since src may be inverted or replaced while the fit runs.
    auto source = std::make_shared<const TDoubleMatrix>(src);
    // The thread owns its copy of the source; the result is posted to the
    // main thread, where it is dropped when the window is gone by then.
    QPointer<TFilterTestForm> self(this);
    std::thread([self, source, generation, order] {
        TDoubleMatrix surface, flattened;
        TDoubleMatrix result = FlattenBackground(surface, *source, flattened, order);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, result = std::move(result), flattened = std::move(flattened)] {
                if (self) self->FitDone(generation, result, flattened);
            },
            Qt::QueuedConnection);
    }).detach();
}

// The running flag is cleared first so that the StartFit call at the end can begin a request that
// came meanwhile. The result is dropped when a newer request exists or another filter is selected,
// as it would overwrite that filter's pictures.
void TFilterTestForm::FitDone(int generation, const TDoubleMatrix& result, const TDoubleMatrix& second) {
    fFitRunning = false;
    if (generation == fFitGeneration && FilterSelector->currentIndex() == fkPolynom) {
        ShowMatrix(*reimage, second);
        ShowMatrix(*dstimage, result);
    }
    StartFit();
}

// The filter takes bytes and works in place: src is rounded into a byte copy, the call replaces
// that copy with the result, and it is converted back to doubles for display together with the
// filter's background. The width comes from the first row, so rows must be of equal length.
void TFilterTestForm::RankTest(int FilterSize, int RankPercent, TDoubleMatrix& result, TDoubleMatrix& second) const {
    TByteMatrix bytes(src.size());
    for (size_t r = 0; r < src.size(); ++r) {
        bytes[r].resize(src[r].size());
        for (size_t c = 0; c < src[r].size(); ++c) bytes[r][c] = RoundToByte(src[r][c]);
    }
    const int height = int(bytes.size()), width = height > 0 ? int(bytes[0].size()) : 0;
    TFilterBackground filter;
    filter.Filter(bytes, FilterSize, MakeMask(RoundPlate, width, height), RankPercent);
    result = ByteMatrixToDoubleMatrix(bytes);
    second = ByteMatrixToDoubleMatrix(filter.Background);
}

void TFilterTestForm::srcimageClick(QLabel* image) { imagetosave = image; }

void TFilterTestForm::InvertBtnClick() {
    // Changes src itself, so the next filter run starts from the inverted values; 30 becomes 225,
    // and a second click restores 30.
    for (TDoubleVector& row : src)
        for (double& v : row) v = 255 - v;
    ShowMatrix(*srcimage, src);
}

bool TFilterTestForm::OpenFile(const QString& FileName) {
    const QImage picture(FileName);
    if (picture.isNull()) return false;
    ShowSource(picture);
    return true;
}

bool TFilterTestForm::SaveFile(const QString& FileName) const {
    // Takes the picture from the chosen label, so the displayed image is what gets saved. A null
    // picture counts as a failure and no file is written.
    const QImage picture = GetImageBitmap(*imagetosave);
    return !picture.isNull() && picture.save(FileName);
}

void TFilterTestForm::OpenbtnClick() {
    const QString name = FileDialog({TFileDialogKind::fdOpen, tr("Open"), QString(), QString(), tr(PictureFilter)});
    if (!name.isEmpty() && !OpenFile(name))
        MessageDlg(tr("The picture %1 could not be read.").arg(name), TMsgDlgType::mtError, mbOK);
}

void TFilterTestForm::SavebtnClick() {
    const QString name = FileDialog({TFileDialogKind::fdSave, tr("Save"), QString(), QString(), tr(PictureFilter)});
    if (!name.isEmpty() && !SaveFile(name))
        MessageDlg(tr("The picture could not be saved to %1.").arg(name), TMsgDlgType::mtError, mbOK);
}

namespace {
TLongLivedWindow<TFilterTestForm> TheFilterTestForm("filter-test window");
}  // namespace

void CreateFilterTestForm() { TheFilterTestForm.Create(); }

void FreeFilterTestForm() { TheFilterTestForm.Free(); }

TFilterTestForm& FilterTestForm() { return TheFilterTestForm.Get(); }

}  // namespace zentrel
