#pragma once
// TScaler of the colony counter: keeps the unzoomed working copy of what the
// counter shows and draws every mark twice, on the copy in image pixels and
// on the zoomed picture of the image control at the current scale. Main
// thread only. (Unrelated to the numeric TScaler record of the core.)

#include "platform/PointTypes.h"

#include <QColor>
#include <QImage>
#include <QPoint>

class QLabel;

namespace zentrel::colonycount {

class TScaler {
public:
    // Scale 1.0 and an empty working copy; Image is not owned.
    explicit TScaler(QLabel& Image);

    double Scale() const { return fScale; }
    void SetScale(double Value) { fScale = Value; }
    // The unzoomed working copy.
    const QImage& Bitmap() const { return FBitmap; }
    // The zoomed picture as shown.
    const QImage& Picture() const { return FPicture; }

    // Takes a copy of Bitmap and shows it zoomed, the image control sized to it.
    void Draw(const QImage& Bitmap);
    void MoveTo(double x, double y);
    void MoveTo(const TPoint& p) { MoveTo(p.X, p.Y); }
    void LineTo(double x, double y);
    void LineTo(const TPoint& p) { LineTo(p.X, p.Y); }
    // The outline of a full circle on both pictures; the pen takes Color.
    void Circle(const TPoint& Center, int Radius, const QColor& Color);
    // The pen colour of both pictures.
    void SetPen(const QColor& Color) { FPen = Color; }
    // A position on the shown picture as an image pixel.
    TPoint Unscale(int x, int y) const;
    // Shows the zoomed picture in the image control again.
    void Repaint();

private:
    int Scaled(double v) const;

    double fScale = 1.0;
    QImage FBitmap;
    QImage FPicture;
    QLabel& Image;
    int fWidth = 0;
    int fHeight = 0;
    QColor FPen = Qt::black;
    QPoint FPicturePen;
    QPoint FBitmapPen;
};

}  // namespace zentrel::colonycount
