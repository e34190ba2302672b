// Times the support-vector model on the real libsvm: gridMP over the 11 x 10
// grid of C = 2^-5..2^15 and gamma = 2^-15..2^3 (steps of 2^2), 5 folds, on
// 1,000 samples of 40 features in 3 classes, on the shared worker pool; and
// Test of one sample. In the same run scikit-learn's GridSearchCV of SVC
// with the same grid, folds and jobs, and SVC.predict, time the same work.
// Prints both and the ratios ours / scikit-learn.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryFile>
#include <cstdio>
#include <random>

#include "PythonPeer.h"
#include "analysis/svm/svmface.h"
#include "RecordingReporter.h"

namespace {

using namespace zentrel;

// Times a cross-validated grid search and single-sample prediction, then hands the same samples to
// a Python script and prints how the two compare. Data() supplies both sides. main must load
// libsvm before a model is trained and start the shared pool before the benchmarks. It stops the
// pool before the peer starts, so the pool's threads do not run beside the peer's jobs.
constexpr int Rows = 1000;
constexpr int Features = 40;
constexpr int Classes = 3;
// First, last and step of the exponents of 2, for C and then gamma: (15 + 5) / 2 + 1 = 11 and (3 +
// 15) / 2 + 1 = 10 values, or 110 pairs. The grid is not passed to the Python script, so a change
// here does not reach it.
const TCGamma Grid = {-5, 15, 2, -15, 3, 2};

// y[i] is the label of row X[i], so both must keep the same length and order.
struct TData {
    TDoubleVector y;
    TDoubleMatrix X;
};

// Three overlapping Gaussian clouds, labels 1 to 3.
const TData& Data() {
    // Built on the first call and shared afterwards; the fixed seed keeps the samples the same
    // from run to run.
    static const TData data = [] {
        std::mt19937 gen(41);
        std::normal_distribution<double> noise(0.0, 1.0);
        TDoubleMatrix centres(Classes, TDoubleVector(Features));
        // Centres spread by 0.6 per feature against a noise of 1.0 around them, so one feature
        // alone separates the classes poorly.
        for (TDoubleVector& c : centres)
            for (double& v : c) v = 0.6 * noise(gen);
        TData d;
        for (int i = 0; i < Rows; ++i) {
            // Classes take turns by row, which keeps them balanced: 334, 333 and 333 of the 1000
            // rows. Centres are indexed from 0, labels from 1.
            const int c = i % Classes;
            d.y.push_back(c + 1);
            TDoubleVector x(Features);
            for (int j = 0; j < Features; ++j) x[j] = centres[c][j] + noise(gen);
            d.X.push_back(x);
        }
        return d;
    }();
    return data;
}

TAllParams Params(double C, double gamma) {
    TAllParams p;
    p.svm_pars = DefaultSvmParameter();
    p.svm_pars.C = C;
    p.svm_pars.gamma = gamma;
    p.n_fold = 5;
    return p;
}

void BM_GridMP(benchmark::State& state) {
    double best = 0;
    for (auto _ : state) {
        TSVMmodel svm;
        svm.params = Params(1, 1.0 / Features);
        svm.BuildProblem(Data().y, Data().X);
        svm.gridMP(Grid);
        best = BestGridPoint(svm.net, svm.netX, svm.netY).rate;
    }
    state.counters["best_accuracy"] = best;
}
// A fixed count of one stops the library from repeating the long search to fill its minimum time.
BENCHMARK(BM_GridMP)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_TestOneSample(benchmark::State& state) {
    TAllParams p = Params(1, 1.0 / Features);
    TSVMmodel svm;
    // Training happens before the loop, so only the predictions are timed.
    if (!svm.Train(p, Data().y, Data().X)) {
        state.SkipWithError("training failed");
        return;
    }
    double probability = 0;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(svm.Test(Data().X[i], probability));
        // Steps through the rows and wraps from 999 to 0, so the time is an average over different
        // samples.
        i = (i + 1) % Rows;
    }
}
BENCHMARK(BM_TestOneSample)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Times in seconds and the best accuracy in percent; -1 marks a peer that gave no result, which
// main tests through grid.
struct TPeer {
    double grid = -1, single = -1, batch = -1, accuracy = -1;
};

TPeer SklearnPeer(int jobs) {
    QTemporaryFile file;
    if (!file.open()) return {};
    // Each row is a separate vector, so rows are written one by one: 1000 x 40 x 8 = 320,000 bytes
    // of features, followed by 8,000 bytes of labels.
    for (const TDoubleVector& row : Data().X) file.write(reinterpret_cast<const char*>(row.data()), Features * 8);
    file.write(reinterpret_cast<const char*>(Data().y.data()), Rows * 8);
    // Another process reads the file by name, so bytes still buffered here would be missing for
    // it.
    file.flush();
    const std::optional<QByteArray> output = bench::RunPython({QStringLiteral(SKLEARN_PEER), file.fileName(),
                                                                QString::number(Rows), QString::number(Features),
                                                                QString::number(jobs)},
                                                               1800000);
    if (!output) return {};
    const QList<QByteArray> f = output->trimmed().split(' ');
    // The script must print four values with single spaces between them, in the order of TPeer's
    // fields; another count is treated as no result.
    if (f.size() != 4) return {};
    return {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!LoadSvmLibrary()) {
        std::printf("libsvm.so.3 not found (needs Debian's libsvm3)\n");
        return 1;
    }
    StartSharedPool();
    // The peer gets as many jobs as the pool has threads, so both searches run with the same
    // parallelism.
    const int jobs = SharedPool()->NumberOfThreads();
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    StopSharedPool();
    const double grid = reporter.Seconds("BM_GridMP");
    const double test = reporter.Seconds("BM_TestOneSample");
    std::printf("gridMP 11 x 10, 5 folds, %d x %d in %d classes, %d jobs: %.2f s\n", Rows, Features, Classes,
                jobs, grid);
    std::printf("Test of one sample: %.1f us\n", test * 1e6);
    const TPeer peer = SklearnPeer(jobs);
    if (peer.grid < 0) {
        std::printf("scikit-learn: not available (needs /usr/bin/python3 with python3-sklearn)\n");
        return 0;
    }
    std::printf("GridSearchCV(SVC), same grid, folds and jobs: %.2f s (best %.1f %%)\n", peer.grid, peer.accuracy);
    std::printf("SVC.predict of one sample: %.1f us; per sample of one call on all: %.1f us\n", peer.single * 1e6,
                peer.batch * 1e6);
    // Below 1 means gridMP is faster: 6 s against 12 s prints 0.50.
    std::printf("ratio gridMP / GridSearchCV: %.2f\n", grid / peer.grid);
    std::printf("ratio Test / SVC.predict of one sample: %.3f; / per sample of the batch: %.2f\n",
                test / peer.single, test / peer.batch);
    return 0;
}
