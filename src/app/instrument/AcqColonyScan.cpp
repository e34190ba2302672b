// The colony scan of the instrument window: the three-in-one run, the scan
// button, starting and stopping the colony thread, the thread's messages
// (tour known, sample captured) and the judge's scores, the goodness
// threshold and the lassos that limit the spots to scan.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <bit>
#include <cstring>

#include "analysis/inference/purgatory.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "core/numerics/NumericHelpers.h"
#include "core/services/Syslogger.h"
#include "database/windows/USavePlateDlg.h"
#include "devices/instrument/Device.h"
#include "imaging/images/ULumoBitmap.h"
#include "platform/MessageNumbers.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

constexpr int StopWaitChecks = 50;  // 100 ms each

double PanoramaNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// Hands the image to the judge under ID; the judge takes 512 x 512 images.
void Judge(HWND Window, int64_t ID, const TSampleBitmap& Image) {
    TCorvel* judge = CorvelJudge();
    if (!judge) return;
    std::unique_ptr<TSampleBitmap> copy;
    const TSampleBitmap* image = &Image;
    if (Image.Width() != CorvelImageSide || Image.Height() != CorvelImageSide) {
        copy = Image.CreateCopy();
        copy->Resize512();
        image = copy.get();
    }
    const std::vector<uint8_t> bytes = image->MemCopy();
    judge->Judge(std::make_unique<TCorvelData>(Window, ID, bytes.data(), int32_t(bytes.size())));
}

// Cuts the corners of the image, asks the judge, and gives the fingerprint
// (binned by Zoom when above 1).
void JudgeAndFingerprint(HWND Window, int64_t ID, TSampleBitmap& Image, int Zoom, TSingleVector& Fingerprint) {
    Image.CutCorners();
    Judge(Window, ID, Image);
    Fingerprint = Image.IntensityDistributionNorm1();
    if (Zoom > 1) BinSumInPlace(Fingerprint, Zoom);
}

}  // namespace

void TAcqForm::ShowScanPicture(bool Scanning) {
    GetColoniesBtn->setIcon(style()->standardIcon(Scanning ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    GetColoniesBtn->setProperty("picture", Scanning ? ScanStopPicture : ScanStartPicture);
}

void TAcqForm::threeinoneClick() {
    if (ScanRunning() || TakingPlateImage) return;
    // The last plate of an unattended run has no copy anywhere: the next
    // plate would replace it.
    if (RobotMode && PlateAtRisk && !Plate().Saved) {
        LogIfStarted("Plate " + Plate().PlateName + " is not saved anywhere: the unattended run does not go on");
        return;
    }
    PlateAtRisk = false;
    threeinonemode = true;
    LogIfStarted("Plate " + Plate().PlateName + ": Scan started");
    TakePlateImage();
}

void TAcqForm::GetColoniesBtnClick() {
    ManualPlateImageClick = true;
    ToggleScan(GetColoniesBtn);
}

void TAcqForm::ToggleScan(QObject* Sender) {
    if (TakingPlateImage) return;
    TGetColoniesThread& thread = *Instrument->GetColonies;
    const bool stop = ScanRunning() || Sender == LoadBtn;
    if (ManualPlateImageClick && !stop && !SafetyCheck()) return;
    thread.ReplaceSampleNumber = -1;
    ManualMode = false;
    thread.maxTrys = MaxSteps->value();
    ApplyHDRSettings();
    Settings().Write("Main", "DynamicRange", thread.HDRSample.load());
    Settings().Write("Main", "HDRExposure", thread.HDRExposure.load());
    Settings().Write("Main", "HDRDecades", thread.HDRDecades.load());
    if (stop) {
        StopScan();
        return;
    }
    StartScan();
    FillThumbView();
}

void TAcqForm::StopScan() {
    ShowScanPicture(false);
    if (Panorama->isChecked()) return;
    if (FStartTimers) Timer->start();
    TGetColoniesThread& thread = *Instrument->GetColonies;
    try {
        thread.Kill();
        // Kill has waited already; a thread it gave up on is not waited for
        // without end.
        for (int i = 0; thread.Running && i < StopWaitChecks; ++i) {
            QThread::msleep(100);
            QApplication::processEvents();
        }
        if (thread.Running) LogIfStarted("The colony scan did not stop");
    } catch (const std::exception& e) {
        LogIfStarted(QStringLiteral("Stopping the scan: ") + QString::fromUtf8(e.what()));
    }
}

void TAcqForm::StartScan() {
    TDevice& d = *Instrument;
    TGetColoniesThread& thread = *d.GetColonies;
    Timer->stop();
    if (Panorama->isChecked()) {
        if (!d.PlateLightIsOn) d.PlateLight(1);
    } else if (!d.LaserIsOn) {
        d.Laser(1);
        QThread::msleep(50);
    }
    ShowScanPicture(true);
    TPlate& plate = Plate();
    if (!Panorama->isChecked()) {
        plate.ClearSampleList();
        plate.SpotList->DisconnectFromSampleList();
        plate.DateTime = NowTime();
        SavePlateDlg().DateAndTime->setText(DateTimeToStr(plate.DateTime));
    }
    LaserImage->clear();
    hdrimage->clear();
    if (Panorama->isChecked()) {
        thread.Panorama(PanoramaNumber(XStart->text()), PanoramaNumber(XStep->text()), PanoramaNumber(XEnd->text()),
                        PanoramaNumber(YStart->text()), PanoramaNumber(YStep->text()), PanoramaNumber(YEnd->text()), PanoramaDir);
    } else {
        thread.Run(&plate, PanoramaNumber(LaserBeamDiameter->text()), 0, ColonyLimit->value(), false,
                   UseCache->isChecked());
    }
}

LRESULT TAcqForm::WMRedrawPlate(WPARAM, LPARAM) {
    DrawPlate();
    return 0;
}

LRESULT TAcqForm::WMSampleCaptured(WPARAM, LPARAM) {
    TPlate& plate = Plate();
    if (Panorama->isChecked() || plate.Count() == 0) return 0;
    // A re-snap's sample took the place of the one its thumbnail showed,
    // which is gone: the thumbnails are made again before any is shown.
    const int replaced = Instrument->GetColonies->ReplaceSampleNumber;
    const bool replacing = plate.InRange(replaced);
    TSample& sample = *plate.GetSample(replacing ? replaced : plate.Count() - 1);
    sample.Zoom = Zoom;
    if (replacing) {
        FillThumbView();
        SelectThumbnail(&sample);
    } else {
        ScrollInThumbnail(&sample);
    }
    plate.Saved = false;
    ShowSelectedSample();
    if (sample.Image()) JudgeAndFingerprint(Handle(), sample.ID, *sample.Image(), Zoom, sample.Fingerprint);
    if (sample.HDRLog) JudgeAndFingerprint(Handle(), sample.IDhdr, *sample.HDRLog, Zoom, sample.Fingerprinthdr);
    return 0;
}

LRESULT TAcqForm::WMGoodness(WPARAM wParam, LPARAM lParam) {
    const auto id = int64_t(wParam);
    const double score = std::bit_cast<double>(uint64_t(lParam));
    TPlate& plate = Plate();
    TSample* sample = plate.FindSampleByID(id, false);
    if (sample) {
        sample->mygoodness = float(score);
        LogIfStarted("Corvel: " + sample->sName + " Goodness: " + QString::number(score));
    } else if ((sample = plate.FindSampleByID(id, true))) {
        sample->mygoodnesshdr = float(score);
        LogIfStarted("Corvel: " + sample->sName + " HDR Goodness: " + QString::number(score));
    }
    if (sample && !ScanRunning()) GoodnessChange();
    return 0;
}

void TAcqForm::GoodnessChange() {
    const float threshold = float(Goodness->value()) / 10.0f;
    TPlate& plate = Plate();
    for (int i = 0; i < plate.Count(); ++i) {
        TSample& sample = *plate.GetSample(i);
        sample.Checked = sample.mygoodness >= threshold;
        if (sample.HDRLog) sample.CheckedHDR = sample.mygoodnesshdr >= threshold;
    }
    FillThumbView();
}

// Without lassos the spots stay as the finding left them: none would be
// inside, and a plate image would then have nothing to scan.
void TAcqForm::ApplyLassos() {
    if (Selections.Count() == 0) return;
    TSpotList& spots = *Plate().SpotList;
    for (int i = 0; i < spots.Count(); ++i) {
        const TPointDouble c = spots[i].MassCenter();
        spots[i].Ok = Selections.IsPointIn(TPoint{RoundToInt32(c.X), RoundToInt32(c.Y)});
    }
}

void TAcqForm::ConnectScanHandlers() {
    connect(GetColoniesBtn, &QPushButton::clicked, this, [this] { GetColoniesBtnClick(); });
    connect(PlateImageBtn, &QPushButton::clicked, this, [this] { PlateImageBtnClick(); });
    connect(Goodness, &QSpinBox::valueChanged, this, [this] { GoodnessChange(); });
    BindMessage(WM_REDRAWPLATE, [this](WPARAM w, LPARAM l) { return WMRedrawPlate(w, l); });
    BindMessage(WM_SAMPLECAPTURED, [this](WPARAM w, LPARAM l) { return WMSampleCaptured(w, l); });
    BindMessage(WM_GOODNESS, [this](WPARAM w, LPARAM l) { return WMGoodness(w, l); });
    BindMessage(WM_SCANFINISHED, [this](WPARAM w, LPARAM l) { return WMScanFinished(w, l); });
    ShowScanPicture(false);
}

}  // namespace zentrel
