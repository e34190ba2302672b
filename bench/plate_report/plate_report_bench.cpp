// Times WriteReport of a synthetic 2048 x 2048 plate at 10 pixels per
// millimetre with 300 colonies of six classes: "Colonies.txt", the
// 8192 x 8192 "PlateImage.jpg" with its rings and "Legend.jpg". In the same
// run Pillow stretches the same image, draws the same 300 rings and saves
// the JPEG at quality 75. Prints both times and the ratio ours / Pillow.

#include "PythonPeer.h"
#include "analysis/plates/Plate.h"
#include "analysis/report/PlateReport.h"
#include "common/PlateImage.h"
#include "common/RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

using namespace zentrel;

constexpr int Side = 2048;
constexpr int Colonies = 300;
constexpr double Dpm = 10.0;

// Builds the plate on the first call and hands out the same object afterwards, so WriteReport and
// the Pillow peer work on identical pixels and rings. A change made through the reference would
// reach both.
TPlate& ReportPlate() {
    static const std::unique_ptr<TPlate> plate = [] {
        auto plate = std::make_unique<TPlate>();
        TPlate& p = *plate;
        const TDoubleMatrix pixels = bench::MakePlateImage(Side, Colonies);
        p.Image = QImage(Side, Side, QImage::Format_Grayscale8);
        for (int y = 0; y < Side; ++y) {
            uchar* line = p.Image.scanLine(y);
            // Rounding comes before clamping: 255.6 becomes 256 and then 255. Converting an
            // out-of-range double to uchar directly would be undefined.
            for (int x = 0; x < Side; ++x) line[x] = uchar(std::clamp(std::nearbyint(pixels[y][x]), 0.0, 255.0));
        }
        p.DPM = Dpm;
        // The fixed seed repeats the same layout in every run. The braces below evaluate from left
        // to right, so the draws are taken in the order X, Y, diameter.
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> pos(-70, 70), diameter(0.8, 3.6);
        for (int i = 0; i < Colonies; ++i) {
            auto s = std::make_unique<TSample>();
            s->xydr = {i, pos(gen), pos(gen), diameter(gen), 0.9};
            // Gives the six values -1 to 4 in turn, 50 colonies each: colony 0 gets -1, colony 5
            // gets 4 and colony 6 gets -1 again.
            s->ClassN = i % 6 - 1;
            s->Checked = true;
            p.Add(std::move(s));
        }
        return plate;
    }();
    return *plate;
}

void BM_WriteReport(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the previous report with the timer stopped, so each iteration writes into a
        // folder that does not exist yet.
        QDir(dir.path() + "/r").removeRecursively();
        state.ResumeTiming();
        WriteReport(ReportPlate(), dir.path() + "/r", nullptr);
    }
}
BENCHMARK(BM_WriteReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Pillow's seconds per run, or a negative time when it cannot run.
double PillowPeer() {
    const TPlate& plate = ReportPlate();
    QTemporaryFile image, rings;
    QTemporaryDir out;
    if (!image.open() || !rings.open()) return -1;
    // Writes exactly Side bytes per row, so the file is a plain square of pixels whatever the row
    // stride of the image.
    for (int y = 0; y < Side; ++y) image.write(reinterpret_cast<const char*>(plate.Image.constScanLine(y)), Side);
    // Python opens the files by name, so buffered data must be on disk first; the same holds for
    // the rings below. Both files vanish when this function returns, after Python has finished.
    image.flush();
    QTextStream text(&rings);
    for (int i = 0; i < plate.Count(); ++i) {
        const TSampleCoords& c = plate.GetSample(i)->xydr;
        // The factor 4 leads from the 2048-pixel plate to the 8192-pixel picture. Rounding comes
        // first, so a centre at 700.3 becomes 700 and then 2800.
        const long cx = std::lround(plate.XPlatetoImage(c.X)) * 4, cy = std::lround(plate.YPlatetoImage(c.Y)) * 4;
        // The radius is the difference of two converted points, which cancels the origin of the
        // image coordinates and leaves only the scale. A distance of 15 pixels gives 60.
        const long r = std::lround(plate.XPlatetoImage(c.X + c.D / 2) - plate.XPlatetoImage(c.X)) * 4;
        text << cx << ' ' << cy << ' ' << r << ' ' << std::lround(Dpm / 2) << '\n';
    }
    text.flush();
    const std::optional<QByteArray> output = bench::RunPython(
        {QStringLiteral(PIL_PEER), image.fileName(), QString::number(Side), rings.fileName(), out.path()});
    return output ? output->trimmed().toDouble() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The key must match the registration above, including its 3 iterations and real time. The
    // value is in milliseconds, whereas the peer reports seconds, hence the factor 1000 below.
    const double ours = reporter.Times["BM_WriteReport/iterations:3/real_time"];
    std::printf("WriteReport %dx%d, %d colonies (PlateImage.jpg %dx%d): %.0f ms\n", Side, Side, Colonies, Side * 4,
                Side * 4, ours);
    const double peer = PillowPeer();
    if (peer < 0) {
        std::printf("Pillow: not available (needs /usr/bin/python3 with python3-pil)\n");
        return 0;
    }
    std::printf("Pillow stretch, %d rings, JPEG quality 75: %.0f ms\n", Colonies, peer * 1000.0);
    std::printf("ratio WriteReport / Pillow: %.2f\n", ours / (peer * 1000.0));
    return 0;
}
