// The full calibration from the instrument window, with the calibration
// target on the stage:
//   StartFullCalibrationClick  refusals; the stage goes to the loading
//                              position with WM_EJECTDONE as its follow-up
//                              (StartingCalibration set, LoadBtn disabled)
//   WMEjectDone                (AcqStageMessages.cpp) drops the grip and,
//                              after a successful move, StartCalibration
//   StartCalibration           the operator's question, the inputs read, the
//                              window and cameras prepared, the abort window
//                              and the calibration thread started
//                              (CalibrationMode set)
//   StopBtnClick               asks the thread to stop at its next check
//   WMCalibrationDone          the thread's end: the display put back, the
//                              results saved on success, the stage to the
//                              loading position, the plate cleared
// The window refuses a start while its own calibration runs; a calibration
// of another window, or the rotary one, holds the calibration state's lock,
// which the start only tries (the main thread never waits for it).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <mutex>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqNumbers.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/LaserCamera.h"
#include "cameras/application/PlateCamera.h"
#include "cameras/calibration/UCalibrationResults.h"
#include "cameras/calibration/UCalibrationThread.h"
#include "cameras/calibration/UcalibrationLocalVars.h"
#include "cameras/drivers/VideoDevice.h"
#include "cameras/windows/UCalibrationStop.h"
#include "core/services/Syslogger.h"
#include "database/constants/Constants1.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "platform/ThreadHandoff.h"

namespace zentrel {

namespace {

// Another calibration (of another window, or the rotary one) holds the
// calibration state.
bool CalibrationStateBusy() {
    std::unique_lock lock(Calibration().CalibrationLock, std::try_to_lock);
    return !lock.owns_lock();
}

// The numbers the start reads from the window, read before anything
// changes, so a text that is not a number leaves the window as it was.
struct TCalibrationInputs {
    double IntensityDrop, BeamDiameter, DotDiameter;
};

}  // namespace

void TAcqForm::ConnectCalibrationHandlers() {
    const std::pair<QAbstractButton*, void (TAcqForm::*)()> clicks[] = {
        {StartFullCalibration, &TAcqForm::StartFullCalibrationClick},
        {StopBtn, &TAcqForm::StopBtnClick},
        {MiniCalibrationBtn, &TAcqForm::MiniCalibrationBtnClick},
        {SetPlatePostion, &TAcqForm::SetPlatePostionClick},
        {SetLaserPosition, &TAcqForm::SetLaserPositionClick},
        {SetMicroscopPositionBtn, &TAcqForm::SetMicroscopPositionBtnClick},
        {GotoMicroscop, &TAcqForm::GotoMicroscopClick},
        {SetEclipseBtn, &TAcqForm::SetEclipseBtnClick},
        {PrintRoundCalibrationPlate, &TAcqForm::PrintRoundCalibrationPlateClick},
        {PrintRectCalibrationPlate, &TAcqForm::PrintRectCalibrationPlateClick},
        {PrintRoundTestPlate, &TAcqForm::PrintRoundTestPlateClick},
        {Fineplate, &TAcqForm::FineplateClick},
    };
    for (const auto& [button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    BindMessage(WM_CALIBRATIONDONE, [this](WPARAM w, LPARAM l) { return WMCalibrationDone(w, l); });
}

void TAcqForm::StartFullCalibrationClick() {
    if (NoGizmoMode || CalibrationMode || StartingCalibration || ScanRunning() || TakingPlateImage) return;
    if (CalibrationStateBusy()) {
        LogIfStarted(QStringLiteral("Calibration: another calibration is running"));
        return;
    }
    Calibration().ShortCalibration = ShortCalibrationChk->isChecked();
    StartingCalibration = true;
    LoadBtnClick();
    LoadBtn->setEnabled(false);
}

void TAcqForm::StartCalibration() {
    StartingCalibration = false;
    if (MessageDlg(QStringLiteral("Insert Calibration Plate and click OK"), TMsgDlgType::mtConfirmation,
                   mbOK | mbAbort) != mrOk) {
        // Nothing started: the load button is the operator's again.
        LoadBtn->setEnabled(true);
        return;
    }
    TCalibrationInputs in{};
    try {
        in = {acq::TextToDouble(IntensityDropEdit->text()), acq::TextToDouble(LaserBeamDiameter->text()),
              acq::TextToDouble(dotdiam->text())};
    } catch (...) {
        LoadBtn->setEnabled(true);
        throw;
    }
    PrepareCalibrationDisplay();
    CalibrationMode = true;
    TCalibrationState& c = Calibration();
    c.IntensityDrop = in.IntensityDrop;
    if (TLaserCamera* laser = Instrument->LaserCamera()) {
        laser->LaserThresholdSaveLow = laser->LaserThresholdLow.load();
        laser->LaserThresholdSaveHigh = laser->LaserThresholdHigh.load();
        laser->LaserThresholdLow = 192;
        laser->LaserThresholdHigh = 255;
    }
    SetCalLaserSpotArea(in.BeamDiameter);
    CalDotRadius = in.DotDiameter / 20;
    if (TStopCalibration* stop = StopCalibration()) stop->ShowModalish(c.CalibrationAbort);
    TCalibrationThread::Create(Instrument.get(), Exposurecb->isChecked(), DistorsionCB->isChecked());
}

// The hourglass, the calibration's pictures on the plate view, the plate
// camera's processing on, the saver timer off (the run switches the lights
// itself), the dots' centring shown, and an empty plate.
void TAcqForm::PrepareCalibrationDisplay() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FWaitCursor = true;
    TCalibrationState& c = Calibration();
    c.ShowImageHook = [this](TImageData& Image, bool OnPlateImage) { ShowLiveFrame(Image, OnPlateImage); };
    c.ShowMatrixHook = [this](const TByteMatrix& Matrix) { ShowCalibrationMatrix(Matrix); };
    Invert->setChecked(false);
    InvertClick();
    Timer->stop();
    CenteringMode->setCurrentIndex(1);
    TPlate& plate = Plate();
    plate.Clear();
    plate.SpotList->DisconnectFromSampleList();
}

void TAcqForm::SetCalLaserSpotArea(double BeamDiameter) {
    TLaserCamera* laser = Instrument->LaserCamera();
    // The zoom table's binning of the camera's own driver (ZoomToBinning
    // gives the PixeLINK's, a quarter of the area on other cameras).
    if (laser && laser->Cam()) CalLaserSpotArea = laser->Cam()->DiameterToPixelArea(BeamDiameter, laser->ZoomBinning(Zoom));
}

void TAcqForm::StopBtnClick() { Calibration().CalibrationAbort = true; }

LRESULT TAcqForm::WMCalibrationDone(WPARAM, LPARAM) {
    TCalibrationState& c = Calibration();
    TakeOver(&c);
    // Only the end of this window's own calibration puts anything back.
    if (!Instrument || !CalibrationMode) return 0;
    EndCalibrationDisplay();
    if (!c.CalibrationErrorText.isEmpty()) ShowMessage(QStringLiteral("Calibration Failed. Error: ") + c.CalibrationErrorText);
    else SaveCalibrationResults();
    TPlateCamera* camera = Instrument->PlateCamera.get();
    if (camera) {
        camera->SetNewRadius(Radius->value());
        camera->SetNewPlateWidth(PlateWidth->value());
        camera->SetNewPlateHeight(PlateHeight->value());
    }
    LoadBtnClick();
    ShowMessage(QStringLiteral("REMOVE THE CALIBRATION PLATE NOW!!!\r\nPLEASE!!!"));
    ClearAllbtnClick();
    ShowCalibrationErrors();
    CalibrationMode = false;
    if (FWaitCursor) QApplication::restoreOverrideCursor();
    FWaitCursor = false;
    NoCorrectionClick();
    return 0;
}

// Steps a and b: the hooks, thresholds, exposure bars, laser, measures and
// buttons as they were before the calibration.
void TAcqForm::EndCalibrationDisplay() {
    TCalibrationState& c = Calibration();
    c.ShowImageHook = nullptr;
    c.ShowMatrixHook = nullptr;
    Instrument->SetDPM();
    TLaserCamera* laser = Instrument->LaserCamera();
    if (laser) {
        laser->LaserThresholdLow = laser->LaserThresholdSaveLow.load();
        laser->LaserThresholdHigh = laser->LaserThresholdSaveHigh.load();
    }
    SetPlateExposurePosition();
    SetLaserExposurePosition();
    Invert->setChecked(false);
    InvertClick();
    Instrument->Laser(0);
    SnapSide->setText(QString::number(laser && laser->Cam() ? laser->Width() : 1024));
    if (Instrument->GetColonies) Instrument->GetColonies->maxTrys = MaxSteps->value();
    ShowLaserSpot();
    CenteringMode->setCurrentIndex(0);
    LoadBtn->setEnabled(true);
    if (TStopCalibration* stop = StopCalibration()) stop->HideModalish();
}

// Step d: the results into the settings and files, then the plate sizes of
// the instrument's defaults. A write that fails is reported instead of the
// success; the settings file then keeps its former calibration.
void TAcqForm::SaveCalibrationResults() {
    TDevice& d = *Instrument;
    const bool exposure = Exposurecb->isChecked();
    try {
        if (!ConfigFile) throw Exception(QStringLiteral("the instrument has no settings file"));
        WriteCalibrationResults(d, *ConfigFile, exposure, DistorsionCB->isChecked(), PlateExposure->value(),
                                LaserExposure->value());
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Calibration results were not saved: ") + QString::fromUtf8(error.what());
        LogIfStarted(text);
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
        return;
    }
    if (exposure) LoadWhiteBalance();
    Radius->setValue(d.DefaultPlateRadius);
    PlateWidth->setValue(d.DefaultPlateWidth);
    PlateHeight->setValue(d.DefaultPlateHeight);
    ShowMessage(QStringLiteral("Calibration is Done"));
}

void TAcqForm::ShowCalibrationErrors() {
    const TCalibrationState& c = Calibration();
    CalError->setText(FloatToText(c.CalibrationError));
    MaxCalError->setText(FloatToText(c.MaxCalibrationError));
    CalibratedRad->setText(QString::number(c.CalibratedRadius));
}

}  // namespace zentrel
