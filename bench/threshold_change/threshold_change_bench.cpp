// One step of the plate-image threshold bar (ThresholdChange: the colonies
// of the plate image found again with the new threshold and the plate view
// drawn), the delay an operator feels while dragging the bar, on a 2048 x
// 2048 plate with 300 colonies in a 1000 x 1000 plate view; against the
// colony finding alone (TPlate::FindColonies) at the same thresholds, so the
// ratio is what the window adds to the finding.

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <cstdio>

#include "BenchAcqForm.h"
#include "RecordingReporter.h"
#include "SyntheticPlate.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"

namespace {

using namespace zentrel;

TAcqForm* Window = nullptr;

// The bar steps between two neighbouring positions above the plate's grey,
// so every step finds the colonies again.
constexpr int LowStep = 130, HighStep = 131;

void BM_ThresholdStep(benchmark::State& state) {
    bool high = false;
    for (auto _ : state) {
        high = !high;
        Window->Threshold->setValue(high ? HighStep : LowStep);
    }
    state.counters["colonies"] = Window->Plate().SpotList->Count();
}

void BM_FindingAlone(benchmark::State& state) {
    TPlate& plate = Window->Plate();
    TSpotList spots;
    bool high = false;
    for (auto _ : state) {
        high = !high;
        plate.Parameters.Threshold = high ? HighStep : LowStep;
        plate.FindColonies(spots);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::TBenchAcqForm form;
    Window = &form.Window();
    const bench::TSyntheticPlate synthetic = bench::MakeSyntheticPlate(2048, 300, 5);
    TPlate& plate = Window->Plate();
    plate.Image = synthetic.Image;
    plate.DPM = synthetic.DPM;
    plate.SpotList->Origin = TPointDouble(1024, 1024);
    Window->PlateImage->resize(1000, 1000);
    Window->Threshold->setValue(LowStep);
    std::printf("Colonies found at threshold %d: %d of %zu placed\n", LowStep, plate.SpotList->Count(),
                synthetic.Colonies.size());

    RegisterMilliseconds({{"ThresholdStep", BM_ThresholdStep}, {"FindingAlone", BM_FindingAlone}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const double step = reporter.Time("ThresholdStep"), finding = reporter.Time("FindingAlone");
    std::printf("\nThresholdChange, one step of the bar on a 2048 x 2048 plate of 300 colonies: %.1f ms\n", step);
    std::printf("The colony finding alone: %.1f ms; the step / the finding alone: %.2f\n", finding,
                finding > 0 ? step / finding : 0.0);
    return 0;
}
