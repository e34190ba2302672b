#pragma once
// Drawing shortcuts on a QPainter (the canvas) and on QImage bitmaps. Text is
// drawn in the painter's pen colour (the canvas font colour) on its brush.

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include "core/graphics/ColorTypes.h"

namespace zentrel {

// The platform's text alignment: centre, leading (left or top), trailing.
enum class TTextAlign { Center, Leading, Trailing };

void CanvasLine(QPainter& canvas, const QPoint& p1, const QPoint& p2);
void CanvasLineXY(QPainter& canvas, int x1, int y1, int x2, int y2);
// horizontal: 0 left, 1 centre, 2 right; vertical: 0 top, 1 centre, 2 bottom.
// The rectangle is filled with the brush (unless it is NoBrush) and the text is
// drawn with its top-left at the aligned place, clipped to the rectangle.
void DrawTextAligned(QPainter& canvas, const QRect& rect, const QString& text, int horizontal,
                     int vertical);
// Sets the text colour, then DrawTextAligned.
void CanvasTextAligned(QPainter& canvas, const QRect& rect, const QString& text,
                       TTextAlign horizontal, TTextAlign vertical, TColor colour);
// " text " on a yellow label beside (x, y) with a yellow line from the label to
// the point; the label goes where it fits inside bounds.
void DrawPointLabel(QPainter& canvas, const QString& text, int x, int y, const QRect& bounds);
// Fill every pixel with the colour (for 8-bit images: its entry in the colour table).
void FillBitmapColor(QImage& bitmap, TColor colour);
void FillWholeBitmap(QImage& bitmap, TColor colour);

}  // namespace zentrel
