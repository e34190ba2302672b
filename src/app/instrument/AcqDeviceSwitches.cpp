// The switches of laser, plate light and heater, and heating under the plate
// hotel's remote set point: the hotel reads the temperature beside the
// plates, the window runs the heater's coil on the hotel's duty cycle until
// the set point is reached.

#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "app/instrument/AcqForm.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"

namespace zentrel {

namespace {

constexpr double HeatingBand = 0.2;  // degrees below the set point where heating starts
constexpr double SecondsPerDay = 86400;

}  // namespace

bool TAcqForm::RemoteHeatingActive() const {
    return RemoteHeating && CytomatForm && CytomatForm->RemoteSetPointActive();
}

void TAcqForm::RestartSaverTimer() {
    if (FStartTimers) Timer->start();
}

// The saver timer also switches off what is still on: it stops only when
// nothing is left for it to switch off.
void TAcqForm::StopSaverTimer() {
    const TDevice& d = *Instrument;
    if (!d.LaserIsOn && !d.PlateLightIsOn && !d.HeaterFanIsOn && !d.HeaterCoilIsOn) Timer->stop();
}

void TAcqForm::SwitchBySaver(bool on, const std::function<void(int)>& Switch) {
    if (on) RestartSaverTimer();
    Switch(on ? 1 : 0);
    if (!on) StopSaverTimer();
}

void TAcqForm::LaserBtnClick() {
    if (RemoteControls.Exists && RemoteControls.LaserBtn) {
        QToolButton* follower = RemoteControls.IsOn ? LaserBtn : RemoteControls.LaserBtn;
        QToolButton* leader = RemoteControls.IsOn ? RemoteControls.LaserBtn : LaserBtn;
        const QSignalBlocker quiet(follower);
        follower->setChecked(leader->isChecked());
    }
    SwitchBySaver(LaserBtn->isChecked(), [this](int s) { Instrument->Laser(s); });
}

void TAcqForm::PlateLightBtnClick() {
    SwitchBySaver(PlateLightBtn->isChecked(), [this](int s) { Instrument->PlateLight(s); });
}

void TAcqForm::HeaterFanBtnClick() {
    SwitchBySaver(HeaterFanBtn->isChecked(), [this](int s) { Instrument->HeaterFan(s); });
}

void TAcqForm::HeaterCoilBtnClick() {
    SwitchBySaver(HeaterCoilBtn->isChecked(), [this](int s) { Instrument->HeaterCoil(s); });
}

void TAcqForm::CytomatTemperature() {
    TDevice& d = *Instrument;
    if (!CytomatForm || !CytomatForm->RemoteSetPointActive()) {
        if (!RemoteHeating) return;
        RemoteHeating = false;
        RestartSaverTimer();
        d.HeaterCoil(0);
        return;
    }
    const double setPoint = CytomatForm->SetPoint(), reading = CytomatForm->ActualTemperature();
    bool heating = RemoteHeating;
    if (reading < setPoint - HeatingBand) heating = true;
    else if (setPoint <= reading) heating = false;
    const TDateTime now = NowTime();
    if (heating != RemoteHeating) {
        RemoteHeating = heating;
        HeatCycleStart = now;
        RestartSaverTimer();
    }
    // The duty cycle is no operator activity: the saver timer keeps counting
    // from the operator's last switch.
    const TDateTime lastEvent = d.LastEventTime;
    bool coil = false;
    if (heating) {
        const int cycle = CytomatForm->CycleSeconds();
        // Whole milliseconds, so that a cycle's edges fall on the second.
        double elapsed = std::llround((now - HeatCycleStart) * SecondsPerDay * 1000) / 1000.0;
        if (elapsed >= cycle) {
            HeatCycleStart = now;
            elapsed = 0;
        }
        coil = elapsed < cycle * CytomatForm->DutyPercent() / 100.0;
        if (!d.HeaterFanIsOn) {
            d.HeaterFan(1);
            d.LastEventTime = lastEvent;
        }
    }
    if (coil == d.HeaterCoilIsOn) return;
    RestartSaverTimer();
    d.HeaterCoil(coil ? 1 : 0);
    if (heating) d.LastEventTime = lastEvent;
}

}  // namespace zentrel
