// The serial ports of the stage controller, relay board and heater, motor
// power, and the program's configuration from the instrument window: the
// motor wizard of the two-sided model, the stage chooser, swapping the
// cameras, the no-device switch, the camera selector and the external laser.
// Ports and motor power take effect when the stage driver next opens its
// ports; the chooser, the cameras and the no-device switch at the next start.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "app/instrument/AcqForm.h"
#include "cameras/windows/CameraSel.h"
#include "core/services/DefaultIniFile.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "devices/windows/GizmoSelector.h"
#include "devices/windows/MotorConfiguration.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// Baud rates in the serial component's numbering.
constexpr int MotorBaudIndex = 10;  // 38400
constexpr int RelayBaudIndex = 13;  // 115200

}  // namespace

void TAcqForm::MotorPortPickerChange() {
    if (MotorPortPicker->currentIndex() < 0) return;
    Settings().Write("Main", "MotorPort", MotorPortPicker->currentText());
    Settings().Write("Main", "MotorBaud", MotorBaudIndex);
}

void TAcqForm::RelayPortPickerChange() {
    if (RelayPortPicker->currentIndex() < 0) return;
    Settings().Write("Main", "RelayPort", RelayPortPicker->currentText());
    Settings().Write("Main", "RelayBaud", RelayBaudIndex);
}

void TAcqForm::HeaterPortPickerChange() {
    if (HeaterPortPicker->currentIndex() < 0) return;
    Settings().Write("Main", "HeaterPort", HeaterPortPicker->currentText());
}

void TAcqForm::VXMSpeedPrefixClick() {
    const QByteArray prefix = VXMSpeedPrefix->isChecked() ? "SA" : "S";
    if (TGizmo* stage = Instrument->Gear()) stage->SpeedPrefix = prefix;
    Settings().Write("VXM", "SpeedPrefix", QString::fromLatin1(prefix));
}

void TAcqForm::MotorConfigBtnClick() {
    if (Instrument->GetGizmoType() != 5 || !Instruments) return;
    LivePlateBtn->setChecked(true);
    LivePlateBtnClick();
    RawModeCheck->setChecked(true);
    RawModeCheckClick();
    {
        TConfigurationForm wizard(*Instruments, this);
        wizard.move(LivePlateImage->mapToGlobal(QPoint(LivePlateImage->width(), 0)).x(), wizard.y());
        wizard.exec();
    }
    LivePlateBtn->setChecked(false);
    LivePlateBtnClick();
    RawModeCheck->setChecked(false);
    RawModeCheckClick();
}

void TAcqForm::ChangeGizmoBtnClick() {
    if (SelectGizmo(MainIniFile())) ShowMessage(QStringLiteral("Restart the program to apply changes."));
}

void TAcqForm::SwapCamerasClick() {
    const QVariant plate = Settings().Read("Gizmo", "PlateCameraID");
    Settings().Write("Gizmo", "PlateCameraID", Settings().Read("Gizmo", "LaserCameraID"));
    Settings().Write("Gizmo", "LaserCameraID", plate);
    ShowMessage(QStringLiteral("Restart the program."));
}

void TAcqForm::NoGizmoClick() {
    Settings().Store("Main", "NoGizmoMode");
    NoGizmoMode = NoGizmo->isChecked();
}

void TAcqForm::CameraSettingsClick() {
    if (TCameraSelector* selector = CameraSelector()) selector->show();
}

void TAcqForm::ExternalLaserClick() { Settings().Store("Main", "ExternalLaser"); }

}  // namespace zentrel
