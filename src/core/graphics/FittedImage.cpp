/*
 * Places an image inside a frame and paints it there, optionally with a cross, a marker or a
 * circle on top. FitRect computes one scale and one target rectangle, and the overlays map their
 * points with those same numbers, so they stay aligned with the picture. Painting on an image
 * handed in goes through PaintOn, which takes 8-bit images on a 32-bit detour, while crosses on
 * images of a known pixel format invert the stored bytes directly. TFittedImage keeps the fit
 * between calls: set it up before drawing, and call Draw before the overlays, because it repaints
 * the whole frame.
 */
#include "core/graphics/FittedImage.h"

#include "core/windows/ControlHelpers.h"
#include "core/graphics/DrawingHelpers.h"
#include "core/graphics/mycommon.h"
#include "platform/Rounding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <algorithm>
#include <functional>

namespace zentrel {

namespace {

// A rectangle given by its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
    // Exclusive edges give the size by plain subtraction, whereas QRect::right() is left + width -
    // 1: edges 10 and 30 make width 20 and right() 29.
    return QRect(left, top, right - left, bottom - top);
}

// Paints on the image; an 8-bit grey image is painted through a 32-bit copy
// whose rounded channel means become its bytes again.
void PaintOn(QImage& image, const std::function<void(QPainter&)>& paint) {
    if (PixelBits(image) != 8) {
        QPainter painter(&image);
        paint(painter);
        return;
    }
    // The copy shows the pixels through the colour table, but what is written back are grey values
    // stored as bytes. With a grey ramp as table an untouched pixel survives the trip: grey 100
    // returns as (300 + 1) / 3 = 100.
    QImage colour = image.convertToFormat(QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the copy is read.
        QPainter painter(&colour);
        paint(painter);
    }
    // The step through BGR888 is needed because BitmapToByteMatrix reads 32-bit images as all 0.
    // ByteMatrixToBitmap then gives the image a new pixel buffer of the same size, format and
    // colour table, so scanLine pointers taken earlier are stale, while a pointer to the QImage
    // itself stays valid.
    ByteMatrixToBitmap(BitmapToByteMatrix(colour.convertToFormat(QImage::Format_BGR888)), image);
}

// Paints on the canvas; an image canvas goes through PaintOn, so that 8-bit
// images, which Qt's painter refuses, are painted too.
void PaintOnCanvas(QPaintDevice* canvas, const std::function<void(QPainter&)>& paint) {
    if (canvas->devType() == QInternal::Image) {
        PaintOn(*static_cast<QImage*>(canvas), paint);
        return;
    }
    QPainter painter(canvas);
    paint(painter);
}

// Inverts every byte of the pixel at (x, y) that carries colour.
void XorPixel(QImage& bitmap, int bits, int x, int y) {
    // Needs x and y inside the image; the callers clip first.
    uchar* p = bitmap.scanLine(y) + (bits / 8) * x;
    // The limit of 3 spares the fourth byte of a 32-bit pixel, which must stay 0xFF in
    // Format_RGB32.
    for (int i = 0; i < std::min(bits / 8, 3); ++i) p[i] ^= 0xFF;
}

// Exclusive-or lines on the pixel bytes: column x over rows top .. bottom - 1,
// row y over columns left .. right - 1, each clipped to the image.
void XorColumn(QImage& bitmap, int bits, int x, int top, int bottom) {
    if (x < 0 || x >= bitmap.width()) return;
    for (int y = std::max(top, 0); y < std::min(bottom, bitmap.height()); ++y) XorPixel(bitmap, bits, x, y);
}

void XorRow(QImage& bitmap, int bits, int y, int left, int right) {
    if (y < 0 || y >= bitmap.height()) return;
    for (int x = std::max(left, 0); x < std::min(right, bitmap.width()); ++x) XorPixel(bitmap, bits, x, y);
}

void FillWhite(QPainter& painter, const QRect& r) {
    painter.fillRect(r, Qt::white);
}

}  // namespace

double FitRect(QSize image, const QRect& frame, int mode, QRect& target) {
    const int W = image.width(), H = image.height();
    const int fw = frame.width(), fh = frame.height();
    // An empty image or frame would divide by zero or give a meaningless scale, so it yields an
    // empty target and scale 1.
    if (W <= 0 || H <= 0 || fw <= 0 || fh <= 0) {
        target = QRect(0, 0, 0, 0);
        return 1.0;
    }
    // The smaller ratio makes the whole image fit: 200 x 100 in a 100 x 100 frame gives min(0.5,
    // 1) = 0.5.
    const double scale = std::min(double(fw) / W, double(fh) / H);
    const int L = frame.left(), T = frame.top();
    if (mode == 0) {
        // Both edges are rounded from the frame's centre, not the left edge and a width. In the
        // example above the half sizes are 50 and 25, so the target spans columns 0 to 100 and
        // rows 25 to 75, exclusive at the end.
        const double w2 = W * scale / 2, h2 = H * scale / 2;
        target = Edges(L + int(Round(fw / 2.0 - w2)), T + int(Round(fh / 2.0 - h2)),
                       L + int(Round(fw / 2.0 + w2)), T + int(Round(fh / 2.0 + h2)));
    } else if (mode == 1) {
        target = Edges(L, T, L + int(Round(W * scale)), T + int(Round(H * scale)));
    }
    return scale;
}

double StretchFitted(const QImage& bitmap, QPainter& canvas, const QRect& frame, int mode) {
    QRect target;
    const double scale = FitRect(bitmap, frame, mode, target);
    canvas.drawImage(target, bitmap);
    return scale;
}

QRect StretchFittedRect(const QImage& bitmap, QPainter& canvas, const QRect& frame, int mode) {
    QRect target;
    FitRect(bitmap, frame, mode, target);
    canvas.drawImage(target, bitmap);
    return target;
}

double DrawImageFitted(const QImage& bitmap, QImage& target, int mode, int crossX, int crossY,
                       QRect* targetRect, int markerX, int markerY) {
    QRect t;
    const double scale = FitRect(bitmap, target.rect(), mode, t);
    const int W = target.width(), H = target.height();
    auto map = [&](int x, int y) {
        return QPoint(t.left() + int(Round(x * scale)), t.top() + int(Round(y * scale)));
    };
    PaintOn(target, [&](QPainter& painter) {
        const int r = t.left() + t.width(), b = t.top() + t.height();
        // The fit fills the frame in one direction, so a centred image has margins either left and
        // right or above and below. The rectangles start at -1 and rely on the painter to clip
        // them.
        if (t.left() > 0) {
            FillWhite(painter, Edges(-1, -1, t.left(), H));
            FillWhite(painter, Edges(r, -1, W, H));
        } else if (t.top() > 0) {
            FillWhite(painter, Edges(-1, -1, W, t.top()));
            FillWhite(painter, Edges(-1, b, W, H));
        }
        // A top-left fit has its target at (0, 0), so neither branch above runs and the margin
        // lies only to the right or below.
        if (mode == 1) {
            if (r < W)
                FillWhite(painter, Edges(r, -1, W, H));
            else if (b < H)
                FillWhite(painter, Edges(-1, b, W, H));
        }
        painter.drawImage(t, bitmap);
    });
    // The cross first: the marker covers it.
    if (crossX != 0 || crossY != 0) {
        // The cross must follow the painting, which would otherwise cover it, and it works on the
        // target's bytes outside PaintOn.
        const QPoint c = map(crossX, crossY);
        DrawXorCross(target, c.x(), c.y());
    }
    if (markerX != 0 || markerY != 0) {
        // On an 8-bit target the yellow dot ends as the mean of its channels, (255 + 255 + 0 + 1)
        // / 3 = 170.
        PaintOn(target, [&](QPainter& painter) {
            painter.setPen(Qt::yellow);
            painter.setBrush(Qt::yellow);
            painter.drawEllipse(map(markerX, markerY), 5, 5);
        });
    }
    if (targetRect) *targetRect = t;
    return scale;
}

void DrawXorCross(QImage& bitmap, int x, int y) {
    const int bits = PixelBits(bitmap);
    if (bits == 0) return;
    // Two separate lines, as a pen in exclusive-or mode draws them: the pixel
    // where they cross is inverted twice.
    XorColumn(bitmap, bits, x, 0, bitmap.height());
    XorRow(bitmap, bits, y, 0, bitmap.width());
}

QImage MakeThumbnail(const QImage& bitmap, int size) {
    QImage thumb = CreateTintedGreyBitmap(MakeColor(255, 255, 255), size, size);
    // Without an image the thumbnail stays white, because CreateTintedGreyBitmap fills it with
    // entry 255.
    if (!bitmap.isNull()) DrawImageFitted(bitmap, thumb, 0);
    return thumb;
}

QByteArray ThumbnailJpeg(const QImage& bitmap, int size) {
    // The thumbnail's table holds equal channels, so Qt's weighted grey conversion leaves the
    // values as they are.
    const QImage grey = MakeThumbnail(bitmap, size).convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    // The buffer writes into the array through a pointer, so the array has to outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    writer.setOptimizedWrite(true);
    writer.write(grey);
    return bytes;
}

void DrawGraphicFitted(const QImage& graphic, QImage& bitmap) {
    QRect target;
    FitRect(graphic, bitmap.rect(), 0, target);
    // The whole image is whitened first, so no margins need computing here.
    FillWholeBitmap(bitmap, MakeColor(255, 255, 255));
    PaintOn(bitmap, [&](QPainter& painter) { painter.drawImage(target, graphic); });
}

void ShowGraphicInImage(const QImage& graphic, QLabel& image) {
    QImage picture(image.size(), QImage::Format_RGB32);
    DrawGraphicFitted(graphic, picture);
    SetImageBitmap(image, picture);
}

// Keeps only a pointer to the canvas, which must outlive the drawing calls. The fit is computed
// once, so a changed image, frame or canvas size needs a new setup. A mode other than 0 or 1
// leaves the previous Target in place.
void TFittedImage::SetupOnCanvas(const QImage& bitmap, QPaintDevice* canvas, const QRect& frame, int mode) {
    Bitmap = bitmap;
    Canvas = canvas;
    Frame = frame;
    Scale = FitRect(bitmap, frame, mode, Target);
}

void TFittedImage::Setup(const QImage& bitmap, QImage& target, int mode) {
    SetupOnCanvas(bitmap, &target, target.rect(), mode);
}

QPoint TFittedImage::MapPoint(double x, double y) const {
    return QPoint(Target.left() + int(Round(x * Scale)), Target.top() + int(Round(y * Scale)));
}

void TFittedImage::Draw() {
    PaintOnCanvas(Canvas, [&](QPainter& painter) {
        FillWhite(painter, Frame);
        painter.drawImage(Target, Bitmap);
    });
}

QPoint TFittedImage::TargetCentre() const {
    // Round takes ties to even, so a target 5 wide has its centre 2 columns from the left and one
    // 7 wide has it 4 columns from the left.
    return QPoint(Target.left() + int(Round(Target.width() / 2.0)),
                  Target.top() + int(Round(Target.height() / 2.0)));
}

void TFittedImage::DrawCross() {
    const QPoint c = TargetCentre();
    const int right = Target.left() + Target.width(), bottom = Target.top() + Target.height();
    if (Canvas->devType() == QInternal::Image) {
        auto& image = *static_cast<QImage*>(Canvas);
        // Lines stay within the target here, unlike those of DrawXorCross. An image whose format
        // PixelBits does not know falls through to the painter.
        if (const int bits = PixelBits(image)) {
            XorColumn(image, bits, c.x(), Target.top(), bottom);
            XorRow(image, bits, c.y(), Target.left(), right);
            return;
        }
    }
    QPainter painter(Canvas);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1));
    // drawLine includes its end point, hence the - 1 on the exclusive edges.
    painter.drawLine(c.x(), Target.top(), c.x(), bottom - 1);
    painter.drawLine(Target.left(), c.y(), right - 1, c.y());
}

void TFittedImage::DrawMarker(double x, double y, TColor colour) {
    if (x == 0 && y == 0) return;
    PaintOnCanvas(Canvas, [&](QPainter& painter) {
        painter.setPen(ToQColor(colour));
        painter.setBrush(ToQColor(colour));
        // The radius is in canvas pixels and does not grow with the scale.
        painter.drawEllipse(MapPoint(x, y), 5, 5);
    });
}

void TFittedImage::DrawCircle(double radius, TColor colour) {
    // The radius is given in image pixels: 100 at scale 0.5 draws 50 canvas pixels.
    const int r = int(Round(radius * Scale));
    PaintOnCanvas(Canvas, [&](QPainter& painter) {
        painter.setPen(ToQColor(colour));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(TargetCentre(), r, r);
    });
}

}  // namespace zentrel
