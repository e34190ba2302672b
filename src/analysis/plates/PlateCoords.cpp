// The plate's coordinate transforms between image pixels, screen pixels and
// plate millimetres, and the colony rectangle and image cut from the plate
// image. Without a plate image every transform answers 0.

#include "analysis/plates/Plate.h"

#include "analysis/plates/PlateImageCopy.h"

#include <cmath>

#include "platform/Rounding.h"

namespace zentrel {

// QRect's right() is the last column inside, hence the + 1. With left 100, right 299 and an image
// 400 wide, X = 100 gives 100 + 100 * 200 / 400 = 150.
double TPlate::XImageToScreen(double X) const {
    if (!HasImage()) return 0.0;
    return PlateImageRect.left() + X * (PlateImageRect.right() - PlateImageRect.left() + 1) / Image.width();
}

int TPlate::XImageToScreen(int X) const { return HasImage() ? RoundToInt32(XImageToScreen(double(X))) : 0; }

double TPlate::YImageToScreen(double Y) const {
    if (!HasImage()) return 0.0;
    return PlateImageRect.top() + Y * (PlateImageRect.bottom() - PlateImageRect.top() + 1) / Image.height();
}

int TPlate::YImageToScreen(int Y) const { return HasImage() ? RoundToInt32(YImageToScreen(double(Y))) : 0; }

// Inverse of XImageToScreen, rounded to a whole column; PlateImageRect must be at least one column
// wide. The result is not clamped, so a point outside the rectangle gives a column outside the
// image.
int TPlate::XScreenToImage(int X) const {
    if (!HasImage()) return 0;
    return RoundToInt32(double(Image.width()) * (X - PlateImageRect.left()) /
                 (PlateImageRect.right() - PlateImageRect.left() + 1));
}

int TPlate::YScreenToImage(int Y) const {
    if (!HasImage()) return 0;
    return RoundToInt32(double(Image.height()) * (Y - PlateImageRect.top()) /
                 (PlateImageRect.bottom() - PlateImageRect.top() + 1));
}

TPoint TPlate::ScreenToImage(int X, int Y) const { return TPoint{XScreenToImage(X), YScreenToImage(Y)}; }

// With a width of 1001 and DPM 10 the centre is column 500, so column 520 lies at 2 mm. DPM must
// be known (not 0).
double TPlate::XImagetoPlate(double x) const {
    return HasImage() ? (x - (Image.width() - 1) / 2.0) / DPM : 0.0;
}

// The subtraction is turned round compared with X, because rows count downwards while plate Y
// points up.
double TPlate::YImagetoPlate(double y) const {
    return HasImage() ? ((Image.height() - 1) / 2.0 - y) / DPM : 0.0;
}

double TPlate::XPlatetoImage(double x) const {
    return HasImage() ? x * DPM + (Image.width() - 1) / 2.0 : 0.0;
}

double TPlate::YPlatetoImage(double y) const {
    return HasImage() ? (Image.height() - 1) / 2.0 - y * DPM : 0.0;
}

int TPlate::XPlateToScreen(double x) const { return RoundToInt32(XImageToScreen(XPlatetoImage(x))); }

int TPlate::YPlateToScreen(double y) const { return RoundToInt32(YImageToScreen(YPlatetoImage(y))); }

// Both corners are inclusive: at DPM 10, a colony at column 500 covers columns 490 to 510. Near
// the plate's edge the rectangle may reach outside the image; StretchCopy leaves that part at 0.
QRect TPlate::ColonyRect(double x, double y) const {
    if (!HasImage()) return QRect(QPoint(0, 0), QPoint(0, 0));
    const int a = RoundToInt32(XPlatetoImage(x)), b = RoundToInt32(YPlatetoImage(y)), c = RoundToInt32(DPM);
    return QRect(QPoint(a - c, b - c), QPoint(a + c, b + c));
}

QImage TPlate::ColonyImage(const TSample& Sample) const {
    if (!HasImage()) return QImage();
    const QRect r = ColonyRect(Sample.xydr.X, Sample.xydr.Y);
    return StretchCopy(Image, r.left(), r.top(), r.right(), r.bottom(), TSample::ImageSide);
}

}  // namespace zentrel
