#pragma once
// Drawing services of the chart: axis numbers with superscript powers of ten
// and their placement without collisions, text alignment, a contrast colour
// and polar and rectangle helpers. The chart's colour bar is in
// LumoChartGammaScale.h. Main thread only (painting).
//
// Rectangles are QRect; where the placement rules speak of a right or bottom
// edge they mean the exclusive one, left + width and top + height.

#include "chart/colours/ColorTools.h"
#include "core/graphics/ColorTypes.h"

#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>

namespace zentrel {

// The shapes of the chart's gates.
enum class TLumoShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle, stCross };

// A number as the axes print it: either one fixed text (Exponent empty), or
// in scientific notation a mantissa text ("1.23*", empty for a plain power of
// ten) followed by the base "10" and the exponent written small and raised.
struct TNumberText {
    QString Mantissa;
    QString Exponent;
    bool Scientific = false;
    friend bool operator==(const TNumberText&, const TNumberText&) = default;
};

// x rounded to precision significant digits; fixed notation when the decimal
// exponent e of the first digit has |e| < 4 or 0 < e < precision. Nothing for
// a number without digits (infinite or not a number). A precision of 0 or less
// gives an empty text.
std::optional<TNumberText> FormatNumber(double x, int precision);

// Prints x with its top-left corner at (X, Y) in the painter's font; raises
// EAssertionFailed "NumberOut failed" when x cannot be formatted.
void NumberOut(QPainter& Canvas, double x, int precision, int X, int Y);
// The extent NumberOut would cover; raises "NumberExtent failed" likewise.
QSize NumberExtent(QPainter& Canvas, double x, int precision);

// Places and prints one axis number, skipping it when it would crowd the
// previous one (Prev) or the zero label (ZeroRect); answers the new label's
// rectangle, or Prev when the number was not placed.
QRect DrawHorLabel(QPainter& Canvas, int X, int Y, int halign, int valign, double x, int precision,
                   const QRect& Bounds, const QRect& Prev, const QRect& ZeroRect);
QRect DrawVertLabel(QPainter& Canvas, int X, int Y, int halign, int valign, double x, int precision,
                    const QRect& Bounds, const QRect& Prev, const QRect& ZeroRect);

// The top-left corner of an item of the given size whose reference point is
// (X, Y): halign 0 left, 1 centre, 2 right edge; valign 0 top, 1 middle,
// 2 bottom; any other value counts as 0.
QPoint AlignedOrigin(int X, int Y, int halign, int valign, QSize size);
void AlignedTextOut(QPainter& Canvas, int X, int Y, int halign, int valign, const QString& text);

// Black when the colour's luminance exceeds one half, else white.
TColor ContrastColor(TColor colour);
void DrawLine(QPainter& Canvas, int x1, int y1, int x2, int y2);
// Moves R inside Bounds per axis; an R larger than Bounds gets Bounds' low edge.
void KeepInside(const QRectF& Bounds, QRectF& R);
// 0 <= theta < 2 pi.
void CartesianToPolar(double x, double y, double& r, double& theta);
void PolarToCartesian(double r, double theta, double& x, double& y);
// 10 to the power x, as exp(x ln 10).
double Power10(double x);

}  // namespace zentrel
