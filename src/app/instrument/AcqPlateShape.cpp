// The plate's shape: round (a radius) or rectangular (width and height), in
// plate-camera pixels; the plate camera builds its mask from them. Without
// a camera device (or in no-device mode) the sizes change nothing.

#include <QCheckBox>
#include <QSpinBox>

#include "app/instrument/AcqForm.h"
#include "cameras/application/PlateCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"

namespace zentrel {

namespace {

// The plate camera whose mask the sizes set; none without a camera device.
TPlateCamera* MaskCamera(TDevice& d) {
    if (NoGizmoMode || !d.PlateCamera || !d.PlateCamera->Cam()) return nullptr;
    return d.PlateCamera.get();
}

}  // namespace

void TAcqForm::RoundPlateClick() {
    const bool round = RoundPlate->isChecked();
    Settings().Store("Main", "RoundPlate");
    Instrument->RectPlate = !round;
    if (Instrument->PlateCamera) Instrument->PlateCamera->SetNewPlateIsRect(!round);
    Radius->setEnabled(round);
    PlateWidth->setEnabled(!round);
    PlateHeight->setEnabled(!round);
}

void TAcqForm::RadiusChange() {
    TPlateCamera* camera = MaskCamera(*Instrument);
    if (!camera) return;
    camera->SetNewRadius(Radius->value());
    Settings().Store("Main", "Radius");
}

void TAcqForm::PlateWidthChange() {
    TPlateCamera* camera = MaskCamera(*Instrument);
    if (!camera) return;
    camera->SetNewPlateWidth(PlateWidth->value());
    Settings().Store("Main", "PlateWidth");
}

void TAcqForm::PlateHeightChange() {
    TPlateCamera* camera = MaskCamera(*Instrument);
    if (!camera) return;
    camera->SetNewPlateHeight(PlateHeight->value());
    Settings().Store("Main", "PlateHeight");
}

void TAcqForm::ConnectPlateShapeHandlers() {
    connect(RoundPlate, &QCheckBox::clicked, this, [this] { RoundPlateClick(); });
    connect(Radius, &QSpinBox::valueChanged, this, [this] { RadiusChange(); });
    connect(PlateWidth, &QSpinBox::valueChanged, this, [this] { PlateWidthChange(); });
    connect(PlateHeight, &QSpinBox::valueChanged, this, [this] { PlateHeightChange(); });
    Radius->setEnabled(RoundPlate->isChecked());
    PlateWidth->setEnabled(!RoundPlate->isChecked());
    PlateHeight->setEnabled(!RoundPlate->isChecked());
}

}  // namespace zentrel
