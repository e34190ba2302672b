// The instrument window's views, on a window without stage or cameras:
// - DrawPlate of a 2048 x 2048 plate with 300 colonies (two thirds selected)
//   and their tour into a 1000 x 1000 plate view, a redraw of the same plate
//   (the kept picture under the marks) and one after a spot's selection
//   changed (all drawn again), each against drawing the fitted image alone.
// - WMCameraFrame of a 1024 x 1024 laser frame (a scatter ring) with the
//   measures grid and the histogram chart, in ms, against the 33.3 ms a
//   frame may take in a live view of 30 frames per second.

#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <cmath>
#include <cstdio>

#include "BenchAcqForm.h"
#include "RecordingReporter.h"
#include "SyntheticSpots.h"
#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/UGetPicture.h"
#include "core/graphics/FittedImage.h"
#include "devices/instrument/Device.h"

namespace {

using namespace zentrel;

TAcqForm* Window = nullptr;
TImageData* Frame = nullptr;

// The synthetic plate's colonies as spots, two thirds selected, and the tour
// over the selected ones.
void LoadPlate(TAcqForm& w) {
    test::LoadSyntheticSpots(w.Plate(), *w.Instrument, bench::MakeSyntheticPlate(2048, 300, 5), 1, {0, 0});
    w.Plate().SpotList->ItemIndex = 10;
    w.PlateImage->resize(1000, 1000);
}

void BM_DrawPlate(benchmark::State& state) {
    for (auto _ : state) Window->DrawPlate();
}

// A redraw after a change under the marks (a spot's selection toggled): the
// plate image and its overlay are drawn again.
void BM_DrawPlateChanged(benchmark::State& state) {
    TPointList& spot = (*Window->Plate().SpotList)[0];
    for (auto _ : state) {
        spot.Ok = !spot.Ok;
        Window->DrawPlate();
    }
}

void BM_FittedImageAlone(benchmark::State& state) {
    QImage view(1000, 1000, QImage::Format_RGB32);
    for (auto _ : state) DrawImageFitted(Window->Plate().Image, view, 0);
}

// A laser frame: a bright spot and a ring around it, its measures set.
std::unique_ptr<TImageData> LaserFrame() {
    auto frame = std::make_unique<TImageData>();
    frame->SetFrameSize(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const double r = std::hypot(x - 511.5, y - 511.5);
            const double v = 250 * std::exp(-r * r / 800) + 120 * std::exp(-std::pow(r - 200, 2) / 200);
            frame->bwimage[size_t(y) * 1024 + x] = uint8_t(std::min(255.0, v));
        }
    frame->RebuildHistogram(true);
    frame->Info.CameraID = LaserCameraID;
    frame->Info.CenterX = 511.5;
    frame->Info.CenterY = 511.5;
    frame->Info.midrad = 60;
    frame->Info.CenteringRadius = 200;
    frame->RadialProfile.assign(512, 1.0);
    return frame;
}

void BM_CameraFrame(benchmark::State& state) {
    for (auto _ : state) {
        SetNewImage(*Frame, true);
        Window->WMCameraFrame(reinterpret_cast<WPARAM>(Frame), 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::TBenchAcqForm form;
    Window = &form.Window();
    LoadPlate(*Window);
    const std::unique_ptr<TImageData> frame = LaserFrame();
    Frame = frame.get();
    Window->LiveLaserImage->resize(600, 600);
    Window->ShowPlot->setCurrentIndex(1);

    RegisterMilliseconds({{"DrawPlate", BM_DrawPlate}, {"DrawPlateChanged", BM_DrawPlateChanged},
                          {"FittedImageAlone", BM_FittedImageAlone},
                          {"CameraFrame", BM_CameraFrame}});
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const double plate = reporter.Time("DrawPlate"), alone = reporter.Time("FittedImageAlone");
    const double frameMs = reporter.Time("CameraFrame");
    std::printf("\nDrawPlate, 2048 x 2048 plate, 300 colonies and tour into 1000 x 1000: %.2f ms\n", plate);
    std::printf("The fitted image alone: %.2f ms; DrawPlate / image alone: %.2f\n", alone,
                alone > 0 ? plate / alone : 0.0);
    const double changed = reporter.Time("DrawPlateChanged");
    std::printf("DrawPlate after a spot's selection changed: %.2f ms; / image alone: %.2f\n", changed,
                alone > 0 ? changed / alone : 0.0);
    std::printf("WMCameraFrame, 1024 x 1024 laser frame with measures and histogram: %.2f ms\n", frameMs);
    std::printf("Against the 33.3 ms of a 30-frame live view: %.2f of it\n", frameMs / (1000.0 / 30));
    return 0;
}
