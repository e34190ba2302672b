#pragma once
// A 3-D chart of triangulated surfaces drawn with QPainter: each surface is
// triangulated over its X and Z values with Y as the height, projected with
// a rotation about the vertical axis, an elevation and a perspective, and
// painted back to front inside a box with the three axis names. The right
// mouse button rotates the view. Main thread only.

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintBox(QPainter& p);
    void PaintAxisNames(QPainter& p, const QVector3D& lo, const QVector3D& hi);
    std::vector<std::unique_ptr<TSurface>> fSurfaces;
    QPoint fDragFrom;
};

}  // namespace zentrel
