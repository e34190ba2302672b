// Times the colony finder on a synthetic 2048 x 2048 plate photograph with
// 300 colonies: FindColonies (byte matrix, threshold, 8-connected labelling,
// measuring, merging) and the labelling alone on the thresholded image; in
// the same run OpenCV's connectedComponentsWithStats with 8-connectivity on
// that thresholded image. Prints the times and the ratios ours / OpenCV.
// Also times saving a plate file of 300 colony samples (512 x 512 images)
// with the plate image and loading it again.

#include "analysis/plates/Plate.h"
#include "analysis/plates/SpotDetection.h"
#include "common/PlateImage.h"
#include "common/PythonPeer.h"
#include "common/RecordingReporter.h"
#include "core/graphics/mycommon.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace zentrel;

constexpr int Side = 2048;
constexpr int Colonies = 300;
constexpr int Threshold = 160;

// Creates the photograph once and shares it, so the colony finder, the labelling and the OpenCV
// peer all start from the same pixels.
const TDoubleMatrix& PlatePixels() {
    static const TDoubleMatrix pixels = bench::MakePlateImage(Side, Colonies);
    return pixels;
}

// Returns a new byte matrix on each call, which the caller may change. Values are rounded before
// they are limited to 0 to 255, so 159.6 becomes 160 and just reaches the threshold.
TByteMatrix PlateBytes() {
    TByteMatrix m(Side, TByteVector(Side));
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) m[y][x] = uint8_t(std::clamp(std::nearbyint(PlatePixels()[y][x]), 0.0, 255.0));
    return m;
}

std::unique_ptr<TPlate> SyntheticPlate() {
    auto plate = std::make_unique<TPlate>();
    // The bitmap must have its full size before the bytes are copied into it.
    plate->Image = CreateTintedGreyBitmap(0xFFFFFF, Side, Side);
    ByteMatrixToBitmap(PlateBytes(), plate->Image);
    plate->DPM = 10.0;
    plate->Parameters.Threshold = Threshold;
    // At 10 pixels per unit of length, the limits of 0.5 and 5.0 correspond to diameters of 5 and
    // 50 pixels.
    plate->Parameters.MinDiameter = 0.5;
    plate->Parameters.MaxDiameter = 5.0;
    return plate;
}

void BM_FindColonies(benchmark::State& state) {
    const auto plate = SyntheticPlate();
    TSpotList spots;
    for (auto _ : state) plate->FindColonies(spots);
    // Reports what the last pass found, to be held against the 300 colonies drawn; a fast time
    // with a wrong count would mean nothing.
    state.counters["colonies"] = spots.Count();
}
BENCHMARK(BM_FindColonies)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LabelThresholded(benchmark::State& state) {
    TByteMatrix binary = PlateBytes();
    TSpotList spots;
    TPlateParametersRecord p;
    p.Threshold = Threshold;
    // Keeps levels from 160 to 254 as foreground and clears the rest, saturated pixels included:
    // 159 becomes 0, 160 and 254 become 255, and 255 becomes 0.
    for (TByteVector& row : binary)
        for (uint8_t& v : row) v = (v < Threshold || v == 255) ? 0 : 255;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass labels a fresh copy, so nothing LabelSpots does to its matrix reaches the next
        // one. Copying the 4 MB happens with the timer stopped.
        TByteMatrix m = binary;
        state.ResumeTiming();
        LabelSpots(m, spots);
    }
    state.counters["spots"] = spots.Count();
}
BENCHMARK(BM_LabelThresholded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Draws fading rings around the centre of a 512 x 512 image, 255.5 being the middle of 0 to 511.
// The rings repeat about every 38 pixels (6 times 2 pi), and the last term adds a fine texture of
// 0 to 4. The sum stays between 20 and 224, so it fits a byte without clamping.
std::unique_ptr<TSampleBitmap> ScatterPattern() {
    TByteMatrix m(512, TByteVector(512));
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const double r = std::hypot(x - 255.5, y - 255.5);
            m[y][x] = uint8_t(20 + 200 * std::exp(-r / 120) * (0.6 + 0.4 * std::cos(r / 6)) + (x * 7 + y * 13) % 5);
        }
    auto image = std::make_unique<TSampleBitmap>();
    image->Assign(m);
    return image;
}

void BM_SaveAndLoadPlate(benchmark::State& state) {
    auto plate = SyntheticPlate();
    const auto pattern = ScatterPattern();
    for (int i = 0; i < Colonies; ++i) {
        auto s = std::make_unique<TSample>();
        // Every sample gets its own copy of the pattern, so the plate really holds 300 separate
        // images of 262,144 pixels.
        s->SetImage(pattern->CreateCopy());
        s->xydr = {i, i * 0.1, -i * 0.1, 1.5, 0.9};
        s->Checked = true;
        s->SetDefaultName();
        plate->Add(std::move(s));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("plate.plt");
    for (auto _ : state) {
        plate->SaveToFile(file, false);
        // A new plate per pass makes loading start from an empty object; creating and destroying
        // it is part of the measured time.
        TPlate back;
        back.LoadFromFile(file);
        benchmark::DoNotOptimize(back.Count());
    }
    // Size of the file left by the last pass, in millions of bytes. Each pass writes to the same
    // path, so only one file remains.
    state.counters["MB"] = QFileInfo(file).size() / 1e6;
}
BENCHMARK(BM_SaveAndLoadPlate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The default of -1 seconds marks a peer that could not run: OpenCvPeer returns an empty
// initialiser on failure, and main tests for a negative time.
struct TPeer {
    double seconds = -1.0;
    int components = 0;
};

// OpenCV's time per call and component count, or a negative time when
// Python with OpenCV is not available.
TPeer OpenCvPeer() {
    // Python reads the pixels from this file by name, so the object has to outlive the RunPython
    // call.
    const bench::TMatrixFile file(PlatePixels());
    if (!file.IsOpen()) return {};
    const std::optional<QByteArray> output = bench::RunPython(
        {QStringLiteral(OPENCV_PEER), file.FileName(), QString::number(Side), QString::number(Threshold)});
    if (!output) return {};
    const QList<QByteArray> out = output->trimmed().split(' ');
    // Expects exactly two fields with one space between them: "0.0031 300" means 3.1 ms and 300
    // components. Any other shape counts as a peer that did not run.
    if (out.size() != 2) return {};
    return {out[0].toDouble(), out[1].toInt()};
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names carry the registration settings, with the minimum time written to three decimals.
    // Changing MinTime or Iterations above requires the same change here, or the lookup finds no
    // time.
    const double find = reporter.Times["BM_FindColonies/min_time:2.000/real_time"];
    const double label = reporter.Times["BM_LabelThresholded/min_time:2.000/real_time"];
    const double save = reporter.Times["BM_SaveAndLoadPlate/iterations:3/real_time"];
    std::printf("FindColonies %dx%d, %d colonies: %.1f ms; labelling the thresholded image: %.1f ms\n", Side, Side,
                Colonies, find, label);
    std::printf("save and load a plate file of %d samples: %.0f ms\n", Colonies, save);
    const TPeer peer = OpenCvPeer();
    // A missing peer is not an error: our own times are already printed, only the ratios are left
    // out, and the exit code stays 0.
    if (peer.seconds < 0) {
        std::printf("cv2.connectedComponentsWithStats: not available (needs /usr/bin/python3 with python3-opencv)\n");
        return 0;
    }
    std::printf("cv2.connectedComponentsWithStats, 8-connectivity, same thresholded image: %.1f ms (%d components)\n",
                peer.seconds * 1000.0, peer.components);
    std::printf("ratio FindColonies / connectedComponentsWithStats: %.2f\n", find / (peer.seconds * 1000.0));
    std::printf("ratio labelling / connectedComponentsWithStats: %.2f\n", label / (peer.seconds * 1000.0));
    return 0;
}
