// Times RankBackground on a 2048 x 2048 plate image (half width 25, rank at
// 20 percent of the window) and, in the same run, scipy.ndimage.rank_filter
// doing the row pass and then the column pass over the same image. Prints
// both times and the ratio scipy / ours.

#include "imaging/filters/RankBackground.h"
#include "common/PlateImage.h"
#include "common/PythonPeer.h"
#include "common/RecordingReporter.h"

#include <benchmark/benchmark.h>


#include <cmath>
#include <cstdio>

namespace {

using namespace zentrel;

constexpr int Side = 2048;
constexpr int HalfWidth = 25;
constexpr int RankPosition = (2 * HalfWidth) * 20 / 100;  // 20 percent of the window

const TDoubleMatrix& PlateImage() {
    static const TDoubleMatrix image = bench::MakePlateImage(Side);
    return image;
}

void BM_RankBackground(benchmark::State& state) {
    const TDoubleMatrix& image = PlateImage();
    for (auto _ : state) {
        TByteMatrix out = RankBackground(true, image, HalfWidth, RankPosition, false, false);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RankBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Mean seconds of scipy's row-then-column rank filter over the image, or a
// negative value when Python with scipy is not available.
double ScipySeconds() {
    const QString script = QStringLiteral(
        "import sys, time, numpy as np\n"
        "from scipy import ndimage\n"
        "a = np.fromfile(sys.argv[1], dtype=np.float64).reshape(%1, %1)\n"
        "best = []\n"
        "for _ in range(2):\n"
        "    t = time.perf_counter()\n"
        "    b = ndimage.rank_filter(a, rank=%2, size=(1, %3))\n"
        "    c = ndimage.rank_filter(b, rank=%2, size=(%3, 1))\n"
        "    best.append(time.perf_counter() - t)\n"
        "print(sum(best) / len(best))\n")
                               .arg(Side)
                               .arg(RankPosition)
                               .arg(2 * HalfWidth + 1);
    const std::optional<QByteArray> output = bench::RunPythonPeer(script, PlateImage());
    return output ? output->trimmed().toDouble() : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    TRecordingReporter reporter;
    RunBenchmarks(argc, argv, reporter);
    const double seconds = reporter.Seconds("BM_RankBackground");
    const double scipy = ScipySeconds();
    std::printf("RankBackground %dx%d, half width %d, rank %d: %.1f ms\n", Side, Side, HalfWidth,
                RankPosition, seconds * 1000.0);
    if (scipy < 0) {
        std::printf("scipy.ndimage.rank_filter: not available (needs /usr/bin/python3 with scipy)\n");
        return 0;
    }
    std::printf("scipy.ndimage.rank_filter rows then columns: %.1f ms\n", scipy * 1000.0);
    std::printf("ratio scipy / RankBackground: %.1f\n", scipy / seconds);
    return 0;
}
