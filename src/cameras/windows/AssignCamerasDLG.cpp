/*
 * Asks the operator for a camera serial in a modal dialog. SelectCameraSerial fills the combo box
 * with the listed serials, runs the dialog and turns the chosen text back into a number.
 */
#include "cameras/windows/AssignCamerasDLG.h"

#include <QLayout>
#include <algorithm>

#include "cameras/drivers/CameraList.h"
#include "core/windows/ChoiceDialog.h"
#include "platform/FormClass.h"

namespace zentrel {

TAssigncams::TAssigncams(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TAssigncams");
    setWindowTitle("Assing Cameras");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Label1 = new QLabel("Plate Camera", this);
    Camera = new QComboBox(this);
    Camera->setMinimumWidth(200);
    Button1 = new QPushButton("OK", this);
    Button2 = new QPushButton("Cancel", this);
    LayOutChoiceDialog(*this, Label1, Camera, Button1, Button2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

int SelectCameraSerial(const QString& Caption, int DefaultSerial) {
    TCameraList* cameras = CameraList();
    if (!cameras || cameras->Count() == 0) return DefaultSerial;
    TAssigncams form;
    for (int i = 0; i < cameras->Count(); ++i) form.Camera->addItem(QString::number(cameras->Items(i)->Serial));
    // findText gives -1 for a serial that is not listed, and max turns that into index 0, the
    // first camera.
    form.Camera->setCurrentIndex(std::max(form.Camera->findText(QString::number(DefaultSerial)), 0));
    form.Label1->setText(Caption);
    // Closing the window also ends exec without Accepted, so it counts as Cancel.
    if (form.exec() != QDialog::Accepted) return -1;
    return form.Camera->currentText().toInt();
}

}  // namespace zentrel
