#pragma once
// TCameraSelector ("Camera Selector"): a non-modal window that previews each
// camera of CameraList() and gives it a duty and its flips and rotation.
//
// The duty of a camera is the first [Gizmo] duty key (CameraDuties) that
// holds its serial as decimal text; a missing key reads "0", a key holding
// anything else names no camera. Picking a duty writes the serial into that
// duty's key only (a former holder keeps its own key); "Idle" writes
// nothing. Duties take effect at the next start of the program. The three
// boxes work only while the camera has a duty: a click writes the per-camera
// key ("C<serial>FlipHor", "...FlipVert", "...Rotate_90") and applies the
// setting to the driver at once.
//
// While shown, the timer grabs one frame of the selected camera every 500 ms
// under the driver's lock, so a live-view grab of the same camera waits; a
// failed grab keeps the last picture (the driver reports its cause).
//
// StartCameraSelector makes the one window (hidden), StopCameraSelector frees
// it; both run in the module start-up after the camera list is filled and
// before it is freed. Main thread only.

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace zentrel {

class TVideoDevice;

class TCameraSelector : public QWidget {
public:
    explicit TCameraSelector(QWidget* parent = nullptr);

    void FormShow();
    void FormHide();
    void CameraChange();
    void DutyChange();
    void FlipHorizontalClick();
    void FlipVerticalClick();
    void Rotate90Click();
    void TimerTimer();

    // The last preview frame at the camera's size; null before the first.
    QImage Picture() const { return FPicture; }

    QLabel* Image;
    QComboBox* Camera;
    QComboBox* Duty;
    QCheckBox* FlipVertical;
    QCheckBox* FlipHorizontal;
    QCheckBox* Rotate90;
    QTimer* Timer;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString SelectedSerial() const;
    // The listed camera whose serial is selected; null when none is.
    TVideoDevice* SelectedCamera() const;
    bool HasDuty() const;
    void EnableBoxes();
    // Writes the box's state to the camera's key ending and hands it to apply.
    void BoxClick(QCheckBox* box, const char* ending, void (*apply)(TVideoDevice&, bool));
    void ShowPicture(const QImage& frame);

    QImage FPicture;
};

void StartCameraSelector();
void StopCameraSelector();
// The window of StartCameraSelector; null before it and after StopCameraSelector.
TCameraSelector* CameraSelector();

}  // namespace zentrel
