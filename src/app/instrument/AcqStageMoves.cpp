// Stage controls of the instrument window: speed, park, reset, load and
// eject, grip and drop, the position bars (moving to them and showing the
// stage's place in them), raw coordinate mode and the external laser's
// eclipse position. Every wait for a move is the stage's main-thread wait,
// which answers the other side's request for the shared zone meanwhile.

#include <QCheckBox>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqNumbers.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// A bar position: rounded, and kept inside what a bar holds (the base stage
// has no upper limit, and a step of 0 has no positions at all).
int BarUnits(double value) {
    constexpr double limit = std::numeric_limits<int>::max() / 2;
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

struct TBarScale {
    double XStep, YStep;  // stage units per bar position
    bool Symmetric;       // the bars run from -max to max
};

TBarScale BarScale(TDevice& instrument, TGizmo& stage) {
    if (IsRotaryModel(instrument.GetGizmoType()) && !stage.RawMode())
        return {stage.VirtualStep, stage.VirtualStep, true};
    return {stage.XStep(), stage.YStep(), false};
}

void SetLimits(QScrollBar* bar, double min, double max, double step, bool symmetric) {
    const QSignalBlocker quiet(bar);
    bar->setRange(symmetric ? -BarUnits(max / step) : BarUnits(min / step), BarUnits(max / step));
    bar->setPageStep(BarUnits(1 / step));
    bar->setSingleStep(std::max(1, BarUnits(0.01 / step)));
}

// The speed typed into an input box; false when the box was cancelled.
bool AskSpeed(const QString& Caption, int Present, int& Speed) {
    QString text = QString::number(Present);
    if (!InputQuery(Caption, QStringLiteral("Enter pulse rate"), text)) return false;
    Speed = acq::TextToInteger(text);
    return true;
}

}  // namespace

void TAcqForm::SpeedBtnClick() {
    TGizmo* stage = Instrument->Gear();
    if (!stage) return;
    // A speed line waits for the controller's prompt, which comes only at the
    // end of the move in flight.
    if (!stage->EndMove_Event.IsSet()) {
        ShowMessage(QStringLiteral("Motor speed: the stage is moving"));
        return;
    }
    try {
        int speed = 0;
        if (IsRotaryModel(Instrument->GetGizmoType())) {
            if (!AskSpeed(QStringLiteral("Rotor Speed"), stage->XSpeed(), speed)) return;
            stage->SetXSpeed(speed);
            if (!AskSpeed(QStringLiteral("Slide Speed"), stage->YSpeed(), speed)) return;
            stage->SetYSpeed(speed);
        } else if (AskSpeed(QStringLiteral("Speed"), stage->Speed(), speed)) {
            stage->SetSpeed(speed);
        }
    } catch (const Exception& error) {
        ShowMessage(QStringLiteral("Motor speed: ") + error.Message());
    }
}

void TAcqForm::ParkBtnClick() {
    if (TGizmo* stage = Instrument->Gear()) stage->Park();
}

void TAcqForm::ResetStageBtnClick() {
    Instrument->GoHome();
    if (TGizmo* stage = Instrument->Gear()) stage->Park();
}

void TAcqForm::LoadBtnClick() {
    if (ScanRunning()) ToggleScan(LoadBtn);
    Instrument->Eject(WM_EJECTDONE);
}

void TAcqForm::GripButtonClick() {
    if (TGizmo* stage = Instrument->Gear()) stage->Grab();
}

void TAcqForm::DropButtonClick() {
    if (TGizmo* stage = Instrument->Gear()) stage->Drop();
}

void TAcqForm::GobtnClick() {
    TGizmo* stage = Instrument->Gear();
    if (!stage || ScanRunning() || TakingPlateImage) return;
    const TBarScale scale = BarScale(*Instrument, *stage);
    stage->Move(static_cast<float>(ScrollX->value() * scale.XStep), static_cast<float>(ScrollY->value() * scale.YStep),
                0);
}

void TAcqForm::ShowStagePosition() {
    TGizmo* stage = Instrument->Gear();
    if (!stage) return;
    const TBarScale scale = BarScale(*Instrument, *stage);
    ScrollX->setValue(BarUnits(stage->Xpos() / scale.XStep));
    ScrollY->setValue(BarUnits(stage->Ypos() / scale.YStep));
}

void TAcqForm::UpdateScrollLimits() {
    TGizmo* stage = Instrument->Gear();
    if (!stage) return;
    const TBarScale scale = BarScale(*Instrument, *stage);
    SetLimits(ScrollX, stage->XMin(), stage->XMax(), scale.XStep, scale.Symmetric);
    SetLimits(ScrollY, stage->YMin(), stage->YMax(), scale.YStep, scale.Symmetric);
    ShowStagePosition();
}

void TAcqForm::RawModeChanged() {
    // The jukebox switches raw mode on its own thread: the bars are the main
    // thread's, so the change is handled there.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { RawModeChanged(); }, Qt::QueuedConnection);
        return;
    }
    // Queued from the tune, it may come while the instrument is being freed.
    if (!Instrument) return;
    try {
        UpdateScrollLimits();
        if (TGizmo* stage = Instrument->Gear()) {
            const QSignalBlocker quiet(RawModeCheck);
            RawModeCheck->setChecked(stage->RawMode());
        }
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("Scrollers Limits: ") + QString::fromUtf8(error.what()));
    }
}

void TAcqForm::RawModeCheckClick() {
    if (TGizmo* stage = Instrument->Gear()) stage->SetRawMode(RawModeCheck->isChecked());
}

void TAcqForm::EclipseBtnClick() { EclipseLaser(); }

void TAcqForm::EclipseLaser() {
    TGizmo* stage = Instrument->Gear();
    if (!stage || !ExternalLaser->isChecked()) return;
    stage->MoveWait(Instrument->LaserEclipseX, Instrument->LaserEclipseY);
}

}  // namespace zentrel
