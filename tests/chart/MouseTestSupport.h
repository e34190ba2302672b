#pragma once
// A shown chart of 320 x 240 pixels with one point series over 0 .. 10 on
// both axes (its automatic range), driven by Qt mouse events: presses and
// releases through QTest, moves and double clicks as the QMouseEvents Qt
// delivers to a widget (a move carries the buttons held and the modifiers).

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeriesKinds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace zentrel::test {

struct MouseChart : ::testing::Test {
    MouseChart() {
        chart.resize(320, 240);
        chart.SetBackColor(0xFFFFFF);
        series = new TLumoPointSeries(&chart);
        series->AddXY(std::vector<float>{0, 10}, std::vector<float>{0, 10});
        chart.show();
        chart.Draw();
    }
    // A point of the panel at fractions of its width and height from its top left.
    QPoint InPanel(double fx, double fy) const {
        const QRect p = chart.PanelRect();
        return QPoint(p.left() + int(fx * (p.width() - 1)), p.top() + int(fy * (p.height() - 1)));
    }
    // The control pixel of a chart value.
    QPoint Screen(double x, double y) const { return QPoint(chart.XValueToScreen(x), chart.YValueToScreen(y)); }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(&chart, b, m, p);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(&chart, b, m, p);
    }
    void Move(QPoint p, Qt::MouseButtons held = {}, Qt::KeyboardModifiers m = {}) {
        QMouseEvent e(QEvent::MouseMove, p, chart.mapToGlobal(p), Qt::NoButton, held, m);
        QApplication::sendEvent(&chart, &e);
    }
    void DoubleClick(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        Press(p, b);
        Release(p, b);
        QMouseEvent e(QEvent::MouseButtonDblClick, p, chart.mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(&chart, &e);
        Release(p, b);
    }
    // Press, a move in two steps and the release.
    void Drag(QPoint from, QPoint to, Qt::MouseButton b, Qt::KeyboardModifiers m = {}) {
        Press(from, b, m);
        Move((from + to) / 2, b, m);
        Move(to, b, m);
        Release(to, b, m);
    }
    TLumoChart chart;
    TLumoPointSeries* series = nullptr;
};

}  // namespace zentrel::test
