#pragma once
// A 3-D chart of triangulated surfaces drawn with QPainter: each surface is
// triangulated over its X and Z values with Y as the height, projected with
// a rotation about the vertical axis, an elevation and a perspective, and
// painted back to front inside a box with the three axis names and their
// value ranges, which stand outside the box so that no label covers the
// surface. The right mouse button rotates the view. Main thread only.

#include "imaging/geometry/Triangulation.h"

#include <QColor>
#include <QVector3D>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace zentrel {

struct TSurface {
    std::vector<QVector3D> Points;
    QColor Color;
    bool Visible = true;
    int Count() const { return int(Points.size()); }
    // Made from the points at the next painting.
    std::vector<TTriangle> Triangles() const;
};

class TSurfaceView : public QWidget {
public:
    explicit TSurfaceView(QWidget* parent = nullptr);

    // A new empty surface in the next colour; owned by the view.
    TSurface* AddSurface();
    void Clear() { fSurfaces.clear(); update(); }
    const std::vector<std::unique_ptr<TSurface>>& Surfaces() const { return fSurfaces; }

    // Degrees, percent.
    double Rotation = 317, Elevation = 348, Perspective = 14, Zoom = 74;
    QString XName, YName, ZName;
    std::function<void()> OnDoubleClick;

    // Where a point in the unit cube (-1 .. 1 on each axis, Y up) lands on
    // the widget, and its depth (larger is farther).
    QPointF Project(const QVector3D& unit, double* depth = nullptr) const;

    struct TAxisLabel {
        QString Text;
        QRectF Rect;  // where the text is drawn, in widget pixels
    };
    // The rectangle around the projected box that holds the surface.
    QRectF SurfaceRect() const;
    // Each axis' name, largest and smallest value as painted now: placed at
    // its end of the axis and moved straight away from the box's centre
    // until it clears SurfaceRect and the labels placed before it.
    std::vector<TAxisLabel> AxisLabels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintBox(QPainter& p);
    void PaintAxisNames(QPainter& p);
    // The bounds of the visible points, or the unit box without any.
    void Bounds(QVector3D& lo, QVector3D& hi) const;
    std::vector<std::unique_ptr<TSurface>> fSurfaces;
    QPoint fDragFrom;
};

}  // namespace zentrel
