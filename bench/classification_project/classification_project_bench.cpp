// The feature pipeline of a classification project on 5,000 samples of 400
// features in two classes (columns built from 100 shared factors, so
// neighbouring columns correlate about 0.9): the column normalisation
// (SetNormalizationVectors and the normalised rows of the samples in one
// block; NormalizeMatrix of a copy in kept or fresh storage; the
// classifiers' normalised feature matrix as a vector of rows, and the same
// from raw rows as it was made before), the
// feature map at correlation 0.9 (BuildFeatureMap) and the principal axes
// (DoPCA), each against scikit-learn's StandardScaler.fit_transform and
// PCA.fit on the same matrix. Prints every time (the median with
// --benchmark_repetitions) and the ratio ours / peer.

#include "PythonPeer.h"
#include "RecordingReporter.h"
#include "analysis/project/ClassList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace zentrel;

namespace {

constexpr int Samples = 5000;
constexpr int Features = 400;
constexpr int Factors = 100;

TDoubleMatrix MakeRows() {
    uint32_t seed = 12345;
    auto uniform = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) - 0.5;
    };
    TDoubleMatrix rows(Samples, TDoubleVector(Features));
    for (int r = 0; r < Samples; ++r) {
        TDoubleVector factor(Factors);
        for (double& f : factor) f = uniform() + (r % 2) * 0.2;
        for (int c = 0; c < Features; ++c) rows[size_t(r)][size_t(c)] = factor[size_t(c % Factors)] + 0.17 * uniform();
    }
    return rows;
}

const TDoubleMatrix& Rows() {
    static const TDoubleMatrix rows = MakeRows();
    return rows;
}

// Two classes, the even and the odd rows, on one plate each.
TClassList& Project() {
    static std::unique_ptr<TClassList> project = [] {
        auto p = std::make_unique<TClassList>();
        for (int c = 0; c < 2; ++c) {
            auto plate = std::make_unique<TPlate>();
            for (int r = c; r < Samples; r += 2) {
                auto s = std::make_unique<TSample>();
                s->Checked = true;
                auto fd = std::make_unique<TFeatureData>();
                fd->Data = Rows()[size_t(r)];
                s->FeaturesNew.Add(std::move(fd));
                plate->Add(std::move(s));
            }
            auto list = std::make_unique<TPlateList>();
            list->cname = c ? QStringLiteral("odd") : QStringLiteral("even");
            list->Add(plate);
            p->Add(std::move(list));
        }
        p->ClassifierPars.NormalizeColumns = true;
        p->ClassifierPars.Reduction = true;
        p->ClassifierPars.Correlation = 0.9;
        p->ClassifierPars.MaxParNumber = 50;
        p->SetNormalizationVectors();
        return p;
    }();
    return *project;
}

// Each iteration copies the rows into the storage of the last iteration's
// result and normalises them there, as the peer leaves X unchanged and
// returns a new matrix; reusing the storage keeps the paging-in of fresh
// memory (16 MB of small rows, on a virtual machine 25-40 µs a page) out of
// the figure, which the peer's large arrays avoid through huge pages.
void BM_Normalisation(benchmark::State& state) {
    TClassList& p = Project();
    TDoubleMatrix work = Rows();
    for (auto _ : state) {
        work = Rows();
        p.SetNormalizationVectors();
        work = p.NormalizeMatrix(std::move(work));
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_Normalisation)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same into a fresh copy of the rows each time, paging-in included.
void BM_NormalisationFresh(benchmark::State& state) {
    TClassList& p = Project();
    for (auto _ : state) {
        p.SetNormalizationVectors();
        benchmark::DoNotOptimize(p.NormalizeMatrix(Rows()));
    }
}
BENCHMARK(BM_NormalisationFresh)->Unit(benchmark::kMillisecond)->Iterations(3);

// The normalised feature matrix as the classifiers take it (FeatureMatrix
// without reduction or projection): the vectors, then each row written
// normalised from the samples' features into fresh storage.
void BM_NormalisedFeatures(benchmark::State& state) {
    TClassList& p = Project();
    p.ClassifierPars.Reduction = false;
    TDoubleVector classes;
    for (auto _ : state) {
        p.SetNormalizationVectors();
        benchmark::DoNotOptimize(p.FeatureMatrix(classes));
    }
    p.ClassifierPars.Reduction = true;
}
BENCHMARK(BM_NormalisedFeatures)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same the way the callers made it before: the raw rows of the samples,
// then NormalizeMatrix over them.
void BM_NormalisedRawRows(benchmark::State& state) {
    TClassList& p = Project();
    TDoubleVector classes;
    for (auto _ : state) {
        p.SetNormalizationVectors();
        benchmark::DoNotOptimize(p.NormalizeMatrix(p.GetFeatureMatrix(&classes)));
    }
}
BENCHMARK(BM_NormalisedRawRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FeatureMap(benchmark::State& state) {
    TClassList& p = Project();
    for (auto _ : state) p.BuildFeatureMap();
    state.counters["groups"] = double(p.FeatureMap.size());
}
BENCHMARK(BM_FeatureMap)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DoPCA(benchmark::State& state) {
    TClassList& p = Project();
    p.ClassifierPars.Reduction = false;
    for (auto _ : state) p.DoPCA(true);
    p.ClassifierPars.Reduction = true;
    state.counters["axes"] = double(p.PC.size());
}
BENCHMARK(BM_DoPCA)->Unit(benchmark::kMillisecond)->Iterations(1);

// The normalisation as the project makes it from its samples, into fresh
// storage each time as the peer's fit_transform: the vectors, then the
// normalised rows in one contiguous block (NormalizedFeatureRows). Run
// last: the first large block freed raises glibc's thresholds for returning
// freed memory (as in the peer's process after its first array), after which
// the vector-of-rows lines above would no longer pay their paging-in.
void BM_NormalisedRows(benchmark::State& state) {
    TClassList& p = Project();
    const std::vector<TSample*> samples = p.GetSampleList();
    for (auto _ : state) {
        p.SetNormalizationVectors();
        benchmark::DoNotOptimize(p.NormalizedFeatureRows(samples));
    }
}
BENCHMARK(BM_NormalisedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

const char* const PeerScript = R"(
import sys, time, numpy as np
from sklearn.preprocessing import StandardScaler
from sklearn.decomposition import PCA
X = np.fromfile(sys.argv[1], dtype='<f8').reshape(-1, 400)
def best(f, n):
    t = []
    for _ in range(n):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t)
print(best(lambda: StandardScaler().fit_transform(X), 3),
      best(lambda: PCA(svd_solver='full').fit(StandardScaler().fit_transform(X)), 1))
)";

void PrintRatio(const char* step, double oursNs, double peerSeconds, const char* peer) {
    if (peerSeconds <= 0) {
        std::printf("  %-14s ours %9.1f ms   %s: not available\n", step, oursNs / 1e6, peer);
        return;
    }
    std::printf("  %-14s ours %9.1f ms   %-34s %9.1f ms   ratio ours / peer %.2f\n", step, oursNs / 1e6, peer,
                peerSeconds * 1e3, oursNs / 1e9 / peerSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double scaler = -1, pca = -1;
    if (const auto out = bench::RunPythonPeer(QString::fromLatin1(PeerScript), Rows())) {
        const QList<QByteArray> fields = out->simplified().split(' ');
        if (fields.size() == 2) scaler = fields[0].toDouble(), pca = fields[1].toDouble();
    }
    // The median of the repetitions (--benchmark_repetitions), else the run.
    auto time = [&reporter](const char* name) { return reporter.MedianSeconds(name) * 1e9; };
    std::printf("\n%d samples x %d features\n", Samples, Features);
    PrintRatio("normalisation", time("BM_NormalisedRows"), scaler, "sklearn StandardScaler.fit_transform");
    PrintRatio("(kept storage)", time("BM_Normalisation"), scaler, "sklearn StandardScaler.fit_transform");
    PrintRatio("(fresh copy)", time("BM_NormalisationFresh"), scaler, "sklearn StandardScaler.fit_transform");
    PrintRatio("features", time("BM_NormalisedFeatures"), scaler, "sklearn StandardScaler.fit_transform");
    PrintRatio("(raw, then)", time("BM_NormalisedRawRows"), scaler, "sklearn StandardScaler.fit_transform");
    std::printf("  %-14s ours %9.1f ms   (no peer)\n", "feature map", time("BM_FeatureMap") / 1e6);
    PrintRatio("DoPCA", time("BM_DoPCA"), pca, "sklearn scaler + PCA(full).fit");
    return 0;
}
