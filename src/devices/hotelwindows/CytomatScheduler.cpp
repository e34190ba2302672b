// The hotel window's scheduler: the running state, the bay to run, the next
// runs, the per-second tick that tells the owner a bay is due, and the
// schedule in "Cytomat.ini".
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/hotelwindows/Cytomat.h"
#include "platform/MessageNumbers.h"

namespace zentrel {

namespace {
const QString kScheduler = QStringLiteral("Scheduler");

}  // namespace

TDateTime TCytomat::NowDateTime() const { return ToDateTime(Now()); }

void TCytomat::SetRunning(bool value) {
    fRunning = value;
    CytomatIniFile->WriteBool(kScheduler, QStringLiteral("Running"), value);
    if (OnRun) OnRun();
    if (value) {
        StartBtn->setText(QStringLiteral("Stop"));
        Syslog().Log(QStringLiteral("Cytomat Loop Started"));
        UpdateNextRuns();
        // No bay left to run: the scheduler has stopped itself meanwhile.
        if (!fRunning) return;
    } else {
        StartBtn->setText(QStringLiteral("Start"));
        TimeLeftLabel->clear();
        Syslog().Log(QStringLiteral("Cytomat Loop Stopped"));
    }
    if (!ProgrammaticChange) SaveSchedule(*CytomatIniFile);
    for (QWidget* control : ManualControls) control->setEnabled(!value);
    // "Open" stays off while its port is open.
    if (Port.Connected()) OpenButton->setEnabled(false);
    if (value && FTimersEnabled)
        SchedulerTimer->start();
    else
        SchedulerTimer->stop();
}

// Recomputes every checked bay's next run, so that the lamps show which
// bays are due, and returns the rows as the scheduler sees them then.
TBayList TCytomat::RefreshReady() {
    const TDateTime now = NowDateTime();
    TBayList bays = Plates.Schedules();
    for (size_t k = 0; k < bays.size(); ++k) {
        if (!bays[k].Checked) continue;
        bays[k].UpdateReady(now);
        Plates[k]->SetState(bays[k].State);
    }
    return bays;
}

bool TCytomat::GetNextPlate(TCytomatItem*& pr) {
    TBayList bays = RefreshReady();
    const int k = zentrel::GetNextPlate(bays, NowDateTime());
    if (k < 0) return false;
    pr = Plates[k];
    pr->RunNow = false;
    return true;
}

bool TCytomat::RightNowRunning() const { return zentrel::RightNowRunning(Plates.Schedules()); }

void TCytomat::UpdateNextRuns() {
    minNextRun = MinNextRun(RefreshReady());
    NextRunLabel->setText(NextRunText(minNextRun));
    if (minNextRun == 0 && fRunning) SetRunning(false);
}

void TCytomat::PlatesAreDone() { UpdateNextRuns(); }

void TCytomat::Reset() { SetRunning(false); }

bool TCytomat::CanStart() {
    bool can = true;
    if (OnBeforeStart) OnBeforeStart(can);
    return can;
}

void TCytomat::StartBtnClick() {
    Syslog().Log(fRunning ? QStringLiteral("Stop button clicked") : QStringLiteral("Start button clicked"));
    if (!fRunning && !CanStart()) return;
    for (TCytomatItem* item : Plates) item->RunNow = false;
    SetRunning(!fRunning);
}

void TCytomat::RunRightNOWBtnClick() {
    Syslog().Log(QStringLiteral("Run Now Button Clicked"));
    if (!CanStart()) return;
    for (TCytomatItem* item : Plates) item->RunNow = true;
    SetRunning(true);
    PostMessage(OwnerHandle, WM_CYTOMATGO, 0, 0);
}

void TCytomat::SchedulerTimerTimer() {
    TBayList bays = RefreshReady();
    const TSchedulerTick tick = SchedulerTick(bays, fPlateIsOut, minNextRun, NowDateTime());
    if (tick.Idle) return;
    if (tick.Post) PostMessage(OwnerHandle, WM_CYTOMATGO, 0, 0);
    TimeLeftLabel->setText(tick.TimeLeft);
}

void TCytomat::SaveSchedule(TIniFile& ini) const {
    ini.Batch([&] {
        for (const TCytomatItem* item : Plates) item->SaveToFile(ini);
    });
}

void TCytomat::LoadSchedule(TIniFile& ini) {
    const TProgrammaticScope quiet;
    ini.Batch([&] {
        for (TCytomatItem* item : Plates) item->LoadFromFile(ini);
    });
}

// The window's start reads "Cytomat.ini" once and writes back what it sets
// once.
void TCytomat::LoadSettings() {
    TIniFile& ini = *CytomatIniFile;
    ini.Batch([&] {
        LoadSchedule(ini);
        const TProgrammaticScope quiet;
        NoTableSensorBox->setChecked(
            ini.ReadBool(CytomatSettings, QStringLiteral("NoTableSensor"), NoTableSensorBox->isChecked()));
        SetPointEdit->setText(ini.ReadString(CytomatSettings, QStringLiteral("TempSetPoint"), SetPointEdit->text()));
        CycleEdit->setText(ini.ReadString(CytomatSettings, QStringLiteral("CycleTime"), CycleEdit->text()));
        DutyEdit->setText(ini.ReadString(CytomatSettings, QStringLiteral("DutyCycle"), DutyEdit->text()));
        RemoteSetPointBox->setChecked(
            ini.ReadBool(CytomatSettings, QStringLiteral("RemoteSetPoint"), RemoteSetPointBox->isChecked()));
        SetPlateIsOut(ini.ReadBool(CytomatSettings, QStringLiteral("PlateIsOut"), false));
        SetCurrentPlate(ini.ReadInteger(CytomatSettings, QStringLiteral("CurrentPlate"), 1));
        SetRunning(ini.ReadBool(kScheduler, QStringLiteral("Running"), false));
    });
}

}  // namespace zentrel
