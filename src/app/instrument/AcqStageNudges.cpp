// Stage nudges from the live laser view: the distance read-out under the
// mouse, right-button drags, the view's scroll bars and arrow keys, the
// position bars of the live plate view, and the emergency jog that frees a
// stage standing on a limit switch. Every move waits for the stage on the
// main thread through the stage's own bounded wait.

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <algorithm>
#include <cmath>

#include "app/instrument/AcqForm.h"
#include "cameras/application/LaserCamera.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/NumberText.h"

namespace zentrel {

namespace {

constexpr double LaserWavelengthMM = 6.35e-4;  // 635 nm

// One motor step with the move's sign for a move shorter than a step.
double AtLeastOneStep(double move, double step) {
    if (move == 0 || std::abs(move) >= step) return move;
    return move > 0 ? step : -step;
}

QPoint ViewCentre(const QWidget* view) {
    return {int(std::lround((view->width() - 1) / 2.0)), int(std::lround((view->height() - 1) / 2.0))};
}

double LaserPixelPitch(TDevice& instrument) {
    TLaserCamera* laser = instrument.LaserCamera();
    return laser && laser->Cam() ? laser->PixelPitch() : 0.0;
}

}  // namespace

void TAcqForm::LiveLaserImageMouseMove(const QPoint& Pos) {
    if (LiveLaserImageScale == 0) return;
    const QPoint centre = ViewCentre(LiveLaserImage);
    const double d = std::hypot(double(Pos.x() - centre.x()), double(Pos.y() - centre.y()));
    const double onSensor = d / LiveLaserImageScale * LaserPixelPitch(*Instrument);
    const double sine = GroovesPerMM * LaserWavelengthMM * GratingOrder;
    if (sine <= 0 || sine >= 1) {  // no such diffraction order
        DistanceToCamera->clear();
        return;
    }
    const double distance = onSensor * std::sqrt(std::pow(1 / sine, 2) - 1);
    DistanceToCamera->setText(FloatToText(distance));
}

void TAcqForm::LiveLaserImageMouseDown(Qt::MouseButton Button, const QPoint& Pos) {
    if (Button == Qt::RightButton) LLIMouse = Pos;
}

void TAcqForm::LiveLaserImageMouseUp(Qt::MouseButton Button, const QPoint& Pos) {
    if (Button == Qt::RightButton) StageDragMove(Pos.x() - LLIMouse.x(), Pos.y() - LLIMouse.y());
}

void TAcqForm::ScrollLaserXScroll() {
    StageDragMove(ScrollLaserX->value(), 0);
    const QSignalBlocker quiet(ScrollLaserX);
    ScrollLaserX->setValue(0);
}

void TAcqForm::ScrollLaserYScroll() {
    StageDragMove(0, ScrollLaserY->value());
    const QSignalBlocker quiet(ScrollLaserY);
    ScrollLaserY->setValue(0);
}

bool TAcqForm::ScrollLaserKeyDown(int Key) {
    switch (Key) {
    case Qt::Key_Left: StageDragMove(-1, 0); return true;
    case Qt::Key_Up: StageDragMove(0, -1); return true;
    case Qt::Key_Right: StageDragMove(1, 0); return true;
    case Qt::Key_Down: StageDragMove(0, 1); return true;
    default: return false;
    }
}

void TAcqForm::StageDragMove(int dx, int dy) {
    TGizmo* stage = Instrument->Gear();
    if (LiveLaserImageScale == 0 || !stage) return;
    const double pitch = LaserPixelPitch(*Instrument);
    double mx = dx / LiveLaserImageScale * pitch;
    double my = -dy / LiveLaserImageScale * pitch;
    const bool rotary = IsRotaryModel(Instrument->GetGizmoType());
    if (rotary) {
        const TPointDouble delta = Instrument->GetDelta(mx, my);
        mx = delta.X;
        my = delta.Y;
    }
    mx = AtLeastOneStep(mx, stage->XStep());
    my = AtLeastOneStep(my, stage->YStep());
    const double x = stage->Xpos(), y = stage->Ypos();
    stage->MoveWait(float(rotary ? x - mx : x + mx), float(y - my));
}

void TAcqForm::LiveLaserPanelResize() {
    const QSize view = LiveLaserImage->size();
    Canvas(LiveLaserImage).fill(Qt::black);
    ShowCanvas(LiveLaserImage);
    const QSignalBlocker quietX(ScrollLaserX), quietY(ScrollLaserY);
    ScrollLaserX->setRange(-view.width() / 2, view.width() / 2);
    ScrollLaserY->setRange(-view.height() / 2, view.height() / 2);
    ScrollLaserX->setValue(0);
    ScrollLaserY->setValue(0);
}

void TAcqForm::LivePlatePanelResize() {
    Canvas(LivePlateImage).fill(Qt::black);
    ShowCanvas(LivePlateImage);
}

bool TAcqForm::LiveSplitterCanResize(int NewSize) const { return NewSize > 50 && NewSize < TopPanel->width() - 50; }

// The splitter has no veto before a move: a width it should not have taken
// is put back inside the allowed range.
void TAcqForm::LiveSplitterMoved() {
    int width = LivePlatePanel->width();
    if (!LiveSplitterCanResize(width) && TopPanel->width() > 102) {
        width = std::clamp(width, 51, TopPanel->width() - 51);
        LiveSplitter->setSizes({width, std::max(0, LiveSplitter->width() - width)});
    }
    CentralSplitter->setSizes({width, std::max(0, CentralSplitter->width() - width)});
}

namespace {

// The step of a position bar: the virtual step of the rotary stages outside
// raw mode, else the axis' motor step.
double BarStep(TDevice& instrument, bool xAxis) {
    TGizmo* stage = instrument.Gear();
    if (!stage) return 0;
    if (IsRotaryModel(instrument.GetGizmoType()) && !stage->RawMode()) return stage->VirtualStep;
    return xAxis ? stage->XStep() : stage->YStep();
}

}  // namespace

void TAcqForm::ScrollXChange() { LabeX->setText("X = " + FloatToText(ScrollX->value() * BarStep(*Instrument, true))); }

void TAcqForm::ScrollYChange() {
    LabeY->setText("Y = " + FloatToText(ScrollY->value() * BarStep(*Instrument, false)));
}

void TAcqForm::ScrollXScroll() { GobtnClick(); }

void TAcqForm::ScrollYScroll() { GobtnClick(); }

void TAcqForm::EmergencyBtnClick() {
    TGizmo* stage = Instrument->Gear();
    if (!stage) return;
    stage->DisableSwitchCheck(1);
    const int item = Emergency->currentIndex();
    if (item >= 0 && item < 4) {
        const float sign = item % 2 == 0 ? -1.0f : 1.0f;
        if (stage->MoveBy(item < 2 ? sign : 0.0f, item < 2 ? 0.0f : sign, 0)) stage->WaitEndMove();
    }
    stage->DisableSwitchCheck(0);
}

}  // namespace zentrel
