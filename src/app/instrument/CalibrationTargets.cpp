/*
 * Draws calibration and test plate targets with a QPainter, at true size for a given resolution.
 * Positions are kept in millimetres and turned into device pixels by MMToPixels. DrawTargets takes
 * the centres from TargetCentres and calls DrawTarget for each; that builds a TTargetFrame and
 * passes it to the routine for the chosen kind. The two calibration kinds take their dot rings
 * from CalibrationRings for the given model, while the other two use square grids and ignore the
 * model.
 */
#include "app/instrument/CalibrationTargets.h"

#include <QFont>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "database/constants/Constants1.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// One target's frame in device pixels: its centre, the millimetre f and
// the dot radius d.
struct TTargetFrame {
    QPainter& Painter;
    double Dpi;
    int X, Y;  // centre
    // Serves as line width, as the gap in DoubleCircle and as the step for placing labels, which
    // is why it must not reach zero.
    int F;     // one millimetre, at least one pixel
    int D;     // dot radius

    int Px(double mm) const { return MMToPixels(mm, Dpi); }

    // Sets its own pen and brush, so it can be mixed freely with line drawing. Callers that draw
    // outlines afterwards must set theirs again.
    void Dot(int x, int y, int radius) const {
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Qt::black);
        Painter.drawEllipse(QPoint(x, y), radius, radius);
    }
    // A circle of radius r and a second one f pixels inside it, 1 pixel wide.
    void DoubleCircle(int r) const {
        Painter.setPen(QPen(Qt::black, 1));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawEllipse(QPoint(X, Y), r, r);
        Painter.drawEllipse(QPoint(X, Y), r - F, r - F);
    }
    // Text whose top-left corner is (x, y).
    void Text(int x, int y, const QString& text) const {
        QFont font = Painter.font();
        font.setPointSizeF(4);
        Painter.setFont(font);
        Painter.setPen(QPen(Qt::black, 1));
        // drawText places the baseline, so the font's ascent is added to turn the given top edge
        // into a baseline.
        Painter.drawText(QPoint(x, y + Painter.fontMetrics().ascent()), text);
    }
    // Dot k of a ring of radius r (mm) with n dots: angle 2 pi k / n,
    // counter-clockwise on the page.
    QPoint RingDot(double r, int n, int k) const {
        const double a = 2 * std::numbers::pi * k / n;
        // Page y grows downwards, so the sine is subtracted. With n = 4, dot 0 lies to the right
        // of the centre and dot 1 straight above it.
        return {X + Px(r * std::cos(a)), Y - Px(r * std::sin(a))};
    }
};

void RoundCalibration(const TTargetFrame& t, uint8_t Model) {
    const double R = CalPlateRadius;
    t.DoubleCircle(t.Px(R));
    t.Text(t.X + t.Px(R) - 2 * t.F, t.Y, QStringLiteral("R"));
    // The centre dot has twice the radius of the others, which makes it easy to tell apart.
    t.Dot(t.X, t.Y, 2 * t.D);
    const TDotCircleList rings = CalibrationRings(Model, R);
    // The loop stops at the first ring larger than the plate, so it counts on the rings being
    // listed from the inside outwards.
    for (int i = 0; i < rings.Count() && rings[i].R <= R; ++i)
        for (int k = 0; k < rings[i].N; ++k) {
            const QPoint p = t.RingDot(rings[i].R, rings[i].N, k);
            t.Dot(p.x(), p.y(), t.D);
        }
}

void RectCalibration(const TTargetFrame& t, uint8_t Model) {
    const double w = CalPlateWidth / 2, h = CalPlateHeight / 2;
    const int W = t.Px(w), H = t.Px(h);
    t.Painter.setPen(QPen(Qt::black, 1));
    t.Painter.setBrush(Qt::NoBrush);
    t.Painter.drawRect(QRect(QPoint(t.X - W, t.Y - H), QPoint(t.X + W, t.Y + H)));
    const int five = t.Px(5);
    // Short diagonals 5 mm along each side mark the two left corners. Together with the "RT" label
    // at the top right they show which way round the plate lies.
    t.Painter.drawLine(t.X - W + five, t.Y - H, t.X - W, t.Y - H + five);
    t.Painter.drawLine(t.X - W + five, t.Y + H, t.X - W, t.Y + H - five);
    t.Text(t.X + W - 2 * t.F, t.Y - H, QStringLiteral("RT"));
    t.Dot(t.X, t.Y, 2 * t.D);
    // Only dots inside the rectangle less a margin of 2d on every side.
    const int marginX = W - 2 * t.D, marginY = H - 2 * t.D;
    // Rings are requested out to the half diagonal so that dots can reach the corners. Half sides
    // of 60 and 40 mm would need about 72.1 mm. The dots that fall outside the rectangle are
    // dropped below.
    const TDotCircleList rings = CalibrationRings(Model, std::hypot(w, h));
    for (int i = 0; i < rings.Count(); ++i)
        for (int k = 0; k < rings[i].N; ++k) {
            const QPoint p = t.RingDot(rings[i].R, rings[i].N, k);
            if (std::abs(p.x() - t.X) <= marginX && std::abs(p.y() - t.Y) <= marginY) t.Dot(p.x(), p.y(), t.D);
        }
}

void RoundTest(const TTargetFrame& t) {
    const double R = CalPlateRadius;
    const int r = t.Px(R);
    t.Painter.setPen(QPen(Qt::black, t.F));
    t.Painter.drawLine(t.X, t.Y - r, t.X, t.Y + r);
    t.Painter.drawLine(t.X - r, t.Y, t.X + r, t.Y);
    t.DoubleCircle(r);
    t.Text(t.X - t.Px(5), t.Y - r + t.Px(20), QStringLiteral("Y"));
    t.Text(t.X + r - t.Px(20), t.Y - t.Px(5), QStringLiteral("X"));
    // Grid steps of 10 mm to each side of the centre. With R = 43, m is 4 and the loops visit 81
    // points from -40 to 40 mm.
    const int m = RoundToInt32(R / 10);
    for (int i = -m; i <= m; ++i)
        for (int j = -m; j <= m; ++j) {
            // Cuts the square grid to the circle. With R = 43, point (4, 4) is 56.6 mm out and
            // skipped, while (4, 1) is 41.2 mm out and kept.
            if (std::hypot(10.0 * i, 10.0 * j) > R) continue;
            const int x = t.X + t.Px(10.0 * i), y = t.Y - t.Px(10.0 * j);
            const int half = 2 * t.D;
            // Clears a square twice as wide as the dot first, so the axis lines drawn earlier stop
            // short of it and the dot stands free.
            t.Painter.fillRect(QRect(x - half, y - half, 2 * half, 2 * half), Qt::white);
            t.Dot(x, y, t.D);
        }
}

void Fine(const TTargetFrame& t) {
    const double R = CalPlateRadius;
    t.DoubleCircle(t.Px(R));
    // A grid with a 2 mm pitch that is not cut to the circle, so its corners lie outside. With R =
    // 44, m is 22 and 45 x 45 = 2025 dots are drawn.
    const int m = RoundToInt32(R / 2);
    for (int i = -m; i <= m; ++i)
        for (int j = -m; j <= m; ++j) t.Dot(t.X + t.Px(2.0 * i), t.Y - t.Px(2.0 * j), t.D);
}

}  // namespace

QString TargetTitle(TCalibrationTarget Kind) {
    switch (Kind) {
    case TCalibrationTarget::RoundTest: return QStringLiteral("TestPlate");
    case TCalibrationTarget::Fine: return QStringLiteral("FineCalibration");
    // Both calibration kinds share this title.
    default: return QStringLiteral("CalibrationPlate");
    }
}

// Centres in millimetres from the page's top-left corner, with neighbouring plates touching.
// Rectangles are laid out two by two, the round kinds two across and three down: with R = 50 the
// centres are at x = 50 and 150 and y = 50, 150 and 250.
std::vector<TPointDouble> TargetCentres(TCalibrationTarget Kind) {
    if (Kind == TCalibrationTarget::RectCalibration) {
        const double w = CalPlateWidth / 2, h = CalPlateHeight / 2;
        return {{w, h}, {3 * w, h}, {w, 3 * h}, {3 * w, 3 * h}};
    }
    const double R = CalPlateRadius;
    return {{R, R}, {3 * R, R}, {R, 3 * R}, {3 * R, 3 * R}, {R, 5 * R}, {3 * R, 5 * R}};
}

// An inch is 25.4 mm, so 10 mm at 300 dpi is 118.11, rounded to 118 pixels.
int MMToPixels(double Millimetres, double Dpi) { return RoundToInt32(Millimetres * Dpi / 25.4); }

void DrawTarget(QPainter& Painter, TCalibrationTarget Kind, const TPointDouble& Centre, double Dpi,
                uint8_t Model) {
    // The millimetre is held to at least one pixel: at 12 dpi it would round to 0, and the two
    // rings of DoubleCircle would coincide.
    const TTargetFrame t{Painter,
                         Dpi,
                         MMToPixels(Centre.X, Dpi),
                         MMToPixels(Centre.Y, Dpi),
                         std::max(1, RoundToInt32(Dpi / 25.4)),
                         MMToPixels(CalDotRadius, Dpi)};
    // The drawing routines change pen, brush and font, and this pair gives the caller's settings
    // back.
    Painter.save();
    switch (Kind) {
    case TCalibrationTarget::RoundCalibration: RoundCalibration(t, Model); break;
    case TCalibrationTarget::RectCalibration: RectCalibration(t, Model); break;
    case TCalibrationTarget::RoundTest: RoundTest(t); break;
    case TCalibrationTarget::Fine: Fine(t); break;
    }
    Painter.restore();
}

// Puts all targets of the kind on one page. The painter is expected to work in device pixels at
// Dpi, since no scaling is set here.
void DrawTargets(QPainter& Painter, TCalibrationTarget Kind, double Dpi, uint8_t Model) {
    for (const TPointDouble& centre : TargetCentres(Kind)) DrawTarget(Painter, Kind, centre, Dpi, Model);
}

}  // namespace zentrel
