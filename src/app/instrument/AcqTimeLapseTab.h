#pragma once
// The time-lapse controls on the "Test Drive" tab: the first-run and end
// date and time, the interval in minutes, whether each plate is saved and
// its colonies scanned, Start and Stop, the run's count and elapsed time,
// the panorama folder and the default plate information of the saved
// plates. Their handlers are in AcqTimeLapse.cpp.

class QDateEdit;
class QLabel;
class QPushButton;
class QCheckBox;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace zentrel {

struct TAcqTimeLapseTab {
    QDateEdit* StartDate = nullptr;
    QTimeEdit* StartTime = nullptr;
    QDateEdit* StopDate = nullptr;
    QTimeEdit* StopTime = nullptr;
    QSpinBox* lapsetime = nullptr;
    QCheckBox* TestSave = nullptr;
    QCheckBox* SaveColonies = nullptr;
    QPushButton* TestStartBtn = nullptr;
    QPushButton* TestStopBtn = nullptr;  // hidden at rest
    QLabel* TestCountText = nullptr;
    QLabel* ElapsedTime = nullptr;
    QLabel* Panodir = nullptr;
    QPushButton* SetDefaultPlateInfoBtn = nullptr;

    // Adds the group to the page's form layout.
    void BuildTimeLapseTab(QWidget* page);
};

}  // namespace zentrel
