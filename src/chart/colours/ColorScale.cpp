/*
 * Turns values into colours of a ramp and draws a labelled bar, a strip or a histogram with them.
 * SetMinMax fixes the range that GetColor, ColorIndices and the bar's labels read. When a widget
 * is attached, the object filters its paint events and draws AsBitmap there, and SetMinMax asks
 * for a repaint. DensityMap and HistoMap call SetMinMax themselves, so both replace the range, and
 * with it the bar's labels.
 */
#include "chart/colours/ColorScale.h"

#include "core/numerics/NumericTools.h"
#include "core/graphics/RampColor.h"
#include "platform/Rounding.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

constexpr int LastEntry = RampLength - 1;

// Position k of n spread over positions 0 .. m - 1, rounded; 0 when n is 1.
int Spread(int k, int n, int m) {
    // The ends map to the ends; for n = 6 and m = 3 the positions 0 .. 5 give 0, 0, 1, 1, 2, 2.
    return n <= 1 ? 0 : int(Round(double(k) * (m - 1) / (n - 1)));
}

}  // namespace

TColorScale::TColorScale(QWidget* Im, bool AbsValues) : img(Im), AbsValues(AbsValues) {
    // The widget is held by a plain pointer, so it must live for as long as SetMinMax is called.
    if (img) img->installEventFilter(this);
}

void TColorScale::SetMinMax(double amin, double amax) {
    Inverted = amin > amax;
    MinValue = std::min(amin, amax);
    MaxValue = std::max(amin, amax);
    if (img) img->update();
}

// An int argument picks this overload and is a ramp position; a data value must be passed as a
// double.
TColor TColorScale::GetColor(int Index) const {
    const int i = std::clamp(Index, 0, LastEntry);
    return RampEntry(Inverted ? LastEntry - i : i);
}

TColor TColorScale::GetColor(double Value) const {
    const double v = AbsValues ? std::fabs(Value) : Value;
    if (!Inverted && std::fabs(v) <= 1e-12 && MinValue > 0) return 0xFFFFFFFFu;
    return RampColor(v, MinValue, MaxValue, Inverted);
}

TIntVector TColorScale::ColorIndices(const TDoubleVector& V) const {
    TIntVector result(V.size(), 0);
    if (MinValue == MaxValue) return result;
    for (std::size_t i = 0; i < V.size(); ++i) {
        // std::clamp needs MinValue <= MaxValue, which SetMinMax ensures by ordering the two.
        const double v = std::clamp(V[i], MinValue, MaxValue);
        result[i] = int(Round((v - MinValue) * LastEntry / (MaxValue - MinValue)));
    }
    return result;
}

QString TColorScale::LabelText(double value) const {
    const QString overflow = "Overflow";
    double shown = value;
    if (ValueFunction == TValueFunction::vfSinH) {
        // sinh(22) is about 1.79e9 and 10 to the 9.3 about 2.0e9, so both limits keep the rounded
        // number below 2^31.
        if (std::fabs(value) >= 22) return overflow;
        shown = std::sinh(value);
    } else if (ValueFunction == TValueFunction::vfExp10) {
        if (std::fabs(value) >= 9.3) return overflow;
        shown = std::pow(10.0, value);
    }
    return QString::number(Round(shown)) + Units;
}

QImage TColorScale::AsBitmap(int w, int h) const {
    QImage bitmap(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    if (bitmap.isNull()) return bitmap;
    bitmap.fill(Qt::white);
    QPainter canvas(&bitmap);
    const QFontMetrics fm(canvas.font());
    const int th = fm.height();
    // With h = 220 and th = 20, e is 20 and the eleven label boxes start at 0, 20 .. 200, the last
    // one ending on the bottom row.
    const double e = (h - th) / 10.0;
    for (int y = 0; y < h; ++y) {
        canvas.setPen(QPen(ToQColor(RampColor(h - 1 - y, 0, h - 1 - th, false)), 1));
        canvas.drawLine(0, y, w - 1, y);
    }
    for (int i = 0; i <= 10; ++i) {
        canvas.setPen(QPen(Qt::white, 1));
        const int tick = int(Round(i * e + th));
        canvas.drawLine(0, tick, w - 1, tick);
        const QString text = LabelText(MinValue + (10 - i) / 10.0 * (MaxValue - MinValue));
        const int y0 = int(Round(i * e));
        const int boxWidth = i == 0 ? w : fm.horizontalAdvance(text) + 3;
        const QRect box((w - boxWidth) / 2, y0, boxWidth, th);
        canvas.setPen(ToQColor(~RampColor(h - 1 - box.top(), 0, h - 1, false)));
        canvas.drawText(box, Qt::AlignCenter, text);
    }
    return bitmap;
}

QImage TColorScale::DensityMap(const QRect& r, const TDoubleVector& v) {
    if (r.width() <= 0) return QImage();
    QImage bitmap(r.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    SetMinMax(0, DoubleVectorMax(v));
    const int w = r.width(), n = static_cast<int>(v.size());
    QPainter canvas(&bitmap);
    auto column = [&](int x, double value) {
        canvas.setPen(value == 0 ? QColor(Qt::white) : ToQColor(GetColor(value)));
        canvas.drawLine(x, 0, x, bitmap.height() - 1);
    };
    if (n == 0) return bitmap;
    if (n < w) {
        // Going through the columns leaves no gap when the values are few. In the other branch
        // several values can fall on one column, and the last one drawn stays.
        for (int c = 0; c < w; ++c) column(c, v[Spread(c, w, n)]);
    } else {
        for (int i = 0; i < n; ++i) column(Spread(i, n, w), v[i]);
    }
    return bitmap;
}

QImage TColorScale::HistoMap(const QRect& r, const TDoubleVector& v, TColor BackgroundColor) {
    if (r.width() <= 0 || r.height() <= 0) return QImage();
    QImage bitmap(r.size(), QImage::Format_RGB32);
    bitmap.fill(ToQColor(BackgroundColor));
    const double mx = DoubleVectorMax(v);
    SetMinMax(0, mx);
    const int w = r.width(), h = r.height(), n = static_cast<int>(v.size());
    // A histogram without a positive value is drawn flat along the bottom;
    // a value that is no number counts as 0.
    auto y = [&](int i) {
        // The largest value gives 0, the top row, and a zero gives h; with h = 100 and mx = 50, a
        // value of 20 gives 60.
        return int(Round(h * (1 - (mx == 0 || std::isnan(v[i]) ? 0 : v[i] / mx))));
    };
    QPainter canvas(&bitmap);
    QPoint from(0, n > 0 ? y(0) : h);
    for (int i = 0; i < n; ++i) {
        const QPoint to(Spread(i, n, w), y(i));
        canvas.setPen(ToQColor(GetColor(v[i])));
        canvas.drawLine(from, to);
        from = to;
    }
    return bitmap;
}

bool TColorScale::eventFilter(QObject* watched, QEvent* event) {
    if (watched != img || event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
    QPainter canvas(img);
    canvas.fillRect(img->rect(), Qt::white);
    canvas.drawImage(0, 0, AsBitmap(img->width(), img->height()));
    // Returning true ends the event here, so the widget's own painting does not run over the bar.
    return true;
}

}  // namespace zentrel
