/*
 * Draws point clouds as shaded surfaces with plain 2-D painting. On each paint the bounds of the
 * visible points map the data into a cube from -1 to 1, Project turns cube points into widget
 * pixels, and the triangles of all surfaces are sorted together by depth. The box, the labels and
 * the surfaces share Project, so they stay aligned under any rotation or zoom. Dragging only
 * changes the angles and asks for a repaint.
 */
#include "imaging/windows/SurfaceView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

const QColor SurfaceColors[] = {QColor(0x40, 0x80, 0xE0), QColor(0xE0, 0x50, 0x40), QColor(0x40, 0xB0, 0x50),
                                QColor(0xE0, 0xB0, 0x30), QColor(0x90, 0x50, 0xC0)};

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

struct TBounds {
    QVector3D Lo, Hi;
    bool Any = false;
    void Add(const QVector3D& v) {
        // One NaN or infinite coordinate would spoil the range of a whole axis, so such a point
        // does not count towards the bounds.
        if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z())) return;
        Lo = Any ? QVector3D(std::min(Lo.x(), v.x()), std::min(Lo.y(), v.y()), std::min(Lo.z(), v.z())) : v;
        Hi = Any ? QVector3D(std::max(Hi.x(), v.x()), std::max(Hi.y(), v.y()), std::max(Hi.z(), v.z())) : v;
        Any = true;
    }
    // -1 .. 1 on each axis; a flat axis maps to 0.
    QVector3D Unit(const QVector3D& v) const {
        // With bounds 10 .. 30 the value 15 becomes 2 * 5 / 20 - 1 = -0.5. The test also avoids
        // dividing by zero on a flat axis.
        auto one = [](float x, float lo, float hi) { return hi > lo ? 2 * (x - lo) / (hi - lo) - 1 : 0.0f; };
        return {one(v.x(), Lo.x(), Hi.x()), one(v.y(), Lo.y(), Hi.y()), one(v.z(), Lo.z(), Hi.z())};
    }
};

struct TFace {
    std::array<QPointF, 3> Corners;
    double Depth;
    QColor Fill;
};

}  // namespace

std::vector<TTriangle> TSurface::Triangles() const {
    std::vector<QPointF> plane;
    plane.reserve(Points.size());
    // Keeps the order of Points, because paintEvent uses the corner numbers of the triangles as
    // indices into Points.
    for (const QVector3D& v : Points) plane.emplace_back(v.x(), v.z());
    return DelaunayTriangles(plane);
}

TSurfaceView::TSurfaceView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

TSurface* TSurfaceView::AddSurface() {
    auto s = std::make_unique<TSurface>();
    // The colours repeat: a sixth surface gets the first colour again.
    s->Color = SurfaceColors[fSurfaces.size() % std::size(SurfaceColors)];
    fSurfaces.push_back(std::move(s));
    update();
    // The pointer stays valid while more surfaces are added, since the vector holds pointers and
    // not the surfaces themselves. Clear ends its life.
    return fSurfaces.back().get();
}

// Turns the point about the vertical axis first and then tilts it; the other order would give a
// different view. The depth handed out is the one after both turns, before perspective.
QPointF TSurfaceView::Project(const QVector3D& u, double* depth) const {
    const double a = Radians(Rotation), e = Radians(Elevation);
    const double x1 = u.x() * std::cos(a) - u.z() * std::sin(a);
    const double z1 = u.x() * std::sin(a) + u.z() * std::cos(a);
    const double y2 = u.y() * std::cos(e) - z1 * std::sin(e);
    const double z2 = u.y() * std::sin(e) + z1 * std::cos(e);
    // Farther points shrink towards the centre: with a perspective of 14, depth 1 gives 1 / 1.14,
    // about 0.88, and depth -1 gives about 1.16.
    const double f = 1 / (1 + z2 * Perspective / 100);
    // The smaller side decides, so the picture keeps its proportions. A side of 320 pixels at zoom
    // 74 gives 320 * 0.74 / 3.2 = 74 pixels per cube unit.
    const double scale = std::min(width(), height()) * Zoom / 100 / 3.2;
    if (depth) *depth = z2;
    // Y is subtracted because widget pixels count downwards while the cube has Y up.
    return {width() / 2.0 + x1 * scale * f, height() / 2.0 - y2 * scale * f};
}

void TSurfaceView::PaintBox(QPainter& p) {
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            // Each corner is a number of three bits: 1 for X, 2 for Z and 4 for Y. An edge joins
            // two corners that differ in one bit, and starting only where that bit is clear draws
            // each of the 12 edges once.
            if (i & (1 << axis)) continue;
            const int j = i | (1 << axis);
            auto corner = [](int k) { return QVector3D(k & 1 ? 1 : -1, k & 4 ? 1 : -1, k & 2 ? 1 : -1); };
            p.drawLine(Project(corner(i)), Project(corner(j)));
        }
}

QRectF TSurfaceView::SurfaceRect() const {
    QPointF lo, hi;
    for (int k = 0; k < 8; ++k) {
        const QPointF c = Project(QVector3D(k & 1 ? 1 : -1, k & 4 ? 1 : -1, k & 2 ? 1 : -1));
        // The first corner sets both extremes; starting from (0, 0) would stretch the rectangle to
        // the widget's corner.
        lo = k == 0 ? c : QPointF(std::min(lo.x(), c.x()), std::min(lo.y(), c.y()));
        hi = k == 0 ? c : QPointF(std::max(hi.x(), c.x()), std::max(hi.y(), c.y()));
    }
    return QRectF(lo, hi);
}

std::vector<TSurfaceView::TAxisLabel> TSurfaceView::AxisLabels() const {
    QVector3D lo, hi;
    Bounds(lo, hi);
    // Each axis runs from the corner (-1, -1, -1) along one edge: its name
    // beyond the end, its largest value at the end and its smallest near the
    // start.
    const QVector3D origin(-1, -1, -1);
    const std::array<std::tuple<QVector3D, QString, float, float>, 3> axes{{
        {QVector3D(1, -1, -1), XName, lo.x(), hi.x()},
        {QVector3D(-1, 1, -1), YName, lo.y(), hi.y()},
        {QVector3D(-1, -1, 1), ZName, lo.z(), hi.z()},
    }};
    const QRectF surface = SurfaceRect();
    const QFontMetricsF metrics(font());
    std::vector<TAxisLabel> labels;
    auto place = [&](const QString& text, const QPointF& anchor) {
        QRectF r = metrics.boundingRect(text);
        r.moveCenter(anchor);
        QPointF away = anchor - surface.center();
        const double length = std::hypot(away.x(), away.y());
        // One pixel long, so each step below moves the label by one pixel. An anchor exactly at
        // the centre has no direction and goes straight down.
        away = length > 0 ? away / length : QPointF(0, 1);
        auto blocked = [&](const QRectF& at) {
            return at.intersects(surface) ||
                   std::any_of(labels.begin(), labels.end(), [&](const TAxisLabel& l) { return l.Rect.intersects(at); });
        };
        // The limit on steps guarantees that the loop ends.
        for (int step = 0; step < 4000 && blocked(r); ++step) r.translate(away);
        labels.push_back({text, r});
    };
    for (const auto& [end, name, from, to] : axes) {
        const QVector3D along = end - origin;
        // Each edge is 2 long, so 1.15 puts the name at 1.3 and 0.2 puts the smallest value at
        // -0.6. The order matters: a label gives way only to those placed before it.
        place(name, Project(origin + along * 1.15f));
        place(QString::number(to, 'g', 4), Project(end));
        place(QString::number(from, 'g', 4), Project(origin + along * 0.2f));
    }
    return labels;
}

void TSurfaceView::PaintAxisNames(QPainter& p) {
    p.setPen(Qt::black);
    for (const TAxisLabel& l : AxisLabels()) p.drawText(l.Rect, Qt::AlignCenter, l.Text);
}

void TSurfaceView::Bounds(QVector3D& lo, QVector3D& hi) const {
    TBounds bounds;
    for (const auto& s : fSurfaces)
        if (s->Visible)
            for (const QVector3D& v : s->Points) bounds.Add(v);
    if (!bounds.Any) bounds = {QVector3D(0, 0, 0), QVector3D(1, 1, 1), true};
    lo = bounds.Lo;
    hi = bounds.Hi;
}

void TSurfaceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TBounds bounds;
    Bounds(bounds.Lo, bounds.Hi);
    bounds.Any = true;
    // Painted before the faces, so surfaces cover the box edges behind them; edges in front are
    // covered as well.
    PaintBox(p);
    std::vector<TFace> faces;
    for (const auto& s : fSurfaces) {
        if (!s->Visible) continue;
        for (const TTriangle& t : s->Triangles()) {
            TFace face{};
            double depth = 0, height = 0;
            for (int k = 0; k < 3; ++k) {
                const QVector3D u = bounds.Unit(s->Points[size_t(t[size_t(k)])]);
                double d = 0;
                face.Corners[size_t(k)] = Project(u, &d);
                depth += d / 3;
                // Each corner adds (y + 1) / 6, so three corners average to 0 at the bottom of the
                // cube and 1 at the top.
                height += (u.y() + 1) / 6;
            }
            face.Depth = depth;
            // Keeps the hue of the surface and makes higher faces stronger and brighter:
            // saturation runs from 0.35 to 0.95 and value from 0.55 to 1.
            face.Fill = QColor::fromHsvF(s->Color.hsvHueF(), 0.35 + 0.6 * height, 0.55 + 0.45 * height);
            faces.push_back(face);
        }
    }
    // Farthest first, so nearer faces paint over those behind. Faces of all surfaces are sorted in
    // one list, which lets surfaces pass through each other face by face.
    std::sort(faces.begin(), faces.end(), [](const TFace& a, const TFace& b) { return a.Depth > b.Depth; });
    for (const TFace& f : faces) {
        p.setBrush(f.Fill);
        p.setPen(QPen(f.Fill.darker(150), 1));
        p.drawPolygon(f.Corners.data(), 3);
    }
    PaintAxisNames(p);
}

void TSurfaceView::mousePressEvent(QMouseEvent* event) { fDragFrom = event->position().toPoint(); }

void TSurfaceView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::RightButton)) return;
    const QPoint at = event->position().toPoint();
    // One pixel turns the view by one degree. Adding 360 before the remainder keeps small backward
    // moves in range: 5 - 10 becomes 355.
    Rotation = std::fmod(Rotation + (at.x() - fDragFrom.x()) + 360, 360);
    Elevation = std::fmod(Elevation + (at.y() - fDragFrom.y()) + 360, 360);
    // Moves are measured from the previous event, so the starting point has to follow the mouse or
    // each step would be added again.
    fDragFrom = at;
    update();
}

void TSurfaceView::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDoubleClick) OnDoubleClick();
}

}  // namespace zentrel
