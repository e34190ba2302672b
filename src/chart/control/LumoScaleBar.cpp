/*
 * Maps QSlider's signals and input events onto the two callbacks: sliderMoved leads to OnTracking,
 * while fStepped carries a step from actionTriggered to the release or wheel handler that reports
 * it through EndScroll.
 */
#include "chart/control/LumoScaleBar.h"

#include <QKeyEvent>

namespace zentrel {

TLumoScaleBar::TLumoScaleBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setRange(0, 1000);
    setPageStep(100);
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QSlider::sliderMoved, this, [this] { Raise(OnTracking); });
    connect(this, &QSlider::sliderReleased, this, [this] {
        fStepped = false;
        Raise(OnRelease);
    });
    connect(this, &QSlider::actionTriggered, this, [this](int action) {
        if (action != SliderMove && action != SliderNoAction) fStepped = true;
    });
}

void TLumoScaleBar::Raise(const TNotify& event) {
    if (event) event(this);
}

void TLumoScaleBar::EndScroll() {
    if (!fStepped || isSliderDown()) return;
    fStepped = false;
    Raise(OnRelease);
}

void TLumoScaleBar::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // Auto-repeat releases come while the key is still held, so only the real one ends the scroll.
    if (!event->isAutoRepeat()) EndScroll();
}

void TLumoScaleBar::mouseReleaseEvent(QMouseEvent* event) {
    // For a dragged thumb the base handler emits sliderReleased, which clears fStepped, so
    // EndScroll adds no second OnRelease.
    QSlider::mouseReleaseEvent(event);
    EndScroll();
}

void TLumoScaleBar::wheelEvent(QWheelEvent* event) {
    QSlider::wheelEvent(event);
    EndScroll();
}

}  // namespace zentrel
