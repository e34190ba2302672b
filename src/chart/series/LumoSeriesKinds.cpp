/*
 * Converts the points to pixels with the chart's current range and paints them through
 * PaintThroughLayer. The point and line kinds share PaintPoints, which stores the pixel positions
 * in Points; the line drawing and the mouse hit test both read them from there, so a painting must
 * come first.
 */
#include "chart/series/LumoSeriesKinds.h"

#include "chart/control/LumoChart.h"
#include "platform/Rounding.h"

#include <QPainter>
#include <QPolygon>
#include <cstdlib>

namespace zentrel {

void TLumoAreaSeries::Paint() {
    if (!Visible || FCount == 0 || !fChart) return;
    TLumoChart& c = *fChart;
    // A range of zero width gives no usable scale, so nothing is painted.
    if (c.MinX == c.MaxX || c.MinY == c.MaxY) return;
    const int y0 = c.YValueToBitmap(0.0f);
    PaintThroughLayer([&](QImage& layer) {
        QPainter p(&layer);
        // Each pair of neighbours makes one four-cornered piece in the left point's colour; a
        // single point paints nothing.
        for (int i = 0; i + 1 < FCount; ++i) {
            const QColor colour = ToQColor(fColors[size_t(i)]);
            p.setPen(QPen(colour, 1));
            p.setBrush(colour);
            const int x1 = c.XValueToBitmap(fXValues[size_t(i)]);
            const int x2 = c.XValueToBitmap(fXValues[size_t(i) + 1]);
            const QPoint corners[4] = {{x1, c.YValueToBitmap(fYValues[size_t(i)])},
                                       {x2, c.YValueToBitmap(fYValues[size_t(i) + 1])},
                                       {x2, y0},
                                       {x1, y0}};
            p.drawPolygon(corners, 4);
        }
    });
}

TLumoPointSeries::TLumoPointSeries(TLumoChart* aChart) : TLumoSeries(aChart), ShowPoints(true) {}

// Needs fChart set, which both Paint methods check before the call.
void TLumoPointSeries::PaintPoints() {
    TLumoChart& c = *fChart;
    Points.resize(size_t(FCount));
    for (size_t i = 0; i < Points.size(); ++i)
        Points[i] = QPoint(c.XValueToBitmap(fXValues[i]), c.YValueToBitmap(fYValues[i]));
    // The positions above used the range as it was; what is painted after
    // this series gets a range of non-zero width.
    if (c.MinX == c.MaxX) {
        // A range of 3 to 3 becomes 2.5 to 3.5.
        c.MinX -= 0.5f;
        c.MaxX += 0.5f;
    }
    if (c.MinX == c.MaxX || c.MinY == c.MaxY) {
        c.MinY -= 0.5f;
        c.MaxY += 0.5f;
    }
    if (!ShowPoints) return;
    PaintThroughLayer([&](QImage& layer) {
        QPainter p(&layer);
        // PointSize 4 gives a 5-pixel square from 2 before the point to 2 after it.
        const int half = PointSize / 2;
        for (size_t i = 0; i < Points.size(); ++i)
            p.fillRect(Points[i].x() - half, Points[i].y() - half, PointSize + 1, PointSize + 1,
                       ToQColor(fColors[i]));
    });
}

void TLumoPointSeries::Paint() {
    if (FCount == 0 || !fChart) return;
    PaintPoints();
}

bool TLumoPointSeries::MouseIn(int X, int Y) {
    // A different count means points were added or removed since the last painting, so the
    // positions no longer match.
    if (!fChart || Points.size() != size_t(FCount)) return false;
    const QRect panel = fChart->PanelRect();
    // The distance must stay below this on both axes: with PointSize 3, 5 pixels away hits and 6
    // does not. The lowest matching index wins, not the nearest point.
    const int reach = 2 * PointSize;
    for (int i = 0; i < FCount; ++i) {
        const QPoint& pt = Points[size_t(i)];
        if (std::abs(pt.x() + panel.left() - X) >= reach || std::abs(pt.y() + panel.top() - Y) >= reach)
            continue;
        // The handler runs before fHighlighted changes, so it can still read the previous index.
        if (i != fHighlighted && fChart->OnSerPoint) fChart->OnSerPoint(this, i);
        fHighlighted = i;
        return true;
    }
    return false;
}

TLumoLineSeries::TLumoLineSeries(TLumoChart* aChart) : TLumoPointSeries(aChart) { ShowPoints = false; }

void TLumoLineSeries::Paint() {
    if (FCount == 0 || !fChart) return;
    // Runs even with the dots hidden, because it fills Points for the lines.
    PaintPoints();
    if (!ShowLines) return;
    PaintThroughLayer([&](QImage& layer) {
        QPainter p(&layer);
        const int width = std::max(1, RoundToInt32(Thickness));
        // A segment takes the colour of the point it ends at.
        for (size_t i = 1; i < Points.size(); ++i) {
            p.setPen(QPen(ToQColor(fColors[i]), width, Qt::SolidLine));
            p.drawLine(Points[i - 1], Points[i]);
        }
    });
}

}  // namespace zentrel
