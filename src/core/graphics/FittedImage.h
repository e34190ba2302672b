#pragma once
// Drawing an image fitted into a frame, with a cross and markers on top, and
// thumbnails.
//
// Rectangles: a frame is a QRect whose right() and bottom() are inclusive; a
// target is the QRect the image is stretched into (left, top, width, height).
// Image point (x, y) maps to (target left + round(x * scale), target top +
// round(y * scale)). Fit modes: 0 centred, 1 top-left; any other mode leaves
// the target unwritten. Crosses are drawn by exclusive or, so drawing one twice
// restores the picture.

#include "core/graphics/ColorTypes.h"

#include <QByteArray>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

class QLabel;

namespace zentrel {

// The scale that fits a width x height image into the frame, and the target.
double FitRect(QSize image, const QRect& frame, int mode, QRect& target);
inline double FitRect(const QImage& bitmap, const QRect& frame, int mode, QRect& target) {
    return FitRect(bitmap.size(), frame, mode, target);
}

// FitRect, then the image stretched into the target on the painter.
double StretchFitted(const QImage& bitmap, QPainter& canvas, const QRect& frame, int mode);
QRect StretchFittedRect(const QImage& bitmap, QPainter& canvas, const QRect& frame, int mode);

// Fits the image into the whole target image, fills the uncovered margins white,
// stretches the image in, draws an exclusive-or cross at the mapped cross point
// and then a yellow dot of radius 5 at the mapped marker point (each unless
// (0, 0)), so the marker covers the cross.
// Answers the scale and, when asked, the target rectangle.
double DrawImageFitted(const QImage& bitmap, QImage& target, int mode, int crossX = 0, int crossY = 0,
                       QRect* targetRect = nullptr, int markerX = 0, int markerY = 0);

// White lines through (x, y), across the whole image, drawn by exclusive or on
// the pixel bytes (8, 24 and 32-bit images).
void DrawXorCross(QImage& bitmap, int x, int y);

// A grey size x size image with the image fitted in, centred; blank (white)
// without an image.
QImage MakeThumbnail(const QImage& bitmap, int size);
// MakeThumbnail as a grey-scale JPEG of quality 75.
QByteArray ThumbnailJpeg(const QImage& bitmap, int size);

// Fills the target white and draws the graphic centred in the largest rectangle
// of its proportions that fits.
void DrawGraphicFitted(const QImage& graphic, QImage& bitmap);
// Sizes the label's picture to the label, then DrawGraphicFitted.
void ShowGraphicInImage(const QImage& graphic, QLabel& image);

// An image placed in a frame on a paint device. It draws on any canvas: an
// 8-bit image canvas, which Qt's painter refuses, is drawn on through a 32-bit
// copy whose rounded channel means become its bytes again.
struct TFittedImage {
    QImage Bitmap;
    double Scale = 1.0;
    QRect Target;
    QPaintDevice* Canvas = nullptr;  // not owned
    QRect Frame;

    // Stores the three; scale and target as FitRect computes them.
    void SetupOnCanvas(const QImage& bitmap, QPaintDevice* canvas, const QRect& frame, int mode);
    // Set up on the whole of the target image.
    void Setup(const QImage& bitmap, QImage& target, int mode);

    QPoint MapPoint(double x, double y) const;
    // The frame filled white, then the image stretched into the target.
    void Draw();
    // White exclusive-or lines through the centre of the target, across it.
    void DrawCross();
    // A filled circle of radius 5 around the mapped point; nothing for (0, 0).
    void DrawMarker(double x, double y, TColor colour);
    // A circle of the image radius times the scale around the target's centre.
    void DrawCircle(double radius, TColor colour);

private:
    // (left + round(width / 2), top + round(height / 2)) of the target.
    QPoint TargetCentre() const;
};

}  // namespace zentrel
