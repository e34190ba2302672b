/*
 * Draws the colonies of a plate as rings on its picture and writes the report folder. DrawColonies
 * does the ring drawing for the other picture functions, which first prepare the background and
 * then pass it in. Ring geometry comes from ReportRing for reports and from ScreenRing otherwise.
 * WriteReport combines the exported table with the plate and legend pictures and turns an
 * Exception into a message and a false result.
 */
#include "analysis/report/PlateReport.h"

#include "imaging/images/FerruxTools.h"
#include "analysis/plates/Plate.h"
#include "analysis/project/ClassList.h"
#include "analysis/report/PlateGrids.h"
#include "chart/colours/ColorSets.h"
#include "core/text/FileHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace zentrel {

namespace {

constexpr TColor Red = 0x0000FF;
// Enlargement along each axis: a plate image of 500 x 400 gives a report picture of 2000 x 1600 in
// PlateAndColonies.
constexpr int ReportFactor = 4;

// Centre, colony radius and pen width, in pixels of the picture being drawn.
struct TRing {
    int cx = 0;
    int cy = 0;
    int r = 0;
    int w = 0;
};

// Values are rounded to whole image pixels before enlarging, so 10.4 becomes 10 and then 40. The
// radius is the difference of two converted positions, which cancels an offset of the plate in the
// image.
TRing ReportRing(const TPlate& plate, const TSample& s) {
    const double x = s.xydr.X;
    TRing ring;
    ring.cx = static_cast<int>(std::lround(plate.XPlatetoImage(x))) * ReportFactor;
    ring.cy = static_cast<int>(std::lround(plate.YPlatetoImage(s.xydr.Y))) * ReportFactor;
    ring.r = static_cast<int>(std::lround(plate.XPlatetoImage(x + s.xydr.D / 2) - plate.XPlatetoImage(x))) *
             ReportFactor;
    // The pen is half a plate unit wide, measured in image pixels without the report factor. At 8
    // pixels per unit that is 4; the lower limit of 1 keeps the ring visible at small scales.
    ring.w = std::max(1, static_cast<int>(std::lround(plate.XPlatetoImage(x + 0.5) - plate.XPlatetoImage(x))));
    return ring;
}

TRing ScreenRing(const TPlate& plate, const TSample& s) {
    TRing ring;
    ring.cx = plate.XPlateToScreen(s.xydr.X);
    ring.cy = plate.YPlateToScreen(s.xydr.Y);
    ring.r = plate.XPlateToScreen(s.xydr.X + s.xydr.D / 2) - ring.cx;
    ring.w = 3;
    return ring;
}

// The sample's number in a yellow box whose bottom-right corner is at
// (right, bottom), the text 2 pixels from the box's left edge.
void NumberBox(QPainter& p, const TSample& s, int right, int bottom) {
    const QString text = QString::number(s.xydr.ind + 1);
    const QFontMetrics fm(p.font());
    // Two pixels on either side of the text. DrawColonies repeats this sum to centre the box over
    // a ring, so the two must change together.
    const int w = fm.horizontalAdvance(text) + 4;
    const int h = fm.height();
    p.setPen(Qt::black);
    p.setBrush(Qt::yellow);
    p.drawRect(right - w, bottom - h, w, h);
    p.drawText(right - w + 2, bottom - h + fm.ascent(), text);
}

// A ring needs a checked sample of the wanted class with a positive diameter; the same test
// decides what DrawColonies counts in its legend.
bool Rung(const TSample& s, int OneClass) {
    return s.Checked && (OneClass == AllClasses || s.ClassN == OneClass) && s.xydr.D > 0;
}

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool HasPlateImage(const TPlate& plate) { return !plate.Image.isNull(); }

void Fail(const QString& text) {
    QApplication::beep();
    MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

// SaveBitmapAsJpeg into a file beside the name that takes the name when
// complete; a null picture writes nothing.
void SaveJpegAtomically(const QImage& image, const QString& fileName) {
    if (image.isNull()) return;
    const QString part = fileName + QStringLiteral(".part");
    try {
        // If saving fails, the partial file is removed and the exception passed on, while a file
        // already under the final name is left untouched.
        SaveBitmapAsJpeg(image, part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // QFile::rename does not overwrite, so the old file has to go first; by now the new picture is
    // complete.
    QFile::remove(fileName);
    if (!QFile::rename(part, fileName)) {
        QFile::remove(part);
        throw Exception(QStringLiteral("Cannot save the JPEG file %1").arg(fileName));
    }
}

}  // namespace

// The test keeps negative numbers away from ColorSetColor.
TColor ClassColor(int32_t ClassN) { return ClassN < 0 ? Red : ColorSetColor(ClassN); }

// The project's name comes first, then the plate's callback; "N/A" is left when neither is there.
QString ClassNameOf(const TPlate& plate, const TClassList* ClassList, int32_t ClassN) {
    if (ClassList) return ClassList->NameOfClass(ClassN);
    if (plate.OnGetNameOfClass) return plate.OnGetNameOfClass(ClassN);
    return QStringLiteral("N/A");
}

// Counts every sample of the plate, also unchecked ones and those without a diameter, unlike the
// legend that DrawColonies builds from the ringed samples.
QImage Legend(const TPlate& plate) {
    TLegend legend;
    for (int i = 0; i < plate.Count(); ++i) {
        const TSample& s = *plate.GetSample(i);
        legend.Add(s.ClassN, ClassColor(s.ClassN), ClassNameOf(plate, nullptr, s.ClassN));
    }
    return legend.Image();
}

void DrawColonies(const TPlate& plate, QImage& b, bool forReport, double /*Scale*/, const TSample* FocusSample,
                  bool ShowMarks, bool ShowLegend, int OneClass) {
    QPainter p(&b);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (forReport) {
        QFont font = p.font();
        // The text is enlarged by the same factor as the ring positions, so the numbers stay
        // readable in the larger picture.
        font.setPointSizeF(font.pointSizeF() * ReportFactor);
        p.setFont(font);
    }
    TLegend legend;
    for (int i = 0; i < plate.Count(); ++i) {
        const TSample& s = *plate.GetSample(i);
        if (!Rung(s, OneClass)) continue;
        const TRing g = forReport ? ReportRing(plate, s) : ScreenRing(plate, s);
        const TColor colour = ClassColor(s.ClassN);
        if (ShowLegend) legend.Add(s.ClassN, colour, ClassNameOf(plate, nullptr, s.ClassN));
        p.setPen(QPen(ToQColor(colour), g.w));
        p.setBrush(Qt::NoBrush);
        // The outline lies one pen width outside the colony. With r = 20 and w = 4 it runs at 24
        // and covers 22 to 26, leaving the colony's edge uncovered.
        const int half = g.r + g.w;
        p.drawEllipse(g.cx - half, g.cy - half, 2 * half, 2 * half);
        if (&s == FocusSample) NumberBox(p, s, g.cx, g.cy);
        if (ShowMarks) {
            // The box is centred on the ring's middle by adding half its width, and its lower edge
            // sits at the top of the colony.
            const int w = QFontMetrics(p.font()).horizontalAdvance(QString::number(s.xydr.ind + 1)) + 4;
            NumberBox(p, s, g.cx + w / 2, g.cy - g.r);
        }
    }
    if (!ShowLegend) return;
    const QImage image = legend.Image();
    if (!image.isNull()) p.drawImage(b.width() - image.width(), 0, image);
}

QImage PlateAndColonies(const TPlate& plate, bool forReport, bool showmarks, bool ShowLegend) {
    if (!HasPlateImage(plate)) return QImage();
    const int factor = forReport ? ReportFactor : 1;
    QImage b = WhiteImage(plate.Image.width() * factor, plate.Image.height() * factor);
    {
        // This painter must end with the block, because DrawColonies opens its own on the same
        // image and Qt allows only one active painter per image.
        QPainter p(&b);
        p.drawImage(b.rect(), plate.Image);
    }
    DrawColonies(plate, b, forReport, 1, nullptr, showmarks, ShowLegend, AllClasses);
    return b;
}

void ReportPlateAndColonies(const TPlate& plate, QImage& Result, bool showmarks) {
    // Without a plate image, Result keeps whatever the caller had in it.
    if (!HasPlateImage(plate)) return;
    Result = WhiteImage(plate.Image.width() * ReportFactor, plate.Image.height() * ReportFactor);
    {
        QPainter p(&Result);
        p.drawImage(Result.rect(), plate.Image);
    }
    // The corners are masked before the rings are drawn, so the white does not cover a ring near
    // the plate's edge.
    MaskPlateCorners(Result, Result.width(), Result.height());
    DrawColonies(plate, Result, true, 1, nullptr, showmarks, false, AllClasses);
}

QImage ReportImage(const TPlate& plate, double InchWidth, double InchHeight, int OneClass) {
    // The factor 25.4 turns dots per millimetre into dots per inch: a DPM of 10 gives 254, so 4
    // inches take 1016 pixels. A DPM of 0 falls back to 200.
    const double ppi = plate.DPM == 0 ? 200.0 : plate.DPM * 25.4;
    QImage b = WhiteImage(static_cast<int>(std::lround(ppi * InchWidth)),
                          static_cast<int>(std::lround(ppi * InchHeight)));
    QImage source = plate.Image;
    if (!HasPlateImage(plate)) {
        source = WhiteImage(400, 400);
        QPainter p(&source);
        p.drawText(20, 200 + p.fontMetrics().ascent(), QStringLiteral("No Image"));
    }
    {
        QPainter p(&b);
        p.drawImage(0, 0, source);
    }
    MaskPlateCorners(b, source.width(), source.height());
    DrawColonies(plate, b, true, 1, nullptr, true, false, OneClass);
    return b;
}

void MaskPlateCorners(QImage& b, int Width, int Height) {
    if (Width != Height) return;
    // One thick white ring covers the corners. For a width of 1000 the pen is 414 and g is 217, so
    // the outline has radius 717 and the white spans 510 to 924. That leaves 10 pixels around the
    // plate's circle of 500 and reaches past the corners at 707.
    const int penWidth = static_cast<int>(std::lround(Width * (std::sqrt(2.0) - 1)));
    const int g = penWidth / 2 + 10;
    QPainter p(&b);
    p.setPen(QPen(Qt::white, penWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(-g, -g, Width + 2 * g, Height + 2 * g);
}

bool WriteReport(TPlate& plate, const QString& dirname, const TClassList* ClassList) {
    if (!QDir(dirname).exists() && !QDir().mkpath(dirname)) {
        Fail(QStringLiteral("Can not create directory: ") + dirname);
        return false;
    }
    const QString folder = NormalizeFolder(dirname);
    // The files are written in turn, and those finished before a failure remain. A plate without
    // an image yields a null picture, so PlateImage.jpg is skipped and the result is still true.
    try {
        ExportTable(plate, folder + QStringLiteral("Colonies.txt"), ClassList);
        SaveJpegAtomically(PlateAndColonies(plate, true, false, false), folder + QStringLiteral("PlateImage.jpg"));
        SaveJpegAtomically(Legend(plate), folder + QStringLiteral("Legend.jpg"));
    } catch (const Exception& e) {
        Fail(e.Message());
        return false;
    }
    return true;
}

bool WriteReport(TPlate& plate, const TClassList* ClassList) {
    return WriteReport(plate, NextFreeName(plate.Path(), QStringLiteral("Report"), QString(), 2), ClassList);
}

}  // namespace zentrel
