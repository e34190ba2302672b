#pragma once
// Drawing of the instrument window's two printouts on any paint device: the
// plate image at true scale and the plate camera's distortion map. Both
// take the device's horizontal resolution (dots per inch) from the painter.

#include <QImage>
#include <QRect>

#include "platform/numerics/MatrixTypes.h"

class QPainter;

namespace zentrel {

// The plate's pixels per millimetre taken when a plate has none.
inline constexpr double DefaultPlateDPM = 9.2;
// The marks across a row of the distortion map's printout.
inline constexpr int MapMarkColumns = 51;

// The printed size of an image of DPM pixels per millimetre at Dpi dots per
// inch, so that 1 mm of plate is 1 mm on paper.
QSize TrueScaleSize(const QSize& Image, double DPM, int Dpi);
// The plate image drawn inverted from (0, 0) at true scale: what the copy
// mode source XOR destination gives on white paper, drawn as an image
// because printers ignore raster operations.
void PaintPlateImage(QPainter& Painter, const QImage& Image, double DPM);
// The marks of the distortion map (H rows of W linear pixel indices of a
// camera image CameraWidth pixels wide) scaled onto Page: MapMarkColumns
// marks a row, each a line from the raw pixel to its place and a circle of
// 4 device pixels around the place. Returns the marks drawn; none when the
// map has fewer than two rows or columns.
int PaintDistortionMap(QPainter& Painter, const QRect& Page, const TIntMatrix& Map, int CameraWidth);

}  // namespace zentrel
