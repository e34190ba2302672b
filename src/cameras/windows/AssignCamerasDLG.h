#pragma once
// TAssigncams ("Assing Cameras"): the modal chooser of one camera serial,
// offered when a duty's configured serial has no camera. SelectCameraSerial
// makes the dialog for the one call and frees it again. Main thread only.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace zentrel {

class TAssigncams : public QDialog {
public:
    explicit TAssigncams(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* Camera;
    QPushButton* Button1;
    QPushButton* Button2;
    bool busy = false;  // kept with the form; nothing reads it
};

// The serial the operator picks among the cameras of CameraList(), with
// Caption above the list and DefaultSerial preselected (the first camera when
// none has it): the picked serial on OK, -1 otherwise. With no camera at all
// DefaultSerial comes back without a dialog.
int SelectCameraSerial(const QString& Caption, int DefaultSerial);

}  // namespace zentrel
