// Choosing an imaging profile (ApplyProfile: every control set and each
// changed control's handler run: the plate image filtered again, the
// colonies found and the plate view drawn), what the operator waits for
// after picking a profile, on a 2048 x 2048 plate with 300 colonies in a
// 1000 x 1000 plate view; the two profiles differ in every control, so every
// handler runs each time. Against one step of the threshold bar
// (ThresholdChange: one finding and drawing), so the ratio says how many
// findings a profile costs.

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchProfile.h"
#include "RecordingReporter.h"
#include "SyntheticPlate.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "core/services/Syslogger.h"
#include "database/storage/MainDB.h"
#include "devices/instrument/Device.h"
#include "platform/IniFile.h"

namespace {

using namespace zentrel;

TAcqForm* Window = nullptr;
TProfile First, Second;

// The window's own settings, and a second set that differs in every control;
// both thresholds find all colonies on the filtered image.
void MakeProfiles() {
    First = Window->CaptureProfile();
    First.Threshold = 60;
    First.Filter = true;
    Second = First;
    Second.Profile = "second";
    Second.AgarThickness = "1.5";
    Second.LensDistance = "120";
    Second.PlateWidth += 10;
    Second.PlateHeight += 10;
    Second.Radius += 10;
    Second.MaxColonyNumber += 10;
    Second.DynamicRange = (First.DynamicRange + 1) % 3;
    Second.Goodness = (First.Goodness + 1) % 10;
    Second.MagicNumber += 1;
    Second.RoundPlate = !First.RoundPlate;
    Second.AutoExposure = !First.AutoExposure;
    Second.ThiknessCompensation = !First.ThiknessCompensation;
    Second.MaxDiameter = "6.0";
    Second.MinDiameter = "0.4";
    Second.HDRExposure = "0.2";
    Second.HDRDecades = "3.0";
    Second.Roundness = "0.4";
    Second.Threshold = 61;
    Second.Filter = true;
    Second.FilterHalfWidth = First.FilterHalfWidth + 2;
    Second.Rank = First.Rank + 1;
    Second.RankAveraging = !First.RankAveraging;
    Second.FindingCenterTresholdLow = First.FindingCenterTresholdLow + 1;
    Second.FindingCenterTresholdHigh = First.FindingCenterTresholdHigh - 1;
    Second.MaxSteps = First.MaxSteps + 1;
}

void BM_ApplyProfile(benchmark::State& state) {
    bool second = false;
    for (auto _ : state) {
        second = !second;
        Window->ApplyProfile(second ? Second : First);
    }
    state.counters["colonies"] = Window->Plate().SpotList->Count();
}

void BM_ThresholdStep(benchmark::State& state) {
    bool high = false;
    for (auto _ : state) {
        high = !high;
        Window->Threshold->setValue(high ? 61 : 60);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TBenchProfile profile;
    QTemporaryDir work;
    StartSyslogger(work.filePath("log"));
    StartMainDB();
    auto device = std::make_unique<TDevice>(nullptr);
    device->ConfigFile = new TIniFile(work.filePath("Device1.ini"));
    Window = TAcqForm::CreateNew(0, std::move(device), TAcqFormOptions{{}, false});
    Window->resize(1600, 1000);
    const bench::TSyntheticPlate synthetic = bench::MakeSyntheticPlate(2048, 300, 5);
    TPlate& plate = Window->Plate();
    plate.Image = synthetic.Image;
    plate.DPM = synthetic.DPM;
    // The compensation's handler gives the plate the instrument's scale.
    Window->Instrument->DotPerMMCal = synthetic.DPM;
    Window->Instrument->Dot_Per_MM = synthetic.DPM;
    plate.SpotList->Origin = TPointDouble(1024, 1024);
    // The filter's handlers filter the raw plate image again.
    Window->RawImage = synthetic.Image;
    Window->PlateImage->resize(1000, 1000);
    MakeProfiles();
    // Once round, so the plate image is the filtered one from here on.
    Window->ApplyProfile(Second);
    Window->ApplyProfile(First);
    std::printf("Colonies found on the filtered image with the first profile: %d of %zu placed\n",
                plate.SpotList->Count(), synthetic.Colonies.size());

    // An even count: both profiles are applied as often.
    RegisterMilliseconds({{"ApplyProfile", BM_ApplyProfile}, {"ThresholdStep", BM_ThresholdStep}}, 6);
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const double apply = reporter.Time("ApplyProfile"), step = reporter.Time("ThresholdStep");
    std::printf("\nApplyProfile with its handlers on a 2048 x 2048 plate of 300 colonies: %.1f ms\n", apply);
    std::printf("One threshold step (finding and drawing once): %.1f ms; ApplyProfile / the step: %.2f\n", step,
                step > 0 ? apply / step : 0.0);
    delete Window;
    StopMainDB();
    StopSyslogger();
    return 0;
}
