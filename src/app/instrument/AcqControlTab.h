#pragma once
// The "Control" tab: high dynamic range, auto exposure with its magic
// number, the live chart's host panel and the chart choice.

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class QWidget;

namespace zentrel {
class TLumoChart;
}

namespace zentrel {

struct TAcqControlTab {
    QLineEdit* HDRExposure = nullptr;
    QLineEdit* HDRDecades = nullptr;
    QComboBox* DynamicRange = nullptr;
    QCheckBox* AutoExposureBox = nullptr;
    QSpinBox* MagicNumberEdit = nullptr;
    QScrollBar* MagicNumberBar = nullptr;
    QComboBox* ShowPlot = nullptr;
    // Indicators of the instrument's switches (down = on).
    QToolButton* PlateLightBtn = nullptr;
    QToolButton* HeaterFanBtn = nullptr;
    QToolButton* HeaterCoilBtn = nullptr;
    QFrame* Panel3 = nullptr;  // hosts the live chart
    TLumoChart* LumoChart = nullptr;
    QPushButton* SnapButton = nullptr;
    QPushButton* ReSnapA = nullptr;

    void BuildControlTab(QWidget* page);
};

}  // namespace zentrel
