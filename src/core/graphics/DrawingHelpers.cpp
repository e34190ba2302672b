/*
 * Draws lines, aligned text and point labels on a QPainter and fills images with one colour.
 * Alignment passes from the enum through integer codes to pixel offsets. Text is measured with the
 * painter's current font, so the font must be set before the call.
 */
#include "core/graphics/DrawingHelpers.h"

namespace zentrel {

namespace {

int AlignmentCode(TTextAlign align) {
    switch (align) {
        case TTextAlign::Center: return 1;
        case TTextAlign::Leading: return 0;
        case TTextAlign::Trailing: return 2;
    }
    return 0;
}

int AlignedOffset(int space, int used, int code) {
    // In a space of 100, a text of 40 starts at 30 centred or 60 trailing; a text of 140 centred
    // starts at -20.
    if (code == 1) return (space - used) / 2;
    if (code == 2) return space - used;
    return 0;
}

// Draws text with its top-left corner at (x, y).
void TextOut(QPainter& canvas, int x, int y, const QString& text) {
    // drawText takes the baseline, so the ascent is added to the top.
    canvas.drawText(QPoint(x, y + canvas.fontMetrics().ascent()), text);
}

}  // namespace

void CanvasLine(QPainter& canvas, const QPoint& p1, const QPoint& p2) { canvas.drawLine(p1, p2); }

void CanvasLineXY(QPainter& canvas, int x1, int y1, int x2, int y2) {
    canvas.drawLine(x1, y1, x2, y2);
}

void DrawTextAligned(QPainter& canvas, const QRect& rect, const QString& text, int horizontal,
                     int vertical) {
    const QFontMetrics metrics = canvas.fontMetrics();
    const int x = rect.left() + AlignedOffset(rect.width(), metrics.horizontalAdvance(text), horizontal);
    const int y = rect.top() + AlignedOffset(rect.height(), metrics.height(), vertical);
    canvas.save();
    if (canvas.brush().style() != Qt::NoBrush) canvas.fillRect(rect, canvas.brush());
    // Intersecting keeps the caller's own clip in force.
    canvas.setClipRect(rect, Qt::IntersectClip);
    TextOut(canvas, x, y, text);
    canvas.restore();
}

void CanvasTextAligned(QPainter& canvas, const QRect& rect, const QString& text,
                       TTextAlign horizontal, TTextAlign vertical, TColor colour) {
    QPen pen = canvas.pen();
    pen.setColor(ToQColor(colour));
    // The new pen colour stays on the painter after the call.
    canvas.setPen(pen);
    DrawTextAligned(canvas, rect, text, AlignmentCode(horizontal), AlignmentCode(vertical));
}

void DrawPointLabel(QPainter& canvas, const QString& text, int x, int y, const QRect& bounds) {
    const QString label = u' ' + text + u' ';
    const QFontMetrics metrics = canvas.fontMetrics();
    const int tw = metrics.horizontalAdvance(label);
    const int th = metrics.height();
    const int left = bounds.left();
    const int top = bounds.top();
    const int right = bounds.left() + bounds.width();
    const int bottom = bounds.top() + bounds.height();
    // Left is preferred. With bounds from 0 to 200, tw 40, th 10 and x 30, the label would start
    // at -20 and the right has more room, so textX becomes 40.
    const bool toRight = x - tw - th < left && x - left < right - x;
    const bool above = y - 2 * th >= top || y - top >= bottom - y;
    const int textX = toRight ? x + th : x - tw - th;
    const int textY = above ? y - 2 * th : y + th;
    const int lineX = toRight ? x + th : x - th;
    const int lineY = above ? y - th : y + th;

    canvas.save();
    canvas.setBrush(QColor(Qt::yellow));
    canvas.setPen(QPen(QColor(Qt::yellow)));
    canvas.drawLine(lineX, lineY, x, y);
    canvas.fillRect(QRect(textX, textY, tw, th), QColor(Qt::yellow));
    canvas.restore();
    // Drawn after restore, so the text has the caller's pen colour instead of yellow on yellow.
    TextOut(canvas, textX, textY, label);
}

void FillBitmapColor(QImage& bitmap, TColor colour) { bitmap.fill(ToQColor(colour)); }

void FillWholeBitmap(QImage& bitmap, TColor colour) { FillBitmapColor(bitmap, colour); }

}  // namespace zentrel
