// Time-lapse runs ("Test Drive"): the plate on the stage is imaged (and,
// with "Save Colonies", scanned; with "Save Plate", saved) once per interval
// from the first-run time on, until the end time. The timer ticks every
// Interval seconds on the window's clock; step k = whole intervals between
// now and the first-run time, the span taken as an absolute value, and a
// step runs when k passes the last one run. With "Panorama" a step is a
// microscope panorama into the folder chosen at the start.
//
// Every change of the controls, the start and the stop rewrite the state
// file (LapseInfo.h), so a program started again shows the last run's
// settings and, when it was on, goes on with it (the hidden main window
// enables the timer).

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <cmath>
#include <limits>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/services/Syslogger.h"
#include "database/windows/USavePlateDlg.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

constexpr double MsPerDay = 86400000.0;
constexpr int64_t MsPerMinute = 60000;
constexpr double MaxSpanDays = 1e6;

TDateTime Combine(const QDate& Date, const QTime& Time) { return ToDateTime(QDateTime(Date, Time)); }

void ShowDateTime(QDateEdit* Date, QTimeEdit* Time, TDateTime Value) {
    const QDateTime at = ToQDateTime(Value);
    Date->setDate(at.date());
    Time->setTime(at.time());
}

}  // namespace

void TAcqForm::ConnectTimeLapseHandlers() {
    const auto change = [this] { StartDateChange(); };
    connect(StartDate, &QDateEdit::dateChanged, this, change);
    connect(StopDate, &QDateEdit::dateChanged, this, change);
    connect(StartTime, &QTimeEdit::timeChanged, this, change);
    connect(StopTime, &QTimeEdit::timeChanged, this, change);
    connect(lapsetime, &QSpinBox::valueChanged, this, change);
    connect(TestSave, &QCheckBox::toggled, this, change);
    connect(SaveColonies, &QCheckBox::toggled, this, change);
    connect(TestStartBtn, &QPushButton::clicked, this, [this] { TestStartBtnClick(); });
    connect(TestStopBtn, &QPushButton::clicked, this, [this] { TestStopBtnClick(); });
    connect(SetDefaultPlateInfoBtn, &QPushButton::clicked, this, [this] { SetDefaultPlateInfoBtnClick(); });
    connect(Panorama, &QCheckBox::clicked, this, [this] { PanoramaClick(); });
    connect(lapsetimer, &QTimer::timeout, this, [this] { lapsetimerTimer(); });
}

void TAcqForm::EnableLapseTimer(bool On) {
    LapseInfo.TimerEnabled = On;
    if (On && FStartTimers) lapsetimer->start();
    else lapsetimer->stop();
}

void TAcqForm::ShowLapseRest() {
    TestStopBtn->hide();
    TestStartBtn->show();
}

void TAcqForm::TestStartBtnClick() {
    if (LapseInfo.TestMode) return;
    LapseInfo.Count = 0;
    LapseInfo.LastRun = 0;
    TestCountText->setText(QStringLiteral("0"));
    ElapsedTime->setText(QStringLiteral("0"));
    Panodir->setText(PanoramaDir);
    if (Panorama->isChecked()) {
        const QString folder =
            FileDialog({TFileDialogKind::fdFolder, tr("Select Directory to Save Images"), PanoramaDir, {}, {}});
        if (folder.isEmpty()) return;
        PanoramaDir = folder;
        Panodir->setText(folder);
        Instrument->GetColonies->Killed = false;
    }
    LapseInfo.TestMode = true;
    lapsetimer->setInterval(lapsetime->value() * 1000);
    Plate().PlatingDateTime = NowTime();
    TestStopBtn->show();
    TestStartBtn->hide();
    SaveStateFile();
    // The first tick after the buttons: a run that ends at once (its end
    // time is past) shows the rest state.
    EnableLapseTimer(true);
    lapsetimerTimer();
}

void TAcqForm::TestStopBtnClick() {
    LapseInfo.TestMode = false;
    EnableLapseTimer(false);
    ShowLapseRest();
    Instrument->GetColonies->Killed = true;
    SaveStateFile();
}

void TAcqForm::lapsetimerTimer() {
    const TDateTime now = NowTime();
    if (LapseInfo.TestMode && now > LapseInfo.StopTime) {
        LapseInfo.TestMode = false;
        SaveStateFile();
    }
    if (!LapseInfo.TestMode) {
        EnableLapseTimer(false);
        ShowLapseRest();
        return;
    }
    // Counted in whole milliseconds: days as doubles put 10:20 a hair
    // before two intervals after 10:00.
    const double days = std::abs(now - LapseInfo.StartTime);
    if (!(days < MaxSpanDays)) return;  // a first-run time from a damaged state file
    const int64_t span = std::llround(days * MsPerDay);
    const int64_t k64 = span / (int64_t(std::max(1, LapseInfo.Interval)) * MsPerMinute);
    const int k = int(std::min<int64_t>(k64, std::numeric_limits<int>::max()));
    if (k <= LapseInfo.LastRun) return;
    LapseInfo.LastRun = k;
    ElapsedTime->setText(QString::number(k * LapseInfo.Interval));
    if (!Panorama->isChecked()) TakePlateImage();
    else if (!ScanRunning()) ToggleScan(this);
}

void TAcqForm::StartDateChange() { SaveStateFile(); }

void TAcqForm::SetDefaultPlateInfoBtnClick() {
    if (!LapseInfo.PlateInfo) LapseInfo.PlateInfo = std::make_shared<TPlate>();
    SavePlateDlg().Execute(DBLabel->text(), LapseInfo.PlateInfo.get(), ConfigFile, TDialogMode::dmTest);
    SaveStateFile();
}

void TAcqForm::PanoramaClick() { Settings().Store("Microscop", "Panorama"); }

void TAcqForm::SaveStateFile() {
    if (LapseInfo.Lock || StateFile.isEmpty()) return;
    LapseInfo.StartTime = Combine(StartDate->date(), StartTime->time());
    LapseInfo.StopTime = Combine(StopDate->date(), StopTime->time());
    LapseInfo.Interval = lapsetime->value();
    LapseInfo.Save = TestSave->isChecked();
    LapseInfo.SaveColonies = SaveColonies->isChecked();
    try {
        SaveLapseFile(LapseInfo, StateFile);
    } catch (const std::exception& e) {
        LogIfStarted("Time-lapse state not saved: " + QString::fromUtf8(e.what()));
    }
}

void TAcqForm::LoadStateFile() {
    if (!StateFile.isEmpty() && QFileInfo::exists(StateFile)) {
        QString error;
        if (!LoadLapseFile(LapseInfo, StateFile, error)) LogIfStarted("Time-lapse state: " + error);
    } else {
        // No run yet: the pickers start at now.
        LapseInfo.StartTime = LapseInfo.StopTime = NowTime();
    }
    LapseInfo.Lock = true;
    ShowDateTime(StartDate, StartTime, LapseInfo.StartTime);
    ShowDateTime(StopDate, StopTime, LapseInfo.StopTime);
    lapsetime->setValue(LapseInfo.Interval);
    lapsetimer->setInterval(lapsetime->value() * 1000);
    TestSave->setChecked(LapseInfo.Save);
    SaveColonies->setChecked(LapseInfo.SaveColonies);
    TestStartBtn->setVisible(!LapseInfo.TestMode);
    TestStopBtn->setVisible(LapseInfo.TestMode);
    TestCountText->setText(QString::number(LapseInfo.Count));
    LapseInfo.Lock = false;
}

}  // namespace zentrel
