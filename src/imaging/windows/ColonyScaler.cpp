/*
 * Keeps a plate image twice, at its own size and scaled for the screen, and draws lines and
 * circles on both from the same image coordinates. Draw must come first, since it replaces both
 * images and drops earlier marks. Later marks reach the label only through Repaint.
 */
#include "imaging/windows/ColonyScaler.h"

#include "core/windows/ControlHelpers.h"
#include "platform/Rounding.h"

#include <QLabel>
#include <QPainter>

namespace zentrel::colonycount {

TScaler::TScaler(QLabel& Image) : Image(Image) {}

int TScaler::Scaled(double v) const { return RoundToInt32(v * fScale); }

void TScaler::Draw(const QImage& Bitmap) {
    FBitmap = Bitmap.convertToFormat(QImage::Format_RGB32);
    fWidth = RoundToInt32(FBitmap.width() * fScale);
    fHeight = RoundToInt32(FBitmap.height() * fScale);
    // A tiny scale can round a side to 0, which would give a null image that cannot be painted on.
    FPicture = QImage(qMax(fWidth, 1), qMax(fHeight, 1), QImage::Format_RGB32);
    QPainter painter(&FPicture);
    // Without smoothing, enlarged pixels keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, 0, fWidth, fHeight), FBitmap);
    painter.end();
    SetImageBitmap(Image, FPicture);
}

void TScaler::MoveTo(double x, double y) {
    FPicturePen = QPoint(Scaled(x), Scaled(y));
    FBitmapPen = QPoint(RoundToInt32(x), RoundToInt32(y));
}

// Each image has its own pen position, so scaled coordinates never mix with unscaled ones. Before
// the first Draw only the positions move.
void TScaler::LineTo(double x, double y) {
    const QPoint picture(Scaled(x), Scaled(y));
    const QPoint bitmap(RoundToInt32(x), RoundToInt32(y));
    if (!FPicture.isNull()) {
        QPainter painter(&FPicture);
        painter.setPen(FPen);
        painter.drawLine(FPicturePen, picture);
    }
    if (!FBitmap.isNull()) {
        QPainter painter(&FBitmap);
        painter.setPen(FPen);
        painter.drawLine(FBitmapPen, bitmap);
    }
    FPicturePen = picture;
    FBitmapPen = bitmap;
}

namespace {

// The ellipse outline inside the rectangle from (x1, y1) to (x2, y2), the
// right and bottom edges excluded.
void EllipseOutline(QImage& target, const QColor& Color, int x1, int y1, int x2, int y2) {
    if (target.isNull()) return;
    QPainter painter(&target);
    painter.setPen(Color);
    painter.setBrush(Qt::NoBrush);
    // Qt's one-pixel outline adds a pixel to the width: edges 46 and 54 give width 7 and cover 46
    // to 53.
    painter.drawEllipse(QRect(x1, y1, qMax(x2 - x1 - 1, 0), qMax(y2 - y1 - 1, 0)));
}

}  // namespace

void TScaler::Circle(const TPoint& Center, int Radius, const QColor& Color) {
    FPen = Color;
    const double cx = Center.X, cy = Center.Y;
    EllipseOutline(FPicture, Color, Scaled(cx - Radius), Scaled(cy - Radius), Scaled(cx + Radius),
                   Scaled(cy + Radius));
    EllipseOutline(FBitmap, Color, Center.X - Radius, Center.Y - Radius, Center.X + Radius, Center.Y + Radius);
}

// Undoes Scaled up to rounding: at scale 0.4, 100 becomes 250. fScale must not be 0.
TPoint TScaler::Unscale(int x, int y) const {
    return TPoint{RoundToInt32(x / fScale), RoundToInt32(y / fScale)};
}

void TScaler::Repaint() {
    if (!FPicture.isNull()) SetImageBitmap(Image, FPicture);
}

}  // namespace zentrel::colonycount
