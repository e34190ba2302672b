// Set-up of the instrument window: stage positions, the laser image centre,
// zoom and centring thresholds, auto exposure.

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/drivers/VideoDevice.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"

namespace zentrel {

// Step 13: the calibrated positions, each defaulting to the model's own.
void TAcqForm::SetupPositions() {
    TDevice& d = *Instrument;
    // Reads one position, offering present as the value for a row whose default is the target's
    // present one. The result passes through float, so about seven significant digits remain.
    auto read = [this](const char* section, const char* key, double present) {
        return Settings().Read(section, key, present).toFloat();
    };
    d.PlatePositionX = read("Plate", "PlatePositionX", d.DefaultPlatePositionX);
    d.PlatePositionY = read("Plate", "PlatePositionY", d.DefaultPlatePositionY);
    // The gains belong to the driver, not to the camera object, so both must exist. Each gain
    // offers its current value to the read and so can stay unchanged.
    if (d.PlateCamera && d.PlateCamera->Cam()) {
        TWhiteShading& w = d.PlateCamera->Cam()->WhiteShading;
        w.fRedGain = read("Plate", "WhiteShadingRed", w.fRedGain);
        w.fGreenGain = read("Plate", "WhiteShadingGreen", w.fGreenGain);
        w.fBlueGain = read("Plate", "WhiteShadingBlue", w.fBlueGain);
    }
    // These fall back on the model's defaults, not on the plate position read above; a calibrated
    // PlatePositionX does not carry over.
    d.BB_PlatePositionX = read("Mini", "BB_PlatePositionX", d.DefaultPlatePositionX);
    d.BB_PlatePositionY = read("Mini", "BB_PlatePositionY", d.DefaultPlatePositionY);
    d.RotationCenterX = read("Mini", "RotationCenterX", 0);
    d.RotationCenterY = read("Mini", "RotationCenterY", 0);
    d.LaserPositionX = read("Laser", "LaserPositionX", d.DefaultLaserPositionX);
    d.LaserPositionY = read("Laser", "LaserPositionY", d.DefaultLaserPositionY);
    if (TLaserCamera* laser = d.LaserCamera()) {
        // The current offset is taken once, and both coordinates are read before the single call
        // that sets them.
        const TPointDouble offset = laser->CenterOffsetInMM();
        laser->SetCenterOffsetInMM(TPointDouble(read("Laser", "CenterOffsetInMMX", offset.X),
                                                read("Laser", "CenterOffsetInMMY", offset.Y)));
    }
    d.MicroscopPositionX = read("Microscop", "MicroscopPositionX", 0);
    d.MicroscopPositionY = read("Microscop", "MicroscopPositionY", 0);
    d.BB_LaserPositionX = read("Mini", "BB_LaserPositionX", d.DefaultLaserPositionX);
    d.BB_LaserPositionY = read("Mini", "BB_LaserPositionY", d.DefaultLaserPositionY);
    d.Deviation = read("Mini", "BB_Deviation", 0);
    if (TGizmo* stage = d.Gear()) stage->SetRawMode(Settings().Read("Mini", "RawMode", stage->RawMode()).toBool());
}

// Steps 14 and 15: the laser image centre, zoom, centring thresholds.
void TAcqForm::SetupLaserCentre() {
    TLaserCamera* laser = Instrument->LaserCamera();
    ShowLaserSpot();
    ApplyZoom(Settings().Read("Main", "LaserCameraZoom").toInt());
    Settings().Load("MainForm", "CenterThresholdLow");
    Settings().Load("MainForm", "CenterThresholdHigh");
    if (laser) {
        // The camera takes its thresholds from the scroll bars, so this has to follow the two
        // loads above.
        laser->LaserThresholdLow = CenterThresholdLowscroll->value();
        laser->LaserThresholdHigh = CenterThresholdHighScroll->value();
    }
    Settings().Load("MainForm", "CenterThresholdCheck");
    // The mode is held at the first entry and locked. RunOneSample passes this index to the colony
    // thread.
    CenteringMode->setCurrentIndex(0);
    CenteringMode->setEnabled(false);
    Settings().Load("MainForm", "MaxSteps");
    if (TGizmo* stage = Instrument->Gear()) {
        // The stage keeps the prefix as Latin-1 bytes, so it is turned into a QString for the
        // settings and back. The box below is ticked for exactly "SA", in capitals.
        stage->SpeedPrefix = Settings().Read("VXM", "SpeedPrefix", QString::fromLatin1(stage->SpeedPrefix))
                                 .toString()
                                 .toLatin1();
        VXMSpeedPrefix->setChecked(stage->SpeedPrefix == "SA");
    }
}

// Steps 16 and 17: auto exposure and the magic number, the overlay colours.
void TAcqForm::SetupAutoExposure() {
    Settings().Load("Main", "AutoExposure");
    Settings().Load("Main", "AutoExposureAlg");
    MagicNumberMethod = AutoExposureAlg->currentIndex();
    Settings().Load("Main", "AutoExpFraction");
    // The bar gets the edit's limits before either value is set. It then copies the edit's value,
    // not the one read, so both show the same clamped number: with a maximum of 100, a read of 150
    // shows 100 in each.
    MagicNumberBar->setRange(MagicNumberEdit->minimum(), MagicNumberEdit->maximum());
    const int magic = Settings().Read("Main", "MagicNumber").toInt();
    TGetColoniesThread& colonies = *Instrument->GetColonies;
    colonies.MagicNumber = magic;
    MagicNumberEdit->setValue(magic);
    MagicNumberBar->setValue(MagicNumberEdit->value());
    colonies.UseAutoExposure = AutoExposureBox->isChecked();
    // Relies on SetupLaserCentre having loaded MaxSteps. SnapButtonClick and ReSnapAClick set
    // their own limit before each run.
    colonies.maxTrys = MaxSteps->value();
    // All 256 entries start as opaque black; then index 254 becomes green and 255 red, so only
    // these two stand out.
    Palette = QVector<QRgb>(256, qRgb(0, 0, 0));
    Palette[254] = qRgb(0, 255, 0);
    Palette[255] = qRgb(255, 0, 0);
    EditDPI->clear();
}

}  // namespace zentrel
