// The saver timer (laser, plate light and heater off after a while without
// switching) and the lid lamp of the two-sided instrument.

#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

#include "app/instrument/AcqForm.h"
#include "devices/instrument/Device.h"

namespace zentrel {

namespace {

constexpr int CoilMinutes = 5;  // the coil stays on at least this long
constexpr int FanMinutes = 4;   // the fan goes off after more than this

void PaintLamp(QLabel* lamp, const char* colour) {
    lamp->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; border: 1px solid grey")
                            .arg(QLatin1String(colour)));
    lamp->setProperty("colour", QLatin1String(colour));
}

}  // namespace

void TAcqForm::EnableLidLamp() {
    TGizmo* stage = Instrument->Gear();
    const bool lamp = Instrument->GetGizmoType() == 5 && stage && stage->Version() > 1;
    PaintLamp(LidSensor, "lime");
    LidSensor->setVisible(lamp);
    if (lamp && FStartTimers) Timer1->start();
    if (FStartTimers) Timer->start();
}

void TAcqForm::TimerTimer() {
    TDevice& d = *Instrument;
    const TDateTime now = NowTime();
    // Whole minutes, counted from the times rounded to milliseconds.
    const auto ms = static_cast<int64_t>(std::llround((now - d.LastEventTime.load()) * 86400000.0));
    const int minutes = static_cast<int>(ms / 60000);
    if (d.LaserIsOn && LaserTimeOut->value() > 0 && minutes >= LaserTimeOut->value()) d.Laser(0);
    if (d.PlateLightIsOn && PlateLightTimeout->value() > 0 && minutes >= PlateLightTimeout->value())
        d.PlateLight(0);
    if (d.HeaterCoilIsOn) {
        if (minutes < CoilMinutes || RemoteHeatingActive()) return;
        RemoteHeating = false;
        d.HeaterCoil(0);
        d.LastEventTime = now;
    } else if (d.HeaterFanIsOn && minutes > FanMinutes && !RemoteHeatingActive()) {
        d.HeaterFan(0);
    }
}

void TAcqForm::Timer1Timer() {
    TGizmo* stage = Instrument->Gear();
    PaintLamp(LidSensor, stage && stage->LoadingDeckIsBusy() ? "red" : "lime");
}

}  // namespace zentrel
