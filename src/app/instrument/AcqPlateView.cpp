// The plate view of the instrument window: the plate image fitted into its
// control, the colony overlay (one indexed bitmap through the window's
// palette, black transparent, drawn stretched in one go), the laser's place,
// the colony tour and the lassos in a yellow exclusive-or pen, the label of
// the selected spot; and the large images of the selected sample with its
// acquisition history in the 3-D plot.

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>
#include <cstring>
#include <utility>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqOverlay.h"
#include "app/instrument/AcqThumbItems.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/graphics/DrawingHelpers.h"
#include "core/graphics/FittedImage.h"
#include "core/graphics/mycommon.h"
#include "devices/instrument/Device.h"
#include "imaging/images/ULumoBitmap.h"
#include "imaging/windows/Plot3D.h"

namespace zentrel {

namespace {

// Screen pixel of an image point of the plate.
QPointF ImageToScreen(const TPlate& plate, double x, double y) {
    return {plate.XImageToScreen(x), plate.YImageToScreen(y)};
}

// Rounds to the nearest pixel, so 10.6 goes to 11, where a plain cast to int would give 10.
QPoint Rounded(const QPointF& p) { return {int(std::lround(p.x())), int(std::lround(p.y()))}; }

// Each spot's pixels in its own mean colour (red in the low byte).
QImage ColourOverlay(const TPlate& plate) {
    QImage overlay(plate.Image.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined bytes, so the overlay must be cleared before only the spots'
    // pixels are set.
    overlay.fill(Qt::transparent);
    const TSpotList& spots = *plate.SpotList;
    QRgb* const pixels = reinterpret_cast<QRgb*>(overlay.bits());
    // The row step is counted in pixels, not bytes, because the pointer below is a QRgb pointer.
    const qsizetype stride = overlay.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int i = 0; i < spots.Count(); ++i) {
        const TPointList& spot = spots[i];
        const QRgb colour = qRgb(RedOf(spot.Color), GreenOf(spot.Color), BlueOf(spot.Color));
        for (int k = 0; k < spot.Count(); ++k) {
            const TPoint& p = spot.data(k);
            // A spot may hold points outside the image; they are skipped, as a write through the
            // raw pointer has no range check of its own.
            if (overlay.valid(p.X, p.Y)) pixels[p.Y * stride + p.X] = colour;
        }
    }
    return overlay;
}

// What DrawPlate draws over the plate image: the spot overlay, or with the
// colonies hidden the spots' own colours on a colour image; null for nothing.
QImage PlateOverlay(const TPlate& plate, bool hideColonies, const QVector<QRgb>& palette) {
    if (!hideColonies) return SpotOverlay(plate.Image.size(), *plate.SpotList, palette, true);
    if (plate.IsImageColor()) return ColourOverlay(plate);
    return {};
}

// The pen is an ordinary one. The exclusive-or comes from the composition mode set on the painter,
// so a caller must set both.
QPen XorPen(const QColor& colour) {
    QPen pen(colour);
    pen.setWidth(1);
    return pen;
}

// Byte by byte, row by row (QImage's own comparison goes pixel by pixel
// through the colour table for an indexed image, 60 ms for a plate's).
bool SamePixels(const QImage& a, const QImage& b) {
    // Equal format and size make the row comparison below valid. Two null images pass here and
    // have no rows, so they count as the same, which lets a plate without an overlay keep its
    // backdrop.
    if (a.format() != b.format() || a.size() != b.size() || a.colorTable() != b.colorTable()) return false;
    // Counts only the bytes that hold pixels. Rows are padded to four bytes and the padding is
    // undefined: an indexed row 101 pixels wide has 101 bytes to compare out of 104.
    const size_t rowBytes = size_t(a.width()) * size_t(a.depth()) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

}  // namespace

// Writes one palette index per pixel: 0 for the background, 255 for spots that are Ok, 254 for
// spots where only AreaOk holds. Where spots share a pixel, the later one in the list wins.
QImage SpotOverlay(QSize Size, const TSpotList& Spots, const QVector<QRgb>& Palette, bool FoundOnly) {
    QImage overlay(Size, QImage::Format_Indexed8);
    QVector<QRgb> table = Palette;
    // The table needs 256 entries because the spots use indexes 254 and 255. Entries added to a
    // short palette are zero, and the loop below makes them transparent like any other black.
    table.resize(256);
    for (QRgb& c : table)
        if (qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0) c = qRgba(0, 0, 0, 0);
    overlay.setColorTable(table);
    // The background is index 0, so the plate shows through it only as long as the palette's first
    // entry is black.
    overlay.fill(0);
    uchar* const bytes = overlay.bits();
    const qsizetype stride = overlay.bytesPerLine();
    // Unsigned limits let one comparison per axis reject both ends: an X of -1 turns into
    // 4294967295, which is not below the width.
    const unsigned w = unsigned(overlay.width()), h = unsigned(overlay.height());
    for (int i = 0; i < Spots.Count(); ++i) {
        const TPointList& spot = Spots[i];
        // AreaOk alone is enough to be drawn. A spot with Ok but not AreaOk appears only when
        // FoundOnly is false.
        if (!(spot.AreaOk || (!FoundOnly && spot.Ok))) continue;
        const uchar value = spot.Ok ? 255 : 254;
        for (int k = 0; k < spot.Count(); ++k) {
            const TPoint& p = spot.data(k);
            if (unsigned(p.X) < w && unsigned(p.Y) < h) bytes[p.Y * stride + p.X] = value;
        }
    }
    return overlay;
}

// The cheap tests come first and the pixel comparison last, so it runs only when everything else
// matches. The cache key changes whenever the plate image is altered, so an edit in place is
// noticed too.
bool TPlateBackdrop::Fits(const QImage& Image, QSize ViewSize, const QImage& NewOverlay) const {
    return !Picture.isNull() && ImageKey == Image.cacheKey() && Picture.size() == ViewSize &&
           SamePixels(Overlay, NewOverlay);
}

// Each label keeps its own canvas, which holds its contents between calls and turns white when the
// label's size changes. The size is at least 1 x 1, as an empty image cannot be painted on.
// ShowSelectedSample holds two of the returned references at once, so FCanvases must keep
// references valid when an entry is added.
QImage& TAcqForm::Canvas(QLabel* Target) {
    QImage& canvas = FCanvases[Target];
    const QSize size = Target->size().expandedTo(QSize(1, 1));
    if (canvas.size() != size) {
        canvas = QImage(size, QImage::Format_RGB32);
        canvas.fill(Qt::white);
    }
    return canvas;
}

void TAcqForm::ShowCanvas(QLabel* Target) { Target->setPixmap(QPixmap::fromImage(Canvas(Target))); }

TPlate& TAcqForm::Plate() const { return *Instrument->Plate; }

bool TAcqForm::ScanRunning() const { return Instrument->GetColonies && Instrument->GetColonies->Running; }

void TAcqForm::DrawPlate() {
    QLabel* target = RemoteControls.IsOn && RemoteControls.PlateImage ? RemoteControls.PlateImage : PlateImage;
    // Must be read before Canvas, which brings the sizes into line. On the first draw the entry is
    // still a null image, so that counts as resized.
    const bool resized = FCanvases[target].size() != target->size();
    QImage& canvas = Canvas(target);
    TPlate& plate = Plate();
    // A resized view is a new, white picture: it is shown even when blank.
    if (plate.Image.isNull() || plate.Image.width() == 0) {
        FPlateBackdrops.erase(target);
        // BitmapErased means the view is already blank, so repeated calls without a plate image
        // repaint nothing.
        if (!BitmapErased || resized) {
            canvas.fill(Qt::white);
            ShowCanvas(target);
        }
        BitmapErased = true;
        return;
    }
    BitmapErased = false;
    // Goes before the painter is opened, because it replaces the canvas or paints on it with a
    // painter of its own. Every draw starts from a backdrop without marks, so the last draw's
    // marks never need to be undone.
    DrawPlateBackdrop(target, canvas);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Exclusive-or with yellow flips red and green and leaves blue: the marks are yellow on black
    // and blue on white, so they show on either.
    painter.setPen(XorPen(Qt::yellow));
    painter.setBrush(Qt::NoBrush);
    // Without a stage the last known laser position is drawn.
    if (TGizmo* stage = Instrument->Gear()) {
        LaserX = stage->Xpos();
        LaserY = stage->Ypos();
    }
    const TPointDouble laser = Instrument->StageToImaged({LaserX, LaserY}, plate.SpotList->Origin);
    const QPoint l = Rounded(ImageToScreen(plate, laser.X, laser.Y));
    painter.drawEllipse(QRect(l.x() - 10, l.y() - 10, 21, 21));
    painter.drawLine(l.x() - 10, l.y(), l.x() + 10, l.y());
    // The two lines cross at the laser's pixel, which is flipped twice and so shows the plate
    // image itself.
    painter.drawLine(l.x(), l.y() - 10, l.x(), l.y() + 10);

    const TSalesman& tour = Instrument->GetColonies->Salesman;
    if (!tour.Travel.empty()) {
        QPoint from;
        for (size_t i = 0; i < tour.Travel.size(); ++i) {
            const TPointDouble& stop = tour.Travel[i];
            const TPointDouble ip = Instrument->StageToImaged({stop.X, stop.Y}, plate.SpotList->Origin);
            const QPoint to = Rounded(ImageToScreen(plate, ip.X, ip.Y));
            // The pen is not set back, so the rest of the tour stays red and so do the lassos,
            // through tourPen.
            if (stop.Index > plate.Count()) painter.setPen(XorPen(Qt::red));
            if (i > 0) painter.drawLine(from, to);
            from = to;
        }
        SnapCenterTable->item(3, 0)->setText(QString::number(tour.traveldist, 'f', 2));
    }
    // Kept because the label below changes the pen.
    const QPen tourPen = painter.pen();

    const TSpotList& spots = *plate.SpotList;
    if (TPointList* spot = spots.ActiveSpot()) {
        // The label needs normal painting: exclusive-or with black changes no pixel, so the text
        // would be invisible.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(Qt::black);
        const QString text = SelectedSpotLabel();
        const TPointDouble centre = spot->MassCenter();
        const QPoint at = Rounded(ImageToScreen(plate, centre.X, centre.Y));
        DrawPointLabel(painter, text, at.x(), at.y(), canvas.rect());
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setBrush(Qt::NoBrush);
    }
    NOF->setText(QString::number(spots.SelectedCount()));

    painter.setPen(tourPen);
    for (int i = 0; i < Selections.Count(); ++i) {
        QPolygon polygon;
        // Lasso points are kept in image coordinates and converted at each draw, so they follow
        // the plate when the view is resized.
        for (const TPoint& p : Selections[i].Points()) polygon << Rounded(ImageToScreen(plate, p.X, p.Y));
        painter.drawPolygon(polygon);
    }
    painter.end();
    ShowCanvas(target);
}

// The plate image fitted into the view's picture, with its overlay: drawn again only when one of them changed (TPlateBackdrop).
void TAcqForm::DrawPlateBackdrop(QLabel* View, QImage& Picture) {
    TPlate& plate = Plate();
    QImage overlay = PlateOverlay(plate, HideColonies->isChecked(), Palette);
    TPlateBackdrop& backdrop = FPlateBackdrops[View];
    // The overlay is built anew on every call and has a new cache key each time, hence the
    // comparison by pixels. A hit saves the fitting and stretching, not the building.
    if (backdrop.Fits(plate.Image, Picture.size(), overlay)) {
        // The two images share their data until DrawPlate paints on the canvas, which then
        // detaches, so the marks do not reach the stored backdrop.
        Picture = backdrop.Picture;
    } else {
        backdrop.Scale = DrawImageFitted(plate.Image, Picture, 0, 0, 0, &backdrop.Fitted);
        if (!overlay.isNull()) QPainter(&Picture).drawImage(backdrop.Fitted, overlay);
        backdrop.ImageKey = plate.Image.cacheKey();
        backdrop.Overlay = std::move(overlay);
        backdrop.Picture = Picture.copy();
    }
    // Set on a hit as well: the window's own view and the remote one share the plate, and it may
    // still carry the other view's scale and rectangle.
    plate.PlateImageScale = backdrop.Scale;
    plate.PlateImageRect = backdrop.Fitted;
}

// A sample index that names no sample of the plate gives "*" (the spot's
// sample is not, or no longer, there).
QString TAcqForm::SelectedSpotLabel() const {
    const TPlate& plate = Plate();
    const TPointList* spot = plate.SpotList->ActiveSpot();
    if (!spot) return {};
    const bool sampled = plate.InRange(spot->SampleIndex);
    return (sampled ? QString::number(spot->SampleIndex + 1) : QStringLiteral("*")) + "/" +
           QString::number(plate.SpotList->ItemIndex + 1);
}

// The page is chosen before the pictures are sized, as only the shown page
// has its final size.
void TAcqForm::ShowSelectedSample() {
    QListWidgetItem* item = ThumbList(*this)->currentItem();
    TSample* sample = SampleOf(item);
    TPlate& plate = Plate();
    if (item && sample && plate.Count() > 0)
        SampleImagePages->setCurrentWidget(item->text().contains(QStringLiteral("HDR")) ? hdrimage : LaserImage);
    QImage& laser = Canvas(LaserImage);
    QImage& hdr = Canvas(hdrimage);
    if (!item) return;
    if (plate.Count() == 0 || !sample) {
        laser.fill(Qt::white);
        ShowCanvas(LaserImage);
        return;
    }
    if (sample->Image()) {
        const QImage image = sample->Image()->Bitmap();
        DrawImageFitted(Colorify->isChecked() ? PseudoColorCopy(image) : image, laser, 0);
        if (sample->HDRLog) DrawImageFitted(sample->HDRLog->Bitmap(), hdr, 0);
        else hdr.fill(Qt::white);
    } else {
        laser.fill(Qt::white);
    }
    ShowCanvas(LaserImage);
    ShowCanvas(hdrimage);
    // A sample without history leaves the 3-D window as it was.
    if (!sample->History.empty()) ShowHistory(*sample);
}

// The plot window is made on first use and then reused, cleared each time. Each field becomes one
// variable with its values in the order of the history, so position k means the same acquisition
// in all of them.
void TAcqForm::ShowHistory(const TSample& Sample) {
    if (!Plot3D) {
        Plot3D = std::make_unique<TPlot3D>();
        Plot3D->setObjectName(QStringLiteral("Plot3D"));
        Plot3D->setWindowTitle(QStringLiteral("3D"));
    }
    Plot3D->show();
    Plot3D->Clear();
    using TField = double (*)(const TImageInfo&);
    // Lambdas without captures convert to plain function pointers, so a new variable needs only a
    // new row. R is the distance of the centre from (256, 256): a centre at (259, 260) gives 5.
    const std::pair<const char*, TField> fields[] = {
        {"Centering Radius", [](const TImageInfo& i) { return i.CenteringRadius; }},
        {"Centering Treshold Low", [](const TImageInfo& i) { return double(i.CenteringThresholdLow); }},
        {"Centering Treshold High", [](const TImageInfo& i) { return double(i.CenteringThresholdHigh); }},
        {"X", [](const TImageInfo& i) { return i.StageX; }},
        {"Y", [](const TImageInfo& i) { return i.StageY; }},
        {"CenterX", [](const TImageInfo& i) { return i.CenterX; }},
        {"CenterY", [](const TImageInfo& i) { return i.CenterY; }},
        {"R", [](const TImageInfo& i) { return std::hypot(i.CenterY - 256, i.CenterX - 256); }},
        {"BlackX", [](const TImageInfo& i) { return i.BlackCenterX; }},
        {"BlackY", [](const TImageInfo& i) { return i.BlackCenterY; }},
        {"Asymmetry", [](const TImageInfo& i) { return i.asymmetry; }},
        {"Sigma", [](const TImageInfo& i) { return i.sigma; }},
        {"mu2", [](const TImageInfo& i) { return i.mu2; }},
        {"mu3", [](const TImageInfo& i) { return i.mu3; }},
        {"Intensity", [](const TImageInfo& i) { return i.Intensity; }},
        {"Intensity2", [](const TImageInfo& i) { return i.Intensity2; }},
        {"Entropy", [](const TImageInfo& i) { return i.Entropy; }},
    };
    for (const auto& [name, field] : fields) {
        std::vector<double> values;
        values.reserve(Sample.History.size());
        for (const TImageInfo& info : Sample.History) values.push_back(field(info));
        Plot3D->AddVar(QString::fromLatin1(name), values);
    }
    Plot3D->PlotBtnClick();
}

// DrawPlate reads the check box itself; a changed overlay no longer fits the stored backdrop,
// which is then drawn again.
void TAcqForm::HideColoniesClick() { DrawPlate(); }

void TAcqForm::Test1Click() {
    TPlate& plate = Plate();
    if (plate.Image.isNull()) return;
    // The image's centre serves as the origin here, not the spot list's own Origin. Dividing by
    // 2.0 keeps the half pixel: a width of 1025 gives 512.5.
    const TPointDouble origin(plate.Image.width() / 2.0, plate.Image.height() / 2.0);
    TSpotList& spots = *plate.SpotList;
    for (int i = 0; i < spots.Count(); ++i) {
        // Overwrites the stage position of every spot in the list, whether Ok or not; nothing is
        // redrawn.
        const TPointDouble stage = Instrument->ImageToStage(spots[i].MassCenter(), origin);
        spots[i].StageX = stage.X;
        spots[i].StageY = stage.Y;
    }
}

}  // namespace zentrel
