// Single scatter images: Snap adds one sample at the selected spot, ReSnap
// takes the selected thumbnail's sample again in its place. Both run the
// colony thread for one sample and leave the scan button on its stop
// picture until the thread's end message.

#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QThread>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqThumbItems.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "devices/instrument/Device.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

constexpr int CalibrationSnapTrys = 100;
constexpr int LaserWarmUpMs = 500;

double BeamDiameter(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

}  // namespace

void TAcqForm::SnapButtonClick() {
    if (ScanRunning()) return;
    ManualMode = true;
    TGetColoniesThread& thread = *Instrument->GetColonies;
    thread.ReplaceSampleNumber = -1;
    thread.maxTrys = CalibrationMode ? CalibrationSnapTrys : MaxSteps->value();
    RunOneSample();
    FillThumbView();
}

void TAcqForm::ReSnapAClick() {
    if (ScanRunning()) return;
    TSample* selected = SampleOf(ThumbList(*this)->currentItem());
    TPlate& plate = Plate();
    int index = -1;
    for (int i = 0; selected && i < plate.Count() && index < 0; ++i)
        if (plate.GetSample(i) == selected) index = i;
    if (index < 0) {
        ShowMessage(tr("Select Colony to replace"));
        return;
    }
    ManualMode = true;
    TGetColoniesThread& thread = *Instrument->GetColonies;
    thread.ReplaceSampleNumber = index;
    thread.maxTrys = 0;
    RunOneSample();
}

void TAcqForm::RunOneSample() {
    TDevice& d = *Instrument;
    if (!d.LaserIsOn) {
        d.Laser(1);
        QThread::msleep(LaserWarmUpMs);
    }
    ShowScanPicture(true);
    d.GetColonies->Run(&Plate(), BeamDiameter(LaserBeamDiameter->text()), std::max(0, CenteringMode->currentIndex()), 0,
                       true, UseCache->isChecked());
    threeinonemode = false;
}

}  // namespace zentrel
