#pragma once
// The live plate and laser views on top of the instrument window's middle.

class QLabel;
class QScrollBar;
class QSlider;
class QToolButton;
class QWidget;

namespace zentrel {

struct TAcqLiveViews {
    QLabel* LivePlateImage = nullptr;
    QToolButton* LivePlateBtn = nullptr;
    QSlider* PlateExposure = nullptr;
    QScrollBar* ScrollX = nullptr;
    QScrollBar* ScrollY = nullptr;
    QLabel* LiveLaserImage = nullptr;
    QToolButton* LiveLaserBtn = nullptr;
    QToolButton* LaserBtn = nullptr;
    QToolButton* Zoom1 = nullptr;
    QToolButton* Zoom2 = nullptr;
    QToolButton* Zoom4 = nullptr;
    QSlider* LaserExposure = nullptr;
    QScrollBar* ScrollLaserX = nullptr;
    QScrollBar* ScrollLaserY = nullptr;

    void BuildLiveViews(QWidget* livePlatePanel, QWidget* liveLaserPanel);
};

}  // namespace zentrel
