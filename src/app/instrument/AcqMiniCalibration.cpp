// The rotary stage's calibration (models 3 and 4) from the "Mini Velmar"
// page, and the stage positions the operator sets by hand: the stage's
// present position becomes the instrument's position and its settings key.

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqNumbers.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationMini.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

namespace zentrel {

namespace {

constexpr uint8_t TwoSidedModel = 5;

// A position's keys: Section, Key + "X" and Key + "Y".
struct TPositionKeys {
    const char* Section;
    const char* Key;
};

// The stage's present position into X and Y and their keys.
void StoreStagePosition(TAcqForm& Form, float& X, float& Y, TPositionKeys Keys) {
    TGizmo* stage = Form.Instrument->Gear();
    if (!stage) return;
    X = stage->Xpos();
    Y = stage->Ypos();
    const QString key = QLatin1String(Keys.Key);
    Form.Settings().Batch(
        [&] {
            Form.Settings().Write(Keys.Section, key + "X", X);
            Form.Settings().Write(Keys.Section, key + "Y", Y);
        },
        true);
}

}  // namespace

void TAcqForm::MiniCalibrationBtnClick() {
    if (Instrument->GetGizmoType() == TwoSidedModel || ScanRunning() || TakingPlateImage) return;
    if (!SafetyCheck()) return;
    const double beam = acq::TextToDouble(LaserBeamDiameter->text());
    ClearAll();
    TCalibrationState& c = Calibration();
    c.ShowImageHook = [this](TImageData& Image, bool OnPlateImage) { ShowLiveFrame(Image, OnPlateImage); };
    Invert->setChecked(false);
    InvertClick();
    RoundPlate->setChecked(true);
    RoundPlateClick();
    SetCalLaserSpotArea(beam);
    const bool done = CalibrateMini(*Instrument);
    // The hook points at this window, which may go before the next calibration.
    c.ShowImageHook = nullptr;
    if (done) {
        SetPlateExposurePosition();
        Instrument->DefaultPlateExposurePosition = PlateExposure->value();
        Settings().Batch(
            [this] {
                Settings().Write("Main", "PlateExposure", PlateExposure->value());
                Settings().Write("Main", "DefaultPlateExposurePosition", PlateExposure->value());
            },
            true);
        ShowMessage(QStringLiteral("Done"));
    } else {
        ShowMessage(QStringLiteral("E R R O R !!!"));
    }
    const TDevice& d = *Instrument;
    DeviationTxt->setText(FloatToText(d.Deviation));
    RotationCenterTXT->setText("(" + FloatToText(d.RotationCenterX) + "," + FloatToText(d.RotationCenterY) + ")");
    CalibrationPlateAngleTxt->setText(FloatToText(c.CalibrationPlateAngle));
}

void TAcqForm::SetPlatePostionClick() {
    StoreStagePosition(*this, Instrument->PlatePositionX, Instrument->PlatePositionY, {"Plate", "PlatePosition"});
}

void TAcqForm::SetLaserPositionClick() {
    StoreStagePosition(*this, Instrument->LaserPositionX, Instrument->LaserPositionY, {"Laser", "LaserPosition"});
}

void TAcqForm::SetMicroscopPositionBtnClick() {
    StoreStagePosition(*this, Instrument->MicroscopPositionX, Instrument->MicroscopPositionY,
                       {"Microscop", "MicroscopPosition"});
}

void TAcqForm::GotoMicroscopClick() {
    if (TGizmo* stage = Instrument->Gear())
        stage->Move(Instrument->MicroscopPositionX, Instrument->MicroscopPositionY, 0);
}

void TAcqForm::SetEclipseBtnClick() {
    StoreStagePosition(*this, Instrument->LaserEclipseX, Instrument->LaserEclipseY, {"Main", "LaserEclipse"});
}

}  // namespace zentrel
