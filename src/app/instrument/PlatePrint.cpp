/*
 * Converts between image pixels, millimetres and device dots to paint the two printouts. The plate
 * image is scaled by physical size, the distortion map by whatever fits the page.
 */
#include "app/instrument/PlatePrint.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "platform/Rounding.h"

namespace zentrel {

// DPM divides, so it must be above zero. 920 pixels at 9.2 per mm are 100 mm, or 1000 dots at 254
// dpi.
QSize TrueScaleSize(const QSize& Image, double DPM, int Dpi) {
    const auto dots = [&](int pixels) { return RoundToInt32(pixels / DPM / 25.4 * Dpi); };
    return {dots(Image.width()), dots(Image.height())};
}

void PaintPlateImage(QPainter& Painter, const QImage& Image, double DPM) {
    // Converted first, since inverting a palette image would flip its indices, not its colours.
    QImage inverted = Image.convertToFormat(QImage::Format_RGB32);
    inverted.invertPixels();
    const QSize size = TrueScaleSize(Image.size(), DPM, Painter.device()->logicalDpiX());
    Painter.drawImage(QRect(QPoint(0, 0), size), inverted);
}

int PaintDistortionMap(QPainter& Painter, const QRect& Page, const TIntMatrix& Map, int CameraWidth) {
    // W and H count the steps between entries: 101 columns and 51 rows give 100 and 50, a mark
    // every 2 entries and 26 rows of marks.
    const int W = Map.empty() ? 0 : static_cast<int>(Map.front().size()) - 1;
    const int H = static_cast<int>(Map.size()) - 1;
    if (W <= 0 || H <= 0 || CameraWidth <= 0) return 0;
    const double s = std::min(double(Page.width()) / W, double(Page.height()) / H);
    const double t = double(W) / (MapMarkColumns - 1);
    Painter.setPen(QPen(Qt::black, 0));
    Painter.setBrush(Qt::NoBrush);
    int marks = 0;
    // Trunc(H / t) in integers: in floating point 7 / (7 / 50) gives 49.999...
    const int rows = H * (MapMarkColumns - 1) / W;
    for (int i = 0; i <= rows; ++i) {
        const double y = i * t;
        const TIntVector& row = Map[std::min<size_t>(RoundToInt32(y), Map.size() - 1)];
        for (int j = 0; j < MapMarkColumns; ++j) {
            const double x = j * t;
            const int v = row[std::min<size_t>(RoundToInt32(x), row.size() - 1)];
            const QPointF place(s * x, s * y);
            // With a camera width of 640, entry 1290 is column 10 of row 2.
            Painter.drawLine(QPointF(s * (v % CameraWidth), s * (v / CameraWidth)), place);
            Painter.drawEllipse(place, 4.0, 4.0);
            ++marks;
        }
    }
    return marks;
}

}  // namespace zentrel
