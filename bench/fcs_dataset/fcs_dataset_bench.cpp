// The display matrix of a data set of 1,000,000 events x 12 parameters with
// an 8 x 8 spillover matrix, outlier clipping and logarithmic (hyperlog)
// scales on the 8 compensated parameters: each step (compensation,
// clipping, scaling with statistics) and the whole GetDataMatrix; then
// K_means with K 8 on the display matrix. The same steps run in numpy and
// scikit-learn's KMeans (one init from the same centres, Lloyd, run until
// no assignment changes) in the same run; prints medians and ours / peer.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "PythonPeer.h"
#include "fcs/FcsStatistics.h"
#include "fcs/FcsStream.h"
#include "fcs/FcsWrite.h"

using namespace zentrel;

namespace {

// Builds synthetic events, writes them as an FCS file and as raw floats, reads the FCS file back
// and times the steps that turn it into a display matrix. The timed steps run on copies of the
// data set's matrix, so one step's result does not leak into another's measurement. The raw files
// of events, spillover and start centres then go to the Python peer, and its times are matched to
// ours by step name. The centres must be taken from a display matrix before the peer runs, because
// both sides start K-means from them.
constexpr int kEvents = 1000000;
constexpr int kParameters = 12;
constexpr int kSpill = 8;  // parameters 2 .. 9
constexpr int kClusters = 8;
constexpr int kMaxPasses = 300;

// Ones on the diagonal and 0 to 0.04 elsewhere: r = 1, c = 2 gives (7 + 6) % 5 = 3, so 0.03.
TDoubleMatrix SpilloverMatrix() {
    TDoubleMatrix s(kSpill, TDoubleVector(kSpill));
    for (int r = 0; r < kSpill; ++r)
        for (int c = 0; c < kSpill; ++c) s[r][c] = r == c ? 1.0 : 0.01 * ((r * 7 + c * 3) % 5);
    return s;
}

// Events around 8 centres; the spillover parameters spilled by the matrix.
TSingleMatrix MakeEvents(const TDoubleMatrix& spill) {
    // The fixed seed makes repeated runs work on the same events, so their times can be compared.
    std::mt19937 gen(51);
    std::uniform_real_distribution<float> centre(200.0f, 20000.0f);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    TSingleMatrix centres(kClusters, TSingleVector(kParameters));
    for (auto& c : centres)
        for (float& x : c) x = centre(gen);
    TSingleMatrix events(kEvents, TSingleVector(kParameters));
    for (int e = 0; e < kEvents; ++e) {
        // Events take the centres in turn: event 9 belongs to centre 9 % 8 = 1.
        const TSingleVector& c = centres[e % kClusters];
        TSingleVector& row = events[e];
        for (int p = 0; p < kParameters; ++p) row[p] = c[p] * (1.0f + 0.08f * noise(gen));
        // Replaces the noisy value of column 0 with a rising time, 0.01 per event.
        row[0] = e * 0.01f;
        // A copy of the unspilled values. The loop below overwrites row[2 + k], so reading from
        // the row itself would feed already spilled values into later sums.
        TSingleVector x(row.begin() + 2, row.begin() + 2 + kSpill);
        for (int k = 0; k < kSpill; ++k) {
            double y = 0;
            // Row vector times matrix: r is the source parameter and k the one it spills into, so
            // the rows of the matrix are the sources.
            for (int r = 0; r < kSpill; ++r) y += x[r] * spill[r][k];
            row[2 + k] = static_cast<float>(y);
        }
    }
    return events;
}

void WriteFcs(const QString& name, const TSingleMatrix& events, const TDoubleMatrix& spill) {
    TFCSWrite writer(name, QStringLiteral("3.1"));
    TText& text = *writer.Text;
    text.SetPAR(kParameters);
    // The keyword's value is the count, then the names, then the matrix row by row: 1 + 8 + 64 =
    // 73 comma-separated items.
    QStringList spillText{QString::number(kSpill)};
    for (int n = 0; n < kParameters; ++n) {
        // n counts from 0 but the names count from 1, so n = 2, the first spillover parameter, is
        // CH3.
        text.SetPnN(n, n == 0 ? QStringLiteral("Time") : QStringLiteral("CH%1").arg(n + 1));
        text.SetPnB(n, 32);
        text.SetPnR(n, QStringLiteral("262144"));
        text.SetPnE(n, QStringLiteral("0,0"));
        if (n >= 2 && n < 2 + kSpill) {
            text.SetPnD(n, QStringLiteral("Logarithmic,4,0.1"));
            // Taking the name back from the text keeps the spillover list in step with the
            // parameter names set above.
            spillText.append(text.PnN(n));
        }
    }
    for (const auto& row : spill)
        for (double v : row) spillText.append(QString::number(v));
    text.SetValue(QStringLiteral("$SPILLOVER"), spillText.join(u','));
    writer.BeginData();
    for (const auto& row : events) writer.WriteData(row);
    writer.EndData(0);
}

// Writes the rows back to back in native byte order with no header, so the reader has to know the
// element type and the column count.
template <typename T>
void WriteRaw(const QString& name, const std::vector<std::vector<T>>& rows) {
    QFile out(name);
    out.open(QIODevice::WriteOnly);
    for (const auto& row : rows) out.write(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(T));
}

// Only step is timed; setup runs before the clock starts. The result is the element at rounds / 2
// after sorting: index 1 of 3, or the single time when rounds is 1.
double MedianMs(const std::function<void()>& setup, const std::function<void()>& step, int rounds = 3) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        setup();
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// "step milliseconds [iterations]" lines of the peer; empty when it did not run.
std::map<std::string, double> RunPeer(const QStringList& files, int& peerPasses) {
    const std::optional<QByteArray> output =
        bench::RunPython(QStringList{QStringLiteral(ZENTREL_FCS_DATASET_PEER)} + files, 1800000);
    std::map<std::string, double> result;
    if (!output) return result;
    for (const QByteArray& line : output->split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Skips lines without a value, such as the empty piece after the last newline.
        if (parts.size() < 2) continue;
        result[parts[0].toStdString()] = parts[1].toDouble();
        // peerPasses changes only when a line has a third field, so the caller's initial value
        // stays when the peer gives none.
        if (parts.size() > 2) peerPasses = parts[2].toInt();
    }
    return result;
}

// step is also the key into the peer's results, so it must be spelled as the peer prints it. A
// ratio below 1 means our code was faster.
void Report(const char* step, double ours, const std::map<std::string, double>& peer) {
    std::printf("%-11s ours %8.1f ms", step, ours);
    const auto it = peer.find(step);
    if (it != peer.end() && it->second > 0)
        std::printf("   peer %8.1f ms   ratio ours/peer %.2f\n", it->second, ours / it->second);
    else
        std::printf("   peer did not run (scripts/install-deps --peers)\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Removes the folder when main returns, so it has to outlive the reader and the peer run.
    QTemporaryDir dir;
    const TDoubleMatrix spill = SpilloverMatrix();
    const QString fcs = dir.filePath(QStringLiteral("events.fcs"));
    {
        // The inner scope frees this matrix of a million separate row vectors before the file is
        // read and timed.
        const TSingleMatrix events = MakeEvents(spill);
        WriteFcs(fcs, events, spill);
        WriteRaw(dir.filePath(QStringLiteral("events.f32")), events);
    }
    WriteRaw(dir.filePath(QStringLiteral("spill.f64")), spill);
    TFCStream reader(fcs);
    TDataSet& set = *reader.dataset[0];
    set.ApplySpillover = true;
    set.CropOutliers = true;
    TNSingleMatrix display = set.GetDataMatrix();
    TSingleMatrix centres;
    // Takes rows 0, 1010, 2020 up to 7070 of the display matrix, so the centres are already in
    // display scale.
    for (int c = 0; c < kClusters; ++c) centres.push_back(display.GetSample(c * 1009 + c));
    WriteRaw(dir.filePath(QStringLiteral("centres.f32")), centres);

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("GetDataMatrix/1000000x12", [&](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(set.GetDataMatrix());
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    TNSingleMatrix work;
    // Compensation works in place, so each round needs the uncompensated data again; as the setup,
    // this copy stays outside the measured time.
    const auto copyData = [&] { work = set.data; };
    const double compensate = MedianMs(copyData, [&] { set.Compensate(work); });
    // Input for both the crop and the scale step. Scaling is therefore timed on compensated but
    // unclipped values.
    TNSingleMatrix compensated = set.data;
    set.Compensate(compensated);
    const double crop = MedianMs([&] { work = compensated; }, [&] {
        for (int j = 0; j < kParameters; ++j) {
            TSingleVector v = work.GetFeature(j);
            float lo = 0, hi = 0;
            Fences(v, true, lo, hi);
            for (float& x : v) x = std::clamp(x, lo, hi);
            work.SetFeature(j, v);
        }
    });
    // The statistics are taken after the transform, on scaled values. Their results are dropped;
    // they are computed for their cost alone.
    const double scale = MedianMs([&] { work = compensated; }, [&] {
        for (int j = 0; j < kParameters; ++j) {
            TSingleVector v = work.GetFeature(j);
            TransformInPlace(set.Scales[j], v);
            work.SetFeature(j, v);
            float mean = 0, sigma = 0;
            MeanAndStdDev(v, mean, sigma);
        }
    });
    // Leaves the last round's matrix in display, which is what the K-means line works on.
    const double matrix = MedianMs([] {}, [&] { display = set.GetDataMatrix(); });
    // One round, so this is a single time and not a median.
    const double kmeans = MedianMs([] {}, [&] { display.K_means(centres, 0, kMaxPasses); }, 1);

    int peerPasses = 0;
    // The peer starts after our steps are done, so the two do not compete for the processor. The
    // files are told apart by position: events, spillover, centres.
    const auto peer = RunPeer({dir.filePath(QStringLiteral("events.f32")), dir.filePath(QStringLiteral("spill.f64")),
                               dir.filePath(QStringLiteral("centres.f32"))},
                              peerPasses);
    std::printf("1,000,000 events x 12 parameters, 8 x 8 spillover, clipping, hyperlog on 8 parameters\n");
    Report("compensate", compensate, peer);
    Report("crop", crop, peer);
    Report("scale", scale, peer);
    Report("matrix", matrix, peer);
    Report("kmeans", kmeans, peer);
    std::printf("K_means K 8 from the same centres; scikit-learn KMeans (lloyd, tol 0) took %d iterations\n",
                peerPasses);
    return 0;
}
