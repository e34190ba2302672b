#pragma once
// The controls of the stage and device handlers that sit on pages built
// elsewhere: speed and reset on "Control", the agar thickness buttons beside
// the agar fields, grip and drop on "Big Velmar", raw mode on "Mini Velmar",
// the white balance on "Color Camera", park, eclipse and the configuration
// buttons on "Staff Only", motor power on "Test Drive", and the jukebox.
// The builder adds them to the pages' own layouts.

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace zentrel {

struct TAcqFrame;

struct TAcqDeviceControls {
    // Control.
    QPushButton* SpeedBtn = nullptr;
    QPushButton* ResetStageBtn = nullptr;
    // Beside the agar fields.
    QPushButton* CalcAgarThikness = nullptr;
    QPushButton* SaveThickness = nullptr;
    QPushButton* DeleteThickness = nullptr;
    // Big Velmar and Mini Velmar.
    QPushButton* GripButton = nullptr;
    QPushButton* DropButton = nullptr;
    QCheckBox* RawModeCheck = nullptr;
    // Color Camera: the white balance, positions = gain x 100.
    QSlider* RedTrack = nullptr;
    QSlider* GreenTrack = nullptr;
    QSlider* BlueTrack = nullptr;
    QLabel* Redn = nullptr;
    QLabel* Greenn = nullptr;
    QLabel* Bluen = nullptr;
    // Staff Only.
    QPushButton* ParkBtn = nullptr;
    QPushButton* EclipseBtn = nullptr;
    QPushButton* ChangeGizmoBtn = nullptr;
    QPushButton* SwapCameras = nullptr;
    QPushButton* CameraSettings = nullptr;
    QLabel* Label6 = nullptr;
    // Jukebox.
    QComboBox* Song = nullptr;
    QPushButton* SongButton = nullptr;

    // Adds the controls to the pages of frame.
    void BuildDeviceControls(const TAcqFrame& frame);

private:
    void BuildWhiteBalance(QWidget* page);
    void BuildStaffControls(QWidget* page);
};

}  // namespace zentrel
