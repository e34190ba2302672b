// The instrument window's side of a plate-hotel run. The hotel's scheduler
// signals a due bay (WM_CYTOMATGO, through the hidden main window); the
// window then runs one cycle per due bay, each step started by a message:
//
//   WMCytomatGo      a plate is marked out, the stage ejects  -> WM_NEXTPLATE
//   WMNextPlate      the hotel's next due bay is asked for    -> WM_PLATEUNLOADED
//                    (none: the run is over, PlateIsOut cleared)
//   WMPlateUnloaded  the plate is on the stage: RobotMode and the three-in-one
//                    run (plate image, scan, save; AcqScanEnd.cpp ejects)
//                                                             -> WM_RETURNPLATE
//   WMReturnPlate    the hotel takes the plate back           -> WM_PLATELOADED
//                    (a robot's plate, without a bay: the robot run ends,
//                    AcqRobotLine.cpp)
//   WMPlateLoaded    RobotMode ends; the next bay while the scheduler runs
//                    (TakeNextPlate), else PlateIsOut is cleared.
//
// The companion camera program hears of each transfer (Camera steps, with
// "Use Camera"); the heater coil is on for the run unless the hotel's remote
// set point drives it (Heater steps). An eject whose stage reports an error
// stops the cycle with an alarm: the hotel would otherwise push a plate onto
// a stage that is not at the loading position. PlateIsOut then stays set, so
// no further cycle starts until the operator has looked.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "analysis/plates/Plate.h"
#include "app/companion/VispenCamera.h"
#include "app/instrument/AcqForm.h"
#include "core/services/Syslogger.h"
#include "database/windows/PlateParsFrame.h"
#include "devices/hotelwindows/Cytomat.h"
#include "devices/instrument/Device.h"

namespace zentrel {

bool TAcqForm::CameraSteps() const { return UseCamera->isChecked(); }

bool TAcqForm::HeaterSteps() const { return CytomatForm && !CytomatForm->RemoteSetPointBox->isChecked(); }

LRESULT TAcqForm::WMCytomatGo(WPARAM, LPARAM) {
    // Another window's cycle, or this one's, has a plate out already.
    if (!CytomatForm || !Instrument || CytomatForm->PlateIsOut()) return 0;
    if (CameraSteps()) {
        StartCameraApp(CameraApp->text(), CameraOutputDir->text());
        SignalCameraAppMoving();
    }
    CytomatForm->SetPlateIsOut(true);
    Instrument->Eject(WM_NEXTPLATE);
    LogIfStarted(QStringLiteral("cmd:Unload sent"));
    if (HeaterSteps()) Instrument->HeaterCoil(1);
    return 0;
}

LRESULT TAcqForm::WMNextPlate(WPARAM wParam, LPARAM) {
    if (!CytomatForm || !Instrument) return 0;
    if (wParam != 0) EjectFailed(wParam);
    else TakeNextPlate();
    return 0;
}

void TAcqForm::TakeNextPlate() {
    TCytomat& hotel = *CytomatForm;
    TPlate& plate = Plate();
    TCytomatItem* bay = nullptr;
    if (!hotel.GetNextPlate(bay)) {
        hotel.SetPlateIsOut(false);
        hotel.PlatesAreDone();
        if (HeaterSteps()) Instrument->HeaterCoil(0);
        plate.Bay.reset();
        CloseCameraApp();
        return;
    }
    if (CameraSteps()) SignalCameraAppMoving();
    hotel.UnloadPlate(bay->Number, Handle());
    plate.PlateName = bay->Plate->currentText();
    plate.PlatingDateTime = bay->PlatingDateTime();
    plate.Experiment = bay->Experiment->currentText();
    plate.DateTime = NowTime();
    plate.Bay = bay->Number;
    plate.UserName = QStringLiteral("Cytomat");
    bay->PlatePars->PlateParFrame->FormToPlate(plate);
    plate.IncubationTime = IncubationMinutes(plate, plate.DateTime);
    PlateNameLBL->setText(plate.PlateName);
}

LRESULT TAcqForm::WMPlateUnloaded(WPARAM wParam, LPARAM) {
    RobotMode = true;
    LogIfStarted("Plate " + Plate().PlateName + " unloaded from Cytomat #" + QString::number(wParam));
    if (CameraSteps()) SignalCameraAppMoved();
    threeinoneClick();
    return 0;
}

void TAcqForm::ReturnPlateToHotel() {
    const std::optional<int32_t> bay = Plate().Bay;
    if (CytomatForm && bay && *bay >= 1 && *bay <= int(CytomatForm->Plates.size()))
        CytomatForm->Bay(*bay)->SetLastRun(NowTime());
    Instrument->Eject(WM_RETURNPLATE);
}

LRESULT TAcqForm::WMReturnPlate(WPARAM wParam, LPARAM) {
    if (!Instrument) return 0;
    if (wParam != 0) {
        EjectFailed(wParam);
        return 0;
    }
    // A robot's plate (no bay) is out for the robot: its run ends here.
    if (!Plate().Bay) {
        AbortRobot();
        return 0;
    }
    if (!CytomatForm) return 0;
    if (CameraSteps()) SignalCameraAppMoving();
    if (const std::optional<int32_t> bay = Plate().Bay) CytomatForm->LoadPlate(*bay, Handle());
    return 0;
}

LRESULT TAcqForm::WMPlateLoaded(WPARAM wParam, LPARAM) {
    if (CameraSteps()) SignalCameraAppMoved();
    RobotMode = false;
    LogIfStarted("Plate " + Plate().PlateName + " loaded to Cytomat #" + QString::number(wParam));
    if (!CytomatForm) return 0;
    const int number = int(wParam);
    if (number >= 1 && number <= int(CytomatForm->Plates.size())) {
        TCytomatItem& bay = *CytomatForm->Bay(number);
        bay.SetState(bay.State() & ~TPlateState(psRunning));
    }
    if (CytomatForm->Running()) TakeNextPlate();
    else CytomatForm->SetPlateIsOut(false);
    return 0;
}

void TAcqForm::EjectFailed(WPARAM Error) {
    const QString text = "Cytomat: eject failed, error " + QString::number(Error);
    LogIfStarted(text);
    EmailAlarm(text, text);
}

}  // namespace zentrel
