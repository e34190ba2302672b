#pragma once
// The slider beside a chart axis with which the operator sets the linear
// range of the axis' scale (positions 0 .. 1000). Moving the thumb raises
// OnTracking at each step; the end of a scroll raises OnRelease once: the
// thumb let go, or the key, mouse press or wheel turn that stepped the
// slider finished. Setting the value from code raises neither. Main thread
// only.

#include <QSlider>
#include <functional>

namespace zentrel {

class TLumoScaleBar : public QSlider {
public:
    using TNotify = std::function<void(TLumoScaleBar* Sender)>;

    explicit TLumoScaleBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    TNotify OnTracking, OnRelease;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Raise(const TNotify& event);
    // Raises OnRelease when a step was taken since the last one.
    void EndScroll();

    // A step other than a thumb drag was taken and not yet reported.
    bool fStepped = false;
};

}  // namespace zentrel
