#pragma once
// The "Options" tab: plate image options, the database and analyst, the
// saver timeouts, the no-device switch, the plate hotel, the companion
// camera program and the e-mail alarm addresses.

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace zentrel {

struct TAcqOptionsTab {
    QCheckBox* Colorify = nullptr;
    QCheckBox* Invert = nullptr;
    QCheckBox* PositiveImage = nullptr;
    QCheckBox* HideColonies = nullptr;
    QPushButton* PlateRawImage = nullptr;
    QPushButton* ConnectDBBtn = nullptr;
    QLineEdit* Analyst = nullptr;
    QPushButton* SetAnalyst = nullptr;
    QSpinBox* LaserTimeOut = nullptr;       // minutes, 0: never
    QSpinBox* PlateLightTimeout = nullptr;  // minutes, 0: never
    QCheckBox* ExternalLaser = nullptr;
    QCheckBox* NoGizmo = nullptr;
    QCheckBox* CytomatOn = nullptr;
    // The companion camera program: whether the hotel runs drive it (not
    // stored), its file and the folder it is started with.
    QCheckBox* UseCamera = nullptr;
    QLineEdit* CameraApp = nullptr;
    QLineEdit* CameraOutputDir = nullptr;
    // The alarm addresses, one a line, and the button that tries them.
    QPlainTextEdit* emails = nullptr;
    QPushButton* TestEmails = nullptr;

    void BuildOptionsTab(QWidget* page);
};

}  // namespace zentrel
