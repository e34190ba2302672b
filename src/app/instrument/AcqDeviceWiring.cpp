// Wiring of the stage and device controls: their signals, the stage's
// messages, their part of the set-up, the plate hotel's temperature event,
// and what the window lets go before its instrument is freed.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "app/instrument/AcqForm.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"
#include "devices/jukebox/JingleBells.h"

namespace zentrel {

void TAcqForm::ConnectDeviceHandlers() {
    const std::pair<QAbstractButton*, void (TAcqForm::*)()> clicks[] = {
        {LaserBtn, &TAcqForm::LaserBtnClick},
        {PlateLightBtn, &TAcqForm::PlateLightBtnClick},
        {HeaterFanBtn, &TAcqForm::HeaterFanBtnClick},
        {HeaterCoilBtn, &TAcqForm::HeaterCoilBtnClick},
        {SpeedBtn, &TAcqForm::SpeedBtnClick},
        {ParkBtn, &TAcqForm::ParkBtnClick},
        {ResetStageBtn, &TAcqForm::ResetStageBtnClick},
        {LoadBtn, &TAcqForm::LoadBtnClick},
        {GripButton, &TAcqForm::GripButtonClick},
        {DropButton, &TAcqForm::DropButtonClick},
        {RawModeCheck, &TAcqForm::RawModeCheckClick},
        {VXMSpeedPrefix, &TAcqForm::VXMSpeedPrefixClick},
        {MotorConfigBtn, &TAcqForm::MotorConfigBtnClick},
        {ChangeGizmoBtn, &TAcqForm::ChangeGizmoBtnClick},
        {SwapCameras, &TAcqForm::SwapCamerasClick},
        {NoGizmo, &TAcqForm::NoGizmoClick},
        {CameraSettings, &TAcqForm::CameraSettingsClick},
        {ExternalLaser, &TAcqForm::ExternalLaserClick},
        {EclipseBtn, &TAcqForm::EclipseBtnClick},
        {SongButton, &TAcqForm::SongButtonClick},
        {ThiknessCompensation, &TAcqForm::ThiknessCompensationClick},
        {CalcAgarThikness, &TAcqForm::CalcAgarThiknessClick},
        {SaveThickness, &TAcqForm::SaveThicknessClick},
        {DeleteThickness, &TAcqForm::DeleteThicknessClick},
    };
    for (const auto& [button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    const std::pair<QComboBox*, void (TAcqForm::*)()> picks[] = {
        {MotorPortPicker, &TAcqForm::MotorPortPickerChange},
        {RelayPortPicker, &TAcqForm::RelayPortPickerChange},
        {HeaterPortPicker, &TAcqForm::HeaterPortPickerChange},
        {Song, &TAcqForm::songClick},
        {ThicknessName, &TAcqForm::ThicknessNameChange},
    };
    for (const auto& [combo, handler] : picks)
        connect(combo, &QComboBox::activated, this, [this, handler = handler] { (this->*handler)(); });
    for (QSlider* track : {RedTrack, GreenTrack, BlueTrack})
        connect(track, &QSlider::valueChanged, this, [this] { RedTrackChange(); });
    ThicknessName->setEditable(true);
    ConnectStageMessages();
}

// The end of the set-up: the stage reports its raw mode here, the thickness
// list and the white balance are shown, the bars get their ranges. The agar
// edits are connected only now, as loading them is no edit of the operator's.
void TAcqForm::SetupDeviceControls() {
    if (TGizmo* stage = Instrument->Gear()) stage->OnRawModeChange = [this](TGizmo*) { RawModeChanged(); };
    LoadThicknessList();
    MotorConfigBtn->setVisible(Instrument->GetGizmoType() != 5);
    Song->setCurrentIndex(std::clamp(JukeboxTune.load(), 0, Song->count() - 1));
    LoadWhiteBalance();
    RawModeChanged();
    connect(agarthickness, &QLineEdit::textChanged, this, [this] { agarthicknessChange(); });
    connect(lensdistance, &QLineEdit::textChanged, this, [this] { lensdistanceChange(); });
}

namespace {

void UnbindHotel(TCytomat& Hotel) {
    Hotel.OnTemperature = nullptr;
    Hotel.OnError = nullptr;
    Hotel.OnBeforeStart = nullptr;
}

}  // namespace

void TAcqForm::BindCytomat(TCytomat* Hotel) {
    if (CytomatForm && CytomatForm != Hotel) UnbindHotel(*CytomatForm);
    CytomatForm = Hotel;
    if (!Hotel) return;
    Hotel->OnTemperature = [this] { CytomatTemperature(); };
    Hotel->OnError = [this](const QString& Text) { CytomatError(Text); };
    Hotel->OnBeforeStart = [this](bool& CanStart) { CytomatBeforeStart(CanStart); };
}

void TAcqForm::ReleaseDevices() {
    if (CytomatForm) UnbindHotel(*CytomatForm);
    CytomatForm = nullptr;
    StopJukeboxOfWindow();
    if (TGizmo* stage = Instrument->Gear()) stage->OnRawModeChange = nullptr;
}

}  // namespace zentrel
