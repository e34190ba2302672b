// The end of a colony scan: the goodness threshold and the tables, the time
// per colony, the exposure warning, and the end of the run the scan belongs
// to. An unattended (robot or hotel) three-in-one run saves the plate to the
// database; when that fails the plate goes into an emergency plate file and
// an alarm mail goes out, so that no scanned plate is lost. When even the
// emergency file cannot be written, the plate stays in the window unsaved
// and the unattended run stops there instead of fetching the next plate,
// which would replace the only copy.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/services/DefaultIniFile.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "core/text/TextHelpers.h"
#include "database/storage/MainDB.h"
#include "database/windows/USavePlateDlg.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"
#include "platform/MessageNumbers.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

const QString NotSavedHint = QStringLiteral("Plate was not saved!");

QString NotSavedSubject(const TPlate& plate) { return "Plate: " + plate.PlateName + " was not saved!"; }

// Comparing neighbours is enough: if no two differ, all exposures are equal. A plate with no
// sample or only one never enters the loop and counts as uniform.
bool ExposuresVary(const TPlate& plate) {
    for (int i = 1; i < plate.Count(); ++i)
        if (plate.GetSample(i)->Exposure != plate.GetSample(i - 1)->Exposure) return true;
    return false;
}

}  // namespace

// Dates count in days, so a difference of 0.75 gives 0.75 * 1440 = 1080 minutes. A plating date
// later than now gives a negative number, which the max turns into 0 before the cast; otherwise -1
// would wrap to 4294967295.
uint32_t IncubationMinutes(const TPlate& plate, TDateTime now) {
    return uint32_t(std::max(0, RoundToInt32((now - plate.PlatingDateTime) * 1440)));
}

QString TAcqForm::EmergencyFolder() const { return AppDataPath() + QStringLiteral("Emergency/"); }

// Each kind of scan leaves by its own return: the panorama first, then the centering failure, then
// the single scan, and the time-lapse round last. The first two leave before the tables are filled
// and before any save.
LRESULT TAcqForm::WMScanFinished(WPARAM, LPARAM lParam) {
    if (FStartTimers) Timer->start();
    ShowScanPicture(false);
    if (Panorama->isChecked()) {
        Instrument->PlateLight(0);
        return 0;
    }
    if (lParam == 1) {
        ShowMessage("Unknown Centering Metod");
        // This return skips the code below that clears threeinonemode, so an unattended run has to
        // be closed here.
        if (threeinonemode && RobotMode) EndUnsavedRun();
        return 0;
    }
    TPlate& plate = Plate();
    TGetColoniesThread& thread = *Instrument->GetColonies;
    GoodnessChange();
    FillColonyTable();
    FillSpotTable();
    const int replaced = thread.ReplaceSampleNumber;
    if (replaced >= 0 && replaced < plate.Count()) SelectThumbnail(plate.GetSample(replaced));
    ShowSelectedSample();
    plate.AgarCompensation = Instrument->AgarThiknessCorrection;
    if (plate.Count() > 0) {
        // One day is 86400 seconds: 0.01 day is 864 seconds, which over 96 colonies logs 9. The
        // count check above prevents a division by zero.
        const double seconds = (NowTime() - plate.DateTime) * 86400.0;
        LogIfStarted("Plate " + plate.PlateName + " sec/colony :" + QString::number(seconds / plate.Count(), 'g', 3));
    }
    // A plate image clicked by hand during a time lapse is finished as a single scan. The flag is
    // then cleared, so the next scan counts as a round again.
    const bool timeLapse = LapseInfo.TestMode && !ManualPlateImageClick;
    if (!timeLapse) {
        ManualPlateImageClick = false;
        WarnOfVariableExposure();
        if (!ManualMode) Instrument->Laser(0);
        if (threeinonemode) {
            threeinonemode = false;
            // Needed as well as the call above, which manual mode skips.
            Instrument->Laser(0);
            if (RobotMode) SaveUnattended();
        }
        return 0;
    }
    // The save has to come before the round ends: it may name the plate by the present Count, and
    // when the database and the file both fail it clears TestMode, which keeps EndTimeLapseRound
    // from taking the next image over the unsaved plate.
    if (LapseInfo.Save) SaveTimeLapsePlate();
    EndTimeLapseRound();
    return 0;
}

void TAcqForm::WarnOfVariableExposure() {
    if (Instrument->GetColonies->UseAutoExposure || RobotMode || ManualMode) return;
    if (ExposuresVary(Plate())) ShowMessage("Warning! Exposure times are variable!!!\n\rFull rescan highly recommended");
}

void TAcqForm::SaveUnattended() {
    TPlate& plate = Plate();
    if (SavePlateDlg().SavePlateToDB(plate, DBLabel->text())) {
        LogIfStarted("Plate " + plate.PlateName + " was saved to DB");
    } else {
        LogIfStarted("Plate " + plate.PlateName + " was not saved!!! Last Error = " + MainDB().LastErrorStr);
        const bool kept = SaveEmergencyFile(plate);
        // The mail goes out even when the emergency file was written, because the plate is still
        // missing from the database.
        EmailAlarm(NotSavedSubject(plate), NotSavedHint);
        if (!kept) {
            StopUnattendedRun();
            return;
        }
    }
    // Reached only when the database or a file holds a copy.
    if (CytomatOn->isChecked()) ReturnPlateToHotel();
}

bool TAcqForm::SaveEmergencyFile(TPlate& plate) {
    const QString folder = EmergencyFolder();
    const QString name = SafeFileName(plate.PlateName) + "_" + ToQDateTime(NowTime()).toString("yyyyMMddHHmmss") +
                         QStringLiteral(".plt");
    try {
        // mkpath also returns true for a folder that already exists. It reports failure by its
        // result, so the throw leads it into the same catch as a failed write.
        if (!QDir().mkpath(folder)) throw Exception("Cannot create the folder " + folder);
        SavePlateDlg().SaveToPLT(plate, folder + name);
        ShowError("Plate saved to " + folder + name);
        return true;
    } catch (const std::exception& e) {
        LogIfStarted("Emergency file of plate " + plate.PlateName + ": " + QString::fromUtf8(e.what()));
        ShowError("Plate " + plate.PlateName + " was NOT saved to " + folder + name + " Unknown error");
        plate.Saved = false;
        return false;
    }
}

void TAcqForm::StopUnattendedRun() {
    PlateAtRisk = true;
    RobotMode = false;
    LapseInfo.TestMode = false;
    LogIfStarted("Unattended run stopped: plate " + Plate().PlateName + " is kept in the window, not saved anywhere");
}

// Closes a three-in-one scan that gave nothing to save: neither the database nor a file is tried,
// and the plate still goes back to the hotel.
void TAcqForm::EndUnsavedRun() {
    threeinonemode = false;
    Instrument->Laser(0);
    EmailAlarm(NotSavedSubject(Plate()), NotSavedHint);
    if (CytomatOn->isChecked()) ReturnPlateToHotel();
}

void TAcqForm::SaveTimeLapsePlate() {
    TPlate& plate = Plate();
    if (LapseInfo.PlateInfo) plate.AssignPlateInfo(*LapseInfo.PlateInfo);
    else plate.PlateName = "Test" + QString::number(LapseInfo.Count);
    plate.IncubationTime = IncubationMinutes(plate, NowTime());
    if (SavePlateDlg().SavePlateToDB(plate, DBLabel->text())) return;
    LogIfStarted("Plate " + plate.PlateName + " was not saved!!! Last Error = " + MainDB().LastErrorStr);
    const bool kept = SaveEmergencyFile(plate);
    EmailAlarm(NotSavedSubject(plate), NotSavedHint);
    if (!kept) StopUnattendedRun();
}

void TAcqForm::EndTimeLapseRound() {
    if (LapseInfo.TestMode) {
        if (NowTime() > LapseInfo.StopTime) {
            LapseInfo.TestMode = false;
            ShowMessage("Done");
        } else if (!LapseInfo.TimerEnabled) {
            // Without a timer the next round starts at once, from within the end of this one.
            TakePlateImage();
        }
    }
    Instrument->Laser(0);
    ++LapseInfo.Count;
    TestCountText->setText(QString::number(LapseInfo.Count));
}

}  // namespace zentrel
