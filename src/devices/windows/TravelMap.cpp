/*
 * Paints the travel map into an image from the recorded points and the current positions.
 * DrawTravelMap derives the count ranges, builds one TMapScale from them and hands it to the
 * drawing helpers, which paint zones, then lines, then the position circles on top. Counts enter
 * by magnitude, so their sign does not matter.
 */
#include "devices/windows/TravelMap.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

constexpr int CircleRadius = 8;

class TMapScale {
public:
    TMapScale(QSize size, double xCounts, double yCounts)
        : FWidth(size.width()), FHeight(size.height()), FXCounts(xCounts), FYCounts(yCounts) {}
    bool Valid() const { return FXCounts > 0 && FYCounts > 0; }
    // With 20000 counts across 400 pixels, -5000 lies at 100; B measures from the right edge and
    // puts it at 300.
    double A(int x) const { return std::abs(double(x)) / FXCounts * FWidth; }
    double B(int x) const { return FWidth - A(x); }
    double Y(int y) const { return std::abs(double(y)) / FYCounts * FHeight; }

private:
    double FWidth, FHeight, FXCounts, FYCounts;
};

void Fill(QPainter& p, const QColor& colour, double x1, double y1, double x2, double y2) {
    // The corners may come in either order, since mirrored or half-recorded points can swap them;
    // sorting keeps width and height from going negative.
    p.fillRect(QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2))),
               colour);
}

void DrawZones(QPainter& p, const TMapScale& s, const TStepPoints& A, const TStepPoints& B) {
    const QColor yellow(Qt::yellow), blue(Qt::blue), red(Qt::red), lime(0, 255, 0), aqua(0, 255, 255);
    // Order matters: later zones cover earlier ones, so the shared and loading zones stay visible
    // over the laser zones.
    Fill(p, yellow, 0, 0, s.A(A[0].X), s.Y(A[5].Y));                       // side A laser zone
    Fill(p, yellow, s.A(A[2].X), 0, s.A(A[0].X), s.Y(A[2].Y));             // side A plate strip
    Fill(p, blue, s.B(B[7].X), 0, s.B(0), s.Y(B[12].Y));                   // side B laser zone
    Fill(p, blue, s.B(B[7].X), 0, s.B(B[9].X), s.Y(B[9].Y));               // side B plate strip
    Fill(p, red, s.A(A[8].X), 0, s.B(B[1].X), s.Y(B[12].Y));               // shared zone
    Fill(p, lime, s.A(A[8].X), s.Y(A[4].Y), s.A(A[0].X), s.Y(A[2].Y));     // side A loading zone
    Fill(p, aqua, s.B(B[7].X), s.Y(B[11].Y), s.B(B[1].X), s.Y(B[9].Y));    // side B loading zone
}

void DrawLines(QPainter& p, const TMapScale& s, const TStepPoints& A, const TStepPoints& B, int height) {
    p.setPen(Qt::black);
    for (double x : {s.A(A[0].X), s.B(B[1].X), s.A(A[2].X)}) p.drawLine(QPointF(x, 0), QPointF(x, height));
    p.drawLine(QPointF(0, s.Y(A[2].Y)), QPointF(s.A(A[0].X), s.Y(A[2].Y)));
}

void DrawPositions(QPainter& p, const TMapScale& s, TPoint a, TPoint b) {
    p.setPen(QPen(Qt::darkGreen, 2));
    p.setBrush(QColor(0, 128, 0));
    p.drawEllipse(QPointF(s.A(a.X), s.Y(a.Y)), CircleRadius, CircleRadius);
    p.drawEllipse(QPointF(s.B(b.X), s.Y(b.Y)), CircleRadius, CircleRadius);
}

}  // namespace

QImage DrawTravelMap(QSize size, const TStepPoints& APoints, const TStepPoints& BPoints, TPoint APosition,
                     TPoint BPosition) {
    // At least one pixel each way, because a painter cannot work on an empty image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const bool bothImaged = APoints[3].X != 0 && BPoints[10].X != 0;
    // Side B's share comes from step 1 until both imaging places are non-zero, then from step 7:
    // 12000 and 8000 give a range of 20000.
    const double xCounts = std::abs(double(APoints[0].X)) + std::abs(double(BPoints[bothImaged ? 7 : 1].X));
    const double yCounts = std::max(std::abs(double(APoints[2].Y)), std::abs(double(BPoints[9].Y)));
    const TMapScale scale(image.size(), xCounts, yCounts);
    // With no points recorded the ranges are 0 and would be divided by; only the white framed box
    // is drawn then.
    if (scale.Valid()) {
        DrawZones(p, scale, APoints, BPoints);
        DrawLines(p, scale, APoints, BPoints, image.height());
        DrawPositions(p, scale, APosition, BPosition);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

}  // namespace zentrel
