// Normalisation, sub-spaces and k-means clustering of the samples.
#include <algorithm>
#include <atomic>
#include <limits>

#include "chart/colours/ColorSets.h"
#include "core/numerics/NumericHelpers.h"
#include "core/services/ErrorMessages.h"
#include "core/threads/ParallelFor.h"
#include "fcs/DataMatrix.h"
#include "platform/numerics/Matrices.h"

namespace zentrel {

namespace {

// Tasks cover separate ranges of samples, so each membership is written by one thread.
constexpr int kSamplesPerTask = 4096;

// The centre nearest to the sample; ties go to the lower cluster number.
int NearestCentre(const TSingleVector& sample, const TSingleMatrix& centres) {
    float best = std::numeric_limits<float>::max();
    // The result stays -1 when there are no centres or when no distance compares below the start
    // value, as with NaN.
    int cluster = -1;
    for (int c = 0; c < static_cast<int>(centres.size()); ++c) {
        const float d = SquaredDistance(sample, centres[c]);
        if (d < best) {
            best = d;
            cluster = c;
        }
    }
    return cluster;
}

// Every centre becomes the mean of its members (in doubles); a centre
// without members stays where it is.
void MoveCentres(const TSingleMatrix& samples, const TIntVector& ids, TSingleMatrix& centres) {
    const size_t features = centres.empty() ? 0 : centres.front().size();
    TDoubleMatrix sums(centres.size(), TDoubleVector(features, 0.0));
    std::vector<int64_t> counts(centres.size(), 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Samples without a cluster add to no mean, and their -1 must not be used as an index.
        if (ids[i] < 0) continue;
        TDoubleVector& sum = sums[ids[i]];
        for (size_t f = 0; f < features; ++f) sum[f] += samples[i][f];
        ++counts[ids[i]];
    }
    for (size_t c = 0; c < centres.size(); ++c) {
        // Skipping empty clusters also avoids a division by zero.
        if (counts[c] == 0) continue;
        for (size_t f = 0; f < features; ++f)
            centres[c][f] = static_cast<float>(sums[c][f] / static_cast<double>(counts[c]));
    }
}

}  // namespace

void TNSingleMatrix::Normalize() {
    if (fTransposed)
        StandardizeRowsS(fMat);
    else
        StandardizeColumnsS(fMat);
}

// The parameter Inds hides the member of the same name, which is not changed here.
void TNSingleMatrix::Normalize(const TIntVector& Inds, TDoubleVector& offset, TDoubleVector& norm) {
    if (fTransposed)
        StandardizeRowsIdx(fMat, offset, norm, Inds);
    else
        StandardizeColumnsIdx(fMat, offset, norm, Inds);
}

TSingleMatrix TNSingleMatrix::SubSpace(const TIntVector& ParIndexList, const TIntVector& CellList) {
    Inds = SelectInRange(ParIndexList, 0, FeatureCount() - 1);
    TIntVector cells = SelectInRange(CellList, 0, SampleCount() - 1);
    // The test is on CellList and not on the filtered cells: a list holding nothing but
    // out-of-range samples gives an empty result, not all samples.
    if (CellList.empty()) cells = IntRange(0, SampleCount() - 1);
    TSingleMatrix result(cells.size(), TSingleVector(Inds.size()));
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = 0; j < Inds.size(); ++j) result[i][j] = GetCell(cells[i], Inds[j]);
    return result;
}

int TNSingleMatrix::ClusterOf(int n) const {
    return n >= 0 && n < static_cast<int>(fClusters.IDs.size()) ? fClusters.IDs[n] : -1;
}

// The OR sets the top byte, which makes the colour opaque. A sample without a cluster asks the
// palette for entry -1.
void TNSingleMatrix::PaintClusters() {
    for (int i = 0; i < static_cast<int>(Colors.size()); ++i) Colors[i] = ColorSet26(ClusterOf(i)) | 0xFF000000u;
}

// The result is laid out [sample][feature] although mat is [feature][cluster]. Cluster numbers
// beyond a row of mat also leave zeros.
TSingleMatrix TNSingleMatrix::ClusterCentersMapped(const TSingleMatrix& mat) const {
    TSingleMatrix result(fClusters.IDs.size(), TSingleVector(mat.size(), 0.0f));
    for (size_t i = 0; i < fClusters.IDs.size(); ++i) {
        const int cluster = fClusters.IDs[i];
        for (size_t f = 0; f < mat.size(); ++f)
            if (cluster >= 0 && cluster < static_cast<int>(mat[f].size())) result[i][f] = mat[f][cluster];
    }
    return result;
}

void TNSingleMatrix::SingletonClusters() {
    fClusters = TKmeansResult();
    fClusters.K = SampleRows();
    fClusters.IDs = IntRange(0, SampleCount() - 1);
}

TSingleMatrix TNSingleMatrix::SampleRows() const { return fTransposed ? TransposeSingleMatrix(fMat) : fMat; }

void TNSingleMatrix::K_means(int K, int Threads, int MaxPasses) {
    // With at least as many clusters as samples there is nothing to iterate. Returning here also
    // keeps order[c] below within its bounds.
    if (K >= SampleCount()) {
        SingletonClusters();
        return;
    }
    const TSingleMatrix samples = SampleRows();
    // Taking the first K entries of a permutation ensures that no sample is picked twice as a
    // starting centre.
    const TIntVector order = RandomPermutation(SampleCount());
    TSingleMatrix centres;
    for (int c = 0; c < K; ++c) centres.push_back(samples[order[c]]);
    K_means(centres, Threads, MaxPasses);
}

// Alternates between assigning samples to centres and moving the centres until a pass changes no
// membership. With no centres every ID stays -1 and the first pass ends the run.
void TNSingleMatrix::K_means(const TSingleMatrix& Centres, int Threads, int MaxPasses) {
    const TSingleMatrix samples = SampleRows();
    fClusters = TKmeansResult();
    fClusters.K = Centres;
    fClusters.IDs.assign(samples.size(), -1);
    TIntVector& ids = fClusters.IDs;
    for (int pass = 0;; ++pass) {
        // The memberships and centres reached so far are kept when the limit stops the run.
        if (pass == MaxPasses) {
            ShowWarning(QStringLiteral("K_means stopped after %1 passes: memberships still change").arg(pass));
            return;
        }
        std::atomic<bool> done{true};
        const int n = static_cast<int>(samples.size());
        // The division rounds up: 10000 samples give 3 tasks, the last covering samples 8192 to
        // 9999. The centres are only read while the tasks run.
        ParallelFor((n + kSamplesPerTask - 1) / kSamplesPerTask, Threads, [&](int task) {
            const int end = std::min(n, (task + 1) * kSamplesPerTask);
            for (int i = task * kSamplesPerTask; i < end; ++i) {
                const int cluster = NearestCentre(samples[i], fClusters.K);
                if (cluster != ids[i]) {
                    ids[i] = cluster;
                    // Tasks only ever clear this flag and pass no other data through it, so
                    // relaxed ordering is enough.
                    done.store(false, std::memory_order_relaxed);
                }
            }
        });
        // Leaving before MoveCentres is right because the memberships equal those of the previous
        // pass, from which the present centres were computed.
        if (done) return;
        MoveCentres(samples, ids, fClusters.K);
    }
}

void TNSingleMatrix::BTree_K_means(int K) {
    if (K >= SampleCount()) {
        SingletonClusters();
        return;
    }
    fClusters = BisectingKMeans(SampleRows(), K);
}

}  // namespace zentrel
