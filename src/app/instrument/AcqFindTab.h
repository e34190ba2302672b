#pragma once
// The "Find Colonies" tab: colony finding and filter parameters, the plate
// outline, centring and the agar thickness.

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QWidget;

namespace zentrel {

struct TAcqFindTab {
    QScrollBar* Threshold = nullptr;
    QLabel* Thresholdlabel = nullptr;
    QLineEdit* MinDiameter = nullptr;
    QLineEdit* Maxdiameter = nullptr;
    QLineEdit* Roundness = nullptr;
    QPushButton* ApplyBtn = nullptr;  // enabled while an edited finding setting is not applied
    QCheckBox* Filter = nullptr;
    QCheckBox* FlatField = nullptr;
    QSpinBox* FilterWidth = nullptr;
    QSpinBox* Rank = nullptr;
    QCheckBox* RankAveraging = nullptr;
    QCheckBox* RoundPlate = nullptr;
    QSpinBox* Radius = nullptr;
    QSpinBox* PlateWidth = nullptr;
    QSpinBox* PlateHeight = nullptr;
    QSpinBox* ColonyLimit = nullptr;
    QSpinBox* Goodness = nullptr;  // the goodness threshold x 10
    QComboBox* CenteringMode = nullptr;  // disabled: the scan always centres in mode 0
    QLineEdit* CenteringFactor = nullptr;  // hidden
    QCheckBox* Compensation = nullptr;     // disabled
    QSpinBox* MaxSteps = nullptr;
    QScrollBar* CenterThresholdLowscroll = nullptr;
    QScrollBar* CenterThresholdHighScroll = nullptr;
    QLabel* CenterThresholdLow = nullptr;
    QLabel* CenterThresholdHigh = nullptr;
    QCheckBox* CenterThresholdCheck = nullptr;
    QCheckBox* UseLaserOffset = nullptr;
    QLineEdit* LaserBeamDiameter = nullptr;
    QLineEdit* Grooves = nullptr;
    QSpinBox* Order = nullptr;
    QComboBox* ThicknessName = nullptr;
    QLineEdit* agarthickness = nullptr;
    QLineEdit* lensdistance = nullptr;
    QCheckBox* ThiknessCompensation = nullptr;
    // The selected spots and their number.
    QTableWidget* Table1 = nullptr;
    QLabel* NOF = nullptr;

    void BuildFindTab(QWidget* page);
};

}  // namespace zentrel
