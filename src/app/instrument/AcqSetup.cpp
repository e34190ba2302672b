// Set-up of the instrument window, first half: the window itself, its
// caption, the plate camera's outline limits, the exposure tracks, the
// finding parameters and the stage positions. Every read goes through the
// settings table (AcqSettings.cpp) inside one batch of the instrument file.

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/drivers/VideoDevice.h"
#include "core/services/DefaultIniFile.h"
#include "core/windows/EventWait.h"
#include "database/constants/Constants1.h"
#include "database/servers/Servers.h"
#include "devices/instrument/Device.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The program version shown in the caption.
const QString ProgramVersion = QStringLiteral("12.33");

}  // namespace

// Runs every set-up step in a fixed order, because later steps use what earlier ones left in the
// controls and the instrument. SetupLaserCentre, for instance, loads MaxSteps, and
// SetupAutoExposure then copies it to the colony thread.
void TAcqForm::FormCreate() {
    // The false argument marks the batch as reading only: if the instrument file cannot be opened,
    // the steps still run on defaults and the failure is logged without an error box.
    Settings().Batch(
        [this] {
            SetupWindow();
            SetupCaption();
            SetupPlateCamera();
            SetupExposures();
            SetupFinding();
            SetupPositions();
            SetupLaserCentre();
            SetupAutoExposure();
            SetupStatusAndSwitches();
            SetupDatabase();
            SetupPorts();
            SetupRobotSwitch();
            SetupModelTabs();
            SetupHDR();
            SetupOptions();
            SetupMicroscope();
            SetupDeviceControls();
        },
        false);
}

// Steps 1 to 4: help topics, hidden calibration boxes, the database label,
// the echo guard of the magic number, the instrument's message target.
void TAcqForm::SetupWindow() {
    RegisterHelpTopics();
    ShortCalibrationChk->hide();
    Exposurecb->hide();
    DistorsionCB->hide();
    DBLabel->setAutoFillBackground(true);
    Servers().AddLabel(DBLabel);
    MagicNumberCheck = std::make_unique<TCheckList>();
    MagicNumberCheck->Add(MagicNumberEdit);
    MagicNumberCheck->Add(MagicNumberBar);
    Instrument->ParentHandle = static_cast<uint64_t>(Handle());
    // Gear() may give no stage, so this and the later stage steps test it first.
    if (TGizmo* stage = Instrument->Gear()) stage->EndMoveWait = WaitAnsweringMessages;
    RightPanelWidth = RightPanel->width();
    LeftPanelWidth = LeftPanel->width();
    Instrument->AgarThiknessCorrection = 0;
    Instrument->LaserEclipseX = Settings().Read("Main", "LaserEclipseX").toFloat();
    Instrument->LaserEclipseY = Settings().Read("Main", "LaserEclipseY").toFloat();
}

// Step 5 and 6: "Zentrel Beta x64 12.33 Device Model: <model> S/N <n>".
void TAcqForm::SetupCaption() {
    // The number after S/N is the model value of InstrumentID cut to eight signed bits, so it lies
    // between -128 and 127. As a signed char it is promoted to int, and arg prints digits, not a
    // character.
    const auto serial = static_cast<int8_t>(StrToGizmoModel(InstrumentID));
    setWindowTitle(QStringLiteral("Zentrel Beta x64 %1 Device Model: %2 S/N %3")
                       .arg(ProgramVersion, GizmoModelToStr(Instrument->GetGizmoType()))
                       .arg(serial));
    {
        // Marks the tick as the program's own change, not the operator's; the braces end that
        // state right after it.
        TProgrammaticScope quiet;
        NoGizmo->setChecked(NoGizmoMode);
    }
    Instrument->PlateParameters = DefaultPlateParameters;
}

// Step 7: the plate outline's limits follow the plate camera's frame.
void TAcqForm::SetupPlateCamera() {
    TPlateCamera* camera = Instrument->PlateCamera.get();
    if (!camera) return;
    // A camera object can exist without a driver. A frame of 1024 by 1280 then takes the place of
    // the real one.
    const bool driver = camera->Cam() != nullptr;
    const int width = driver ? camera->Width() : 1024;
    const int height = driver ? camera->Height() : 1280;
    const int m = std::min(width, height);
    // The radius is 200 for a shorter side of 1024 and grows in proportion: a side of 2048 gives
    // 400. It is set before the return below, so it also holds without a stage or with serial 0.
    CalMaskRadius = RoundToInt32(m / 1024.0 * 200);
    if (NoGizmoMode || camera->Serial() == 0) return;
    // Each maximum is raised or lowered before its value is set, since the control clamps a value
    // to its present range. A shorter side of 1024 gives a largest radius of 511.
    Radius->setMaximum((m - 1) / 2);
    Radius->setValue(camera->NewRadius());
    PlateWidth->setMaximum(width);
    PlateWidth->setValue(camera->NewPlateWidth());
    PlateHeight->setMaximum(height);
    PlateHeight->setValue(camera->NewPlateHeight());
}

// Steps 8 and 9: plate shape and the exposure tracks.
void TAcqForm::SetupExposures() {
    const bool round = Settings().Read("Main", "RoundPlate").toBool();
    RoundPlate->setChecked(round);
    // The one stored setting reaches the check box as it is, and the instrument and plate camera
    // inverted, so the three must change together.
    Instrument->RectPlate = !round;
    if (Instrument->PlateCamera) Instrument->PlateCamera->SetNewPlateIsRect(!round);
    // Places one exposure slider with its signals blocked, so no slot connected to it runs during
    // set-up, and returns the position the slider really took after clamping. The present value
    // offered to the read is ten times the camera's percentage, so 45.3 becomes 453; without a
    // camera it is the slider's own position.
    auto track = [this](QSlider* bar, const char* key, TCustomCamera* camera) {
        const QSignalBlocker detached(bar);
        const QVariant present =
            camera ? QVariant(RoundToInt32(10 * camera->PercentLogExposure())) : QVariant(bar->value());
        bar->setValue(Settings().Read("Main", key, present).toInt());
        return bar->value();
    };
    // The inner track call runs first: it sets the slider, and its result is then the present
    // value offered for the default position. The laser below works the same way.
    Instrument->DefaultPlateExposurePosition = Settings().Read(
        "Main", "DefaultPlateExposurePosition", track(PlateExposure, "PlateExposure", Instrument->PlateCamera.get()))
                                                   .toInt();
    Instrument->DefaultLaserExposurePosition = Settings().Read(
        "Main", "DefaultLaserExposurePosition", track(LaserExposure, "LaserExposure", Instrument->LaserCamera()))
                                                   .toInt();
    // Here only the slider is set and the returned position is dropped; without a microscope
    // camera its controls are hidden instead.
    if (Instrument->MicroscopCamera()) {
        track(MicroscopExposure, "MicroscopExposure", Instrument->MicroscopCamera());
    } else {
        SetMicroscopPositionBtn->hide();
        MicroscopBox->hide();
        LiveMicroscopBtn->hide();
    }
}

// Steps 10 to 12: stage speeds, filter and finding parameters, agar, scale.
void TAcqForm::SetupFinding() {
    if (TGizmo* stage = Instrument->Gear()) {
        // The speed is read as a floating number and rounded, so 12.6 sets 13. The stage's own
        // speed is the present value offered.
        stage->SetXSpeed(RoundToInt32(Settings().Read("Gizmo", "Speed", stage->XSpeed()).toDouble()));
        stage->SetYSpeed(RoundToInt32(Settings().Read("Gizmo", "YSpeed", stage->YSpeed()).toDouble()));
    }
    for (const char* key : {"Width", "Rank", "RankAveraging"}) Settings().Load("Filter", key);
    Settings().Load("Main", "Colorify");
    // Handles the events queued so far before FilterOn is loaded. Window handlers can therefore
    // run here while the later set-up steps are still to come.
    QCoreApplication::processEvents();
    Settings().Load("Filter", "FilterOn");
    for (const char* key : {"Threshold", "minDiameter", "maxDiameter", "Roundness"}) Settings().Load("MainForm", key);
    for (const char* key : {"AgarThikness", "LensAgarDistance", "ThiknessCompensation"}) Settings().Load("Main", key);
    // The calibration is stored in the instrument before SetDPM, which is passed no value of its
    // own.
    Instrument->DotPerMMCal = Settings().Read("Plate", "DPM", Instrument->DotPerMMCal).toDouble();
    Instrument->SetDPM();
    Settings().Load("MainForm", "pageindex");
    Analyst->setText(Settings().Read("Main", "Analyst", ExePath() + "Ferrux").toString());
}

}  // namespace zentrel
