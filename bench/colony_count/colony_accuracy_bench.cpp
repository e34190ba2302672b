// Accuracy of the colony count on synthetic plates as they are photographed:
// a dark margin around the dish with its bright wall, touching colonies, an
// uneven background, noise, low contrast and flat-topped colonies, 50 to 400
// colonies on 1024 x 1024 and 2048 x 2048 images, and one plate filling the
// frame as the instrument's plate camera delivers it. Every detection is
// paired one-to-one with a placed colony within 3 pixels (closest pairs
// first); per plate and program it prints the count, found, missed and false
// detections and the count error, for our count and for OpenCFU (Debian
// package opencfu, installed by scripts/install-deps --peers) run on the same
// PNG files, and the time of our count. OpenCFU runs from its data folder
// (its classifiers are read from ./data) with its automatic dish mask and a
// fixed threshold.

#include "RecordingReporter.h"
#include "SyntheticPlate.h"

#include "core/graphics/mycommon.h"
#include "imaging/counting/ColonyCounting.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zentrel::bench::TPlacedColony;
using zentrel::bench::TPlateLook;

constexpr double MatchPixels = 3.0;
const QString OpenCFUFolder = QStringLiteral("/usr/share/opencfu");
const QString OpenCFU = QStringLiteral("/usr/bin/opencfu");

struct TDetection {
    double X, Y;
};

struct TPlateCase {
    const char* Name;
    int Side;
    int Colonies;
    unsigned Seed;
    TPlateLook Look;
    QString File = {};
    zentrel::bench::TSyntheticPlate Plate = {};
    std::vector<TDetection> Ours = {};
};

TPlateLook Margin(double fraction, double shift) {
    TPlateLook look;
    look.PlateFraction = fraction;
    look.ShiftX = shift;
    look.ShiftY = -shift / 2.0;
    look.WallGrey = 25.0;
    return look;
}

std::vector<TPlateCase> Plates() {
    TPlateLook touching = Margin(0.86, 0.04);
    touching.TouchingShare = 0.3;
    TPlateLook uneven = Margin(0.9, -0.03);
    uneven.Unevenness = 25.0;
    uneven.TouchingShare = 0.2;
    TPlateLook faint = Margin(0.88, 0.0);
    faint.MinHeight = 12.0;
    faint.MaxHeight = 25.0;
    faint.Unevenness = 10.0;
    TPlateLook flat = Margin(0.9, 0.02);
    flat.FlatTopShare = 0.5;
    flat.MinRadiusMm = 0.8;
    flat.TouchingShare = 0.2;
    TPlateLook all = Margin(0.85, -0.05);
    all.Unevenness = 20.0;
    all.TouchingShare = 0.25;
    all.FlatTopShare = 0.3;
    all.MinHeight = 20.0;
    all.Noise = 4.0;
    return {{"margin", 1024, 50, 11, Margin(0.8, 0.05)},
            {"touching", 1024, 150, 12, touching},
            {"uneven", 1024, 250, 13, uneven},
            {"faint", 1024, 120, 14, faint},
            {"filled-frame", 1024, 150, 1, TPlateLook{}},
            {"flat-tops", 2048, 200, 15, flat},
            {"all", 2048, 400, 16, all}};
}

std::vector<TDetection> CountPlate(const TPlateCase& c) {
    const QImage image = QImage(c.File).convertToFormat(QImage::Format_Grayscale8);
    zentrel::TColonyCounting counter;
    counter.Execute(zentrel::BitmapToDoubleMatrix(image), c.Plate.DPM);
    std::vector<TDetection> found;
    for (const zentrel::TPeak& p : *counter.PeakList) found.push_back({double(p.X), double(p.Y)});
    return found;
}

// OpenCFU's CSV: a header, then IsValid,X,Y,... per object; valid ones count.
// Nothing when it cannot run.
std::vector<TDetection> RunOpenCFU(const QString& file, bool& ran) {
    QProcess process;
    process.setWorkingDirectory(OpenCFUFolder);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(OpenCFU, {QStringLiteral("-i"), file, QStringLiteral("-m"), QStringLiteral("auto"),
                            QStringLiteral("-d"), QStringLiteral("inv"), QStringLiteral("-t"), QStringLiteral("10")});
    ran = process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    std::vector<TDetection> found;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        int valid = 0;
        double x, y;
        if (std::sscanf(lines[i].constData(), "%d,%lf,%lf", &valid, &x, &y) == 3 && valid == 1) found.push_back({x, y});
    }
    return found;
}

// Pairs detections and colonies one-to-one within MatchPixels, the closest
// pairs first; returns the number of pairs.
int MatchOneToOne(const std::vector<TPlacedColony>& placed, const std::vector<TDetection>& found) {
    std::vector<std::tuple<double, size_t, size_t>> pairs;
    for (size_t c = 0; c < placed.size(); ++c)
        for (size_t d = 0; d < found.size(); ++d) {
            const double r = std::hypot(found[d].X - placed[c].X, found[d].Y - placed[c].Y);
            if (r <= MatchPixels) pairs.emplace_back(r, c, d);
        }
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> colonyUsed(placed.size()), detectionUsed(found.size());
    int matched = 0;
    for (const auto& [r, c, d] : pairs)
        if (!colonyUsed[c] && !detectionUsed[d]) {
            colonyUsed[c] = detectionUsed[d] = true;
            ++matched;
        }
    return matched;
}

// Prints the line of one program and returns its count error.
int PrintScore(const char* who, const std::vector<TPlacedColony>& placed, const std::vector<TDetection>& found) {
    const int truth = static_cast<int>(placed.size()), count = static_cast<int>(found.size());
    const int matched = MatchOneToOne(placed, found);
    std::printf("  %-8s count %4d: found %4d, missed %4d, false %4d; count error %+d (%.1f %%)\n", who, count,
                matched, truth - matched, count - matched, count - truth, 100.0 * (count - truth) / truth);
    return count - truth;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    std::vector<TPlateCase> cases = Plates();
    for (TPlateCase& c : cases) {
        c.Plate = zentrel::bench::MakeSyntheticPlate(c.Side, c.Colonies, c.Seed, c.Look);
        c.File = folder.filePath(QStringLiteral("%1-%2.png").arg(QString::fromLatin1(c.Name)).arg(c.Side));
        if (!zentrel::bench::SaveSyntheticPlate(c.Plate, c.File)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(c.File));
            return 1;
        }
        benchmark::RegisterBenchmark((std::string("BM_ColonyAccuracy/") + c.Name).c_str(),
                                     [&c](benchmark::State& state) {
                                         for (auto _ : state) c.Ours = CountPlate(c);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const bool peer = QFile::exists(OpenCFU);
    int withinTwoPercent = 0, notWorse = 0, compared = 0;
    for (const TPlateCase& c : cases) {
        std::printf("\n%s: %d x %d, %d colonies, DPM %.2f, our count %.0f ms\n", c.Name, c.Side, c.Side, c.Colonies,
                    c.Plate.DPM, reporter.Time(std::string("BM_ColonyAccuracy/") + c.Name));
        const int ours = PrintScore("Zentrel", c.Plate.Colonies, c.Ours);
        withinTwoPercent += std::abs(ours) <= 0.02 * c.Colonies;
        if (!peer) {
            std::printf("  OpenCFU: not available (install with scripts/install-deps --peers)\n");
            continue;
        }
        bool ran = false;
        const std::vector<TDetection> theirs = RunOpenCFU(c.File, ran);
        if (!ran) {
            std::printf("  OpenCFU: failed on %s\n", qPrintable(c.File));
            continue;
        }
        const int peerError = PrintScore("OpenCFU", c.Plate.Colonies, theirs);
        ++compared;
        notWorse += std::abs(ours) <= std::abs(peerError);
    }
    std::printf("\nour count within 2 %% of the truth on %d of %zu plates; count error no larger than OpenCFU's on %d "
                "of %d\n",
                withinTwoPercent, cases.size(), notWorse, compared);
    return 0;
}
