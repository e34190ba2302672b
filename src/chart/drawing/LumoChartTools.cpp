/*
 * Turns a double into axis text, measures it, places it and paints it, with small geometry, colour
 * and coordinate helpers beside that. FormatNumber takes the rounded digits and decimal exponent
 * from Digits and hands them to FixedText or MantissaText. NumberOut and NumberExtent both build
 * on that result and on the painter's current font, so the measured width matches the drawn text.
 * The two label functions measure first, then test for collisions, then print; the rectangle they
 * return serves as Prev for the next label.
 */
#include "chart/drawing/LumoChartTools.h"

#include "platform/Exceptions.h"

#include <QFontMetrics>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

constexpr int MaxDigits = 30;  // more significant digits than a double holds

// The significant digits of |x| rounded to precision digits (trailing zeros
// dropped) and the decimal exponent of the first; false when x has no digits.
bool Digits(double x, int precision, QString& digits, int& exponent) {
    if (!std::isfinite(x)) return false;
    // Zero has no significant digits; the exponent -1 sends it through the fixed branch of
    // FormatNumber, where FixedText prints "0".
    if (x == 0.0) {
        digits.clear();
        exponent = -1;
        return true;
    }
    char buffer[64];
    // The precision of the scientific format counts digits after the point, hence the minus one.
    // Rounding can raise the exponent: 9.996 at precision 3 gives 1.00e+01, so digits "1" and
    // exponent 1.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                                 std::min(precision, MaxDigits) - 1);
    if (r.ec != std::errc()) return false;
    const QString text = QString::fromLatin1(buffer, r.ptr - buffer);  // d.ddde+XX
    const qsizetype e = text.indexOf(u'e');
    digits = text.left(e).remove(u'.');
    exponent = text.mid(e + 1).toInt();
    while (digits.endsWith(u'0')) digits.chop(1);
    return true;
}

// The digit at 1-based position i, "0" past the end.
QChar DigitAt(const QString& digits, int i) {
    return i <= digits.size() ? digits[i - 1] : QChar(u'0');
}

// e is the exponent of the first digit and p the precision. Digits 25 with e = 0 and p = 3 give
// "2.50"; digits 123 with e = 3 give "1230", missing places filled with zeros. Below one nothing
// is padded at the end: digits 5 with e = -2 give "0.05".
QString FixedText(const QString& digits, int e, int p) {
    if (e < 0) {
        if (digits.isEmpty()) return "0";
        return "0." + QString(-e - 1, u'0') + digits;
    }
    QString text;
    for (int i = 1; i <= e + 1; ++i) text += DigitAt(digits, i);
    if (e < p - 1) {
        text += u'.';
        for (int i = e + 2; i <= p; ++i) text += DigitAt(digits, i);
    }
    return text;
}

// Needs at least one digit, which holds because zero is printed in fixed notation. Digits 123 give
// "1.23*". A lone 1 gives an empty text, so 100000 at precision 3 prints as a bare power of ten,
// while -100000 keeps "-1*".
QString MantissaText(const QString& digits, bool negative, int p) {
    QString text = negative ? "-" : "";
    text += digits[0];
    if (p > 1 && digits.size() > 1) text += u'.' + digits.mid(1, p - 1);
    text += u'*';
    return text == "1*" ? QString() : text;
}

// Three quarters of the size, in whole units. Qt reports -1 for a size that was not given in that
// unit, so the font is scaled in the unit it was set in.
QFont SmallFont(QFont font) {
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() * 3 / 4);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 3 / 4);
    return font;
}

const QString Base = "10";

// Formats x or raises EAssertionFailed with the message.
TNumberText FormatOrRaise(double x, int precision, const char* message) {
    const auto text = FormatNumber(x, precision);
    if (!text) throw EAssertionFailed(message);
    return *text;
}

// The extent of a number, or raises with the message.
QSize Extent(QPainter& Canvas, double x, int precision, const char* message) {
    if (precision <= 0) return QSize(0, 0);
    const TNumberText text = FormatOrRaise(x, precision, message);
    const QFontMetrics fm(Canvas.font());
    if (!text.Scientific) return QSize(fm.horizontalAdvance(text.Mantissa), fm.height());
    const QFontMetrics small(SmallFont(Canvas.font()));
    // The widths add up as NumberOut lays the parts out. The height is that of the normal font
    // alone; the exponent starts a quarter of it above Y and so sticks out at the top.
    return QSize(fm.horizontalAdvance(text.Mantissa) + fm.horizontalAdvance(Base) +
                     small.horizontalAdvance(text.Exponent),
                 fm.height());
}

int Right(const QRect& r) { return r.x() + r.width(); }

// One axis of KeepInside: the span lo .. hi moved inside low .. high; a span
// longer than the bounds gets the low edge and keeps its high one.
void KeepInsideAxis(double low, double high, double& lo, double& hi) {
    // With bounds 0 .. 10, a span 8 .. 13 becomes 5 .. 10, -2 .. 3 becomes 0 .. 5, and the too
    // long -3 .. 12 becomes 0 .. 12. The far end must be shifted first, since the shift is
    // computed from the old near end.
    if (hi - lo > high - low)
        lo = low;
    else if (lo < low)
        hi += low - lo, lo = low;
    else if (hi > high)
        lo -= hi - high, hi = high;
}

}  // namespace

std::optional<TNumberText> FormatNumber(double x, int precision) {
    if (precision <= 0) return TNumberText{};
    QString digits;
    int e = 0;
    if (!Digits(x, precision, digits, e)) return std::nullopt;
    const bool negative = x < 0;
    // At precision 3 the number 12345 has e = 4 and becomes "1.23*" with exponent 4; at precision
    // 5 it stays fixed as "12345".
    if (std::abs(e) < 4 || (0 < e && e < precision))
        return TNumberText{(negative ? "-" : "") + FixedText(digits, e, precision), QString(), false};
    return TNumberText{MantissaText(digits, negative, precision), QString::number(e), true};
}

void NumberOut(QPainter& Canvas, double x, int precision, int X, int Y) {
    if (precision <= 0) return;
    const TNumberText text = FormatOrRaise(x, precision, "NumberOut failed");
    const QFontMetrics fm(Canvas.font());
    Canvas.drawText(X, Y + fm.ascent(), text.Mantissa);
    if (!text.Scientific) return;
    const int baseX = X + fm.horizontalAdvance(text.Mantissa);
    Canvas.drawText(baseX, Y + fm.ascent(), Base);
    // Kept so that the caller gets its own font back after the small exponent; later measurements
    // depend on it.
    const QFont font = Canvas.font();
    Canvas.setFont(SmallFont(font));
    const QFontMetrics small(Canvas.font());
    const int top = Y - fm.height() / 4;
    Canvas.drawText(baseX + fm.horizontalAdvance(Base), top + small.ascent(), text.Exponent);
    Canvas.setFont(font);
}

QSize NumberExtent(QPainter& Canvas, double x, int precision) {
    return Extent(Canvas, x, precision, "NumberExtent failed");
}

QRect DrawHorLabel(QPainter& Canvas, int X, int Y, int halign, int valign, double x, int precision,
                   const QRect& Bounds, const QRect& Prev, const QRect& ZeroRect) {
    try {
        const QSize size = NumberExtent(Canvas, x, precision);
        QPoint origin = AlignedOrigin(X, Y, halign, valign, size);
        if (Bounds.width() > 0) {
            // The right edge is corrected before the left, so a label wider than Bounds starts at
            // the left edge and runs over the right one.
            if (origin.x() + size.width() > Right(Bounds)) origin.setX(Right(Bounds) - size.width());
            if (origin.x() < Bounds.left()) origin.setX(Bounds.left());
        }
        // With Prev ending at 100 the label must start at 109 or later. An empty Prev is tested in
        // the same way, by its left edge plus width.
        if (origin.x() <= Right(Prev) + 8) return Prev;
        const QRect label(origin, size);
        const bool nearZero = ZeroRect.width() > 0 && !(Right(ZeroRect) + 8 < label.left()) &&
                              !(Right(label) + 8 < ZeroRect.left());
        // A number too close to the zero label is not printed, yet its rectangle is returned and
        // so still holds back the next label.
        if (!nearZero) NumberOut(Canvas, x, precision, origin.x(), origin.y());
        return label;
    } catch (const EAssertionFailed&) {
        return Prev;
    }
}

QRect DrawVertLabel(QPainter& Canvas, int X, int Y, int halign, int valign, double x, int precision,
                    const QRect& Bounds, const QRect& Prev, const QRect& ZeroRect) {
    Q_UNUSED(Bounds);
    try {
        const QSize size = NumberExtent(Canvas, x, precision);
        const QPoint origin = AlignedOrigin(X, Y, halign, valign, size);
        // The label must end above the top of Prev, so labels have to be placed from the bottom
        // upwards. A Prev of height 0 stands for no previous label.
        if (!(origin.y() + size.height() < Prev.top() || Prev.height() == 0)) return Prev;
        const QRect label(origin, size);
        // The zero label may overlap ZeroRect, its own place; the tolerance accepts a zero that
        // carries a rounding error.
        const bool isZero = std::fabs(x) <= 1e-12;
        if (isZero || !label.intersects(ZeroRect)) NumberOut(Canvas, x, precision, origin.x(), origin.y());
        return label;
    } catch (const EAssertionFailed&) {
        return Prev;
    }
}

QPoint AlignedOrigin(int X, int Y, int halign, int valign, QSize size) {
    // For X = 100 and a width of 40, the left edge is 100, 80 or 60 for halign 0, 1 or 2.
    const int x = halign == 1 ? X - size.width() / 2 : halign == 2 ? X - size.width() : X;
    const int y = valign == 1 ? Y - size.height() / 2 : valign == 2 ? Y - size.height() : Y;
    return QPoint(x, y);
}

void AlignedTextOut(QPainter& Canvas, int X, int Y, int halign, int valign, const QString& text) {
    const QFontMetrics fm(Canvas.font());
    const QPoint origin = AlignedOrigin(X, Y, halign, valign, QSize(fm.horizontalAdvance(text), fm.height()));
    Canvas.drawText(origin.x(), origin.y() + fm.ascent(), text);
}

TColor ContrastColor(TColor colour) {
    // Green weighs most: pure green reaches 0.7152 and gets black, pure red only 0.2126 and gets
    // white.
    const float luminance =
        float((0.2126 * RedOf(colour) + 0.7152 * GreenOf(colour) + 0.0722 * BlueOf(colour)) / 255.0);
    return luminance > 0.5f ? 0u : 0xFFFFFFu;
}

void DrawLine(QPainter& Canvas, int x1, int y1, int x2, int y2) {
    Canvas.drawLine(x1, y1, x2, y2);
}

void KeepInside(const QRectF& Bounds, QRectF& R) {
    double left = R.left(), right = R.right(), top = R.top(), bottom = R.bottom();
    KeepInsideAxis(Bounds.left(), Bounds.right(), left, right);
    KeepInsideAxis(Bounds.top(), Bounds.bottom(), top, bottom);
    R.setCoords(left, top, right, bottom);
}

void CartesianToPolar(double x, double y, double& r, double& theta) {
    r = std::sqrt(x * x + y * y);
    theta = std::atan2(y, x);
    // atan2 answers -pi .. pi, so the lower half plane is turned up by a full circle: (0, -1)
    // gives 3/2 pi instead of -pi/2.
    if (theta < 0) theta += 2 * std::numbers::pi;
}

void PolarToCartesian(double r, double theta, double& x, double& y) {
    x = r * std::cos(theta);
    y = r * std::sin(theta);
}

double Power10(double x) {
    return std::exp(x * std::numbers::ln10);
}

}  // namespace zentrel
