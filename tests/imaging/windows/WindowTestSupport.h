#pragma once
// A synthetic plate picture for the imaging windows: a bright disc on a dark
// frame, lit more on one side, with darker colonies.

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

namespace zentrel::test {

inline QImage PlatePicture(int side) {
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(QColor(20, 20, 20));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient light(side * 0.35, side * 0.35, side * 0.7);
    light.setColorAt(0, QColor(215, 210, 200));
    light.setColorAt(1, QColor(120, 115, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QRectF(side * 0.02, side * 0.02, side * 0.96, side * 0.96));
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2.39996, r = side * 0.42 * std::sqrt((i + 0.5) / 40.0);
        const double size = side * (0.012 + 0.01 * (i % 4));
        p.setBrush(QColor(70 + 3 * (i % 9), 60, 50));
        p.drawEllipse(QPointF(side / 2 + r * std::cos(a), side / 2 + r * std::sin(a)), size, size);
    }
    return image;
}

}  // namespace zentrel::test
