/*
 * Builds a binary merge tree bottom-up from one leaf per matrix row. InitLeaves sets up the leaves
 * and a full symmetric distance matrix; BuildClusterTree then hands the pair found by SmallestPair
 * to MergeSamples until one cluster is left, and KneeStep picks the default cut from the merge
 * distances. TempSamples and TempSlots run in parallel by position, while RowMin and RowArg are
 * indexed by slot, so erasing a position leaves the cached minima of other clusters where they
 * are. DistanceFunction and ClusterMetric must stay unchanged during a build.
 */
#include "analysis/clustering/Cluster.h"

#include "analysis/clustering/CurveDisplay.h"
#include "core/threads/ParallelFor.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <limits>

namespace zentrel {

namespace {
constexpr double Largest = std::numeric_limits<double>::max();
}

int32_t THgCluster::HGCluster(const TDoubleMatrix& Mat) {
    if (Mat.empty()) throw Exception(QStringLiteral("Hierarchical clustering needs at least one row"));
    InitLeaves(Mat);
    BuildClusterTree();
    // The matrix serves only the merging; ClusterDistance works from Features or Dist instead.
    Work = {};
    Elbow.resize(Nodes.size());
    for (size_t k = 0; k < Nodes.size(); ++k) Elbow[k] = Nodes[k].Distance;
    if (TCurveDisplay* display = CurveDisplay()) display->ShowCurve(Elbow, QString());
    CutStep = KneeStep(Elbow);
    return CutStep;
}

void THgCluster::InitLeaves(const TDoubleMatrix& Mat) {
    const int32_t n = static_cast<int32_t>(Mat.size());
    SampleCount = n;
    Samples.assign(n, THGSample{});
    // Sized once and not grown during the build, because arm1, arm2, TempSamples and Tip hold
    // addresses inside Samples and Nodes. Merging n rows takes n - 1 steps, and HGCluster has
    // already refused n = 0.
    Nodes.assign(n - 1, THGSample{});
    Dist.clear();
    ind1.assign(n, 0);
    ind2.assign(n, 0);
    TempSamples.resize(n);
    TempSlots.resize(n);
    RowMin.assign(n, Largest);
    RowArg.assign(n, -1);
    Tip = nullptr;
    Count = 0;
    for (int32_t i = 0; i < n; ++i) {
        THGSample& leaf = Samples[i];
        leaf.Index = i;
        leaf.MemberCount = 1;
        leaf.Features = Mat[i];
        TempSamples[i] = &leaf;
        TempSlots[i] = i;
    }
    InitWorkingMatrix(Mat);
}

// Every leaf pair's distance is computed once, as fn(later row, earlier row),
// into the left part of the later row; the right parts are then mirrored in
// tiles that stay in the cache. Ward's value of two single samples is
// e^2 * 1 * 1 / 2, as for every later pair, so that one matrix compares values
// of one kind.
void THgCluster::InitWorkingMatrix(const TDoubleMatrix& Mat) {
    constexpr int32_t Tile = 64;
    const int32_t n = SampleCount;
    const bool ward = ClusterMetric == cdWard;
    const int threads = n < 512 ? 1 : 0;  // small trees are not worth the threads
    Work = TLargeBuffer<double>(size_t(n) * size_t(n));
    ParallelFor(n, threads, [&](int i) {
        double* row = WorkRow(i);
        for (int32_t j = 0; j < i; ++j) {
            const double e = DistanceFunction(Mat[i], Mat[j]);
            row[j] = ward ? e * e / 2.0 : e;
        }
        row[i] = 0.0;
    });
    // Each tile reads below the diagonal and writes above it in its own rows, so tiles need no
    // locking, but the first pass must be finished. With n = 100, tile 0 fills rows 0 to 63 and
    // tile 1 rows 64 to 99.
    ParallelFor((n + Tile - 1) / Tile, threads, [&](int tile) {
        const int32_t first = tile * Tile, last = std::min(n, first + Tile);
        for (int32_t columns = first; columns < n; columns += Tile)
            for (int32_t i = first; i < last; ++i) {
                double* row = WorkRow(i);
                for (int32_t j = std::max(i + 1, columns); j < std::min(n, columns + Tile); ++j)
                    row[j] = WorkRow(j)[i];
            }
    });
}

double THgCluster::LeafDistance(int32_t i, int32_t j) const {
    if (!Dist.empty()) return Dist[i][j];
    // The later row goes first, as in InitWorkingMatrix, so the argument order matches even for a
    // function that is not exactly symmetric.
    return DistanceFunction(Samples[std::max(i, j)].Features, Samples[std::min(i, j)].Features);
}

void THgCluster::BuildClusterTree() {
    if (TempSamples.empty()) return;
    for (size_t p = 1; p < TempSamples.size(); ++p) FindRowMinimum(static_cast<int32_t>(p));
    while (TempSamples.size() > 1) MergeSamples(SmallestPair());
    Tip = TempSamples.back();
}

// The first smallest entry of row `position` left of the diagonal.
void THgCluster::FindRowMinimum(int32_t position) {
    const int32_t slot = TempSlots[position];
    const double* row = WorkRow(slot);
    double best = Largest;
    int32_t arg = -1;
    // Columns are visited by position, not by slot number, because a merged cluster keeps an old
    // slot but moves to the end. If no entry is below Largest, as with NaN or infinity, arg stays
    // -1 and SmallestPair skips the row.
    for (int32_t q = 0; q < position; ++q) {
        const double v = row[TempSlots[q]];
        if (v < best) {
            best = v;
            arg = TempSlots[q];
        }
    }
    RowMin[slot] = best;
    RowArg[slot] = arg;
}

THgCluster::TPair THgCluster::SmallestPair() const {
    // Positions 1 and 0 are the fallback when every row is skipped, so each call still yields a
    // pair and the merging loop ends.
    TPair pair{1, 0, WorkRow(TempSlots[1])[TempSlots[0]]};
    bool found = false;
    const int32_t m = static_cast<int32_t>(TempSamples.size());
    for (int32_t p = 1; p < m; ++p) {
        const int32_t slot = TempSlots[p];
        if (RowArg[slot] < 0 || (found && !(RowMin[slot] < pair.d))) continue;
        found = true;
        pair.a = p;
        pair.d = RowMin[slot];
        // RowArg holds a slot, and erasing shifts positions, so the position is looked up afresh.
        pair.b = static_cast<int32_t>(std::find(TempSlots.begin(), TempSlots.end(), RowArg[slot]) -
                                      TempSlots.begin());
    }
    return pair;
}

double THgCluster::LinkedDistance(int32_t slotA, int32_t slotB, int32_t slotJ,
                                  const THGSample& node, const THGSample& other) {
    const double dA = WorkRow(slotA)[slotJ], dB = WorkRow(slotB)[slotJ];
    switch (ClusterMetric) {
    case cdMin: return std::min(dA, dB);
    case cdMax: return std::max(dA, dB);
    case cdMean: {
        const double nA = node.arm1->MemberCount, nB = node.arm2->MemberCount;
        // Weighting by member count gives the mean over all member pairs without visiting them: 2
        // members at mean distance 3 and 1 member at 6 give (2 * 3 + 1 * 6) / 3 = 4. arm1 must be
        // the cluster in slotA, as MergeSamples arranges.
        return (nA * dA + nB * dB) / (nA + nB);
    }
    case cdWard: {
        const double e = DistanceFunction(node.Features, other.Features);
        const double nx = node.MemberCount, ny = other.MemberCount;
        return e * e * nx * ny / (nx + ny);
    }
    default: return DistanceFunction(node.Features, other.Features);
    }
}

void THgCluster::MergeSamples(const TPair& pair) {
    THGSample& node = Nodes[Count];
    THGSample& x = *TempSamples[pair.a];
    THGSample& y = *TempSamples[pair.b];
    node.MemberCount = x.MemberCount + y.MemberCount;
    node.arm1 = &x;
    node.arm2 = &y;
    node.Features.resize(x.Features.size());
    for (size_t i = 0; i < x.Features.size(); ++i)
        node.Features[i] = (x.MemberCount * x.Features[i] + y.MemberCount * y.Features[i]) /
                           node.MemberCount;
    node.Distance = pair.d;
    node.Step = Count;

    const int32_t slotA = TempSlots[pair.a], slotB = TempSlots[pair.b];
    // Position a is the larger one, so erasing it first leaves position b valid.
    TempSamples.erase(TempSamples.begin() + pair.a);
    TempSlots.erase(TempSlots.begin() + pair.a);
    TempSamples.erase(TempSamples.begin() + pair.b);
    TempSlots.erase(TempSlots.begin() + pair.b);
    // The new cluster takes the slot of one of its parts and comes last. Each
    // new value reads only its own column of the two parts' rows, so it can
    // take its place at once.
    double* rowB = WorkRow(slotB);
    for (size_t q = 0; q < TempSlots.size(); ++q) {
        const int32_t slotJ = TempSlots[q];
        rowB[slotJ] = WorkRow(slotJ)[slotB] = LinkedDistance(slotA, slotB, slotJ, node, *TempSamples[q]);
    }
    rowB[slotB] = 0.0;
    // Only rows whose cached minimum lay in one of the two parts need a new scan. The others keep
    // theirs, because the new cluster comes last and so lies right of their diagonal. Position 0
    // may keep a stale entry, but SmallestPair starts at position 1.
    for (size_t p = 1; p < TempSlots.size(); ++p) {
        const int32_t arg = RowArg[TempSlots[p]];
        if (arg == slotA || arg == slotB) FindRowMinimum(static_cast<int32_t>(p));
    }
    TempSamples.push_back(&node);
    TempSlots.push_back(slotB);
    FindRowMinimum(static_cast<int32_t>(TempSlots.size()) - 1);
    ++Count;
}

double THgCluster::ClusterDistance(const THGSample& x, const THGSample& y) {
    if (ClusterMetric == cdCentroid || ClusterMetric == cdWard) {
        const double e = DistanceFunction(x.Features, y.Features);
        if (ClusterMetric == cdCentroid) return e;
        const double nx = x.MemberCount, ny = y.MemberCount;
        return e * e * nx * ny / (nx + ny);
    }
    // GetMemberList appends at the count, so both start at 0. The buffers are reused and may be
    // longer than the current lists; only the first n1 and n2 entries count.
    int32_t n1 = 0, n2 = 0;
    x.GetMemberList(ind1, n1);
    y.GetMemberList(ind2, n2);
    return LeafListDistance(ind1, n1, ind2, n2);
}

// cdMin, cdMax or cdMean of the leaf distances over the pairs of two leaf lists.
double THgCluster::LeafListDistance(const TIntVector& l1, int32_t n1, const TIntVector& l2,
                                    int32_t n2) const {
    double lo = Largest, hi = -Largest, sum = 0.0;
    for (int32_t i = 0; i < n1; ++i)
        for (int32_t j = 0; j < n2; ++j) {
            const double d = LeafDistance(l1[i], l2[j]);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
            sum += d;
        }
    if (ClusterMetric == cdMin) return lo;
    if (ClusterMetric == cdMax) return hi;
    return n1 * n2 > 0 ? sum / (double(n1) * n2) : 0.0;
}

int32_t KneeStep(const TDoubleVector& Elbow) {
    if (Elbow.empty()) return -1;
    const int32_t L = static_cast<int32_t>(Elbow.size()) - 1;
    const TPointF first{0.0f, float(Elbow[0])}, last{float(L), float(Elbow[L])};
    double sum = 0.0, best = 0.0;
    int32_t knee = L;
    for (int32_t k = 0; k <= L; ++k) {
        const double v = SignedLineDistance(first, last, TPointF{float(k), float(Elbow[k])});
        sum += v;
        if (v > best) {
            best = v;
            knee = k;
        }
    }
    // Without a positive sum the default is the last step, which leaves all samples in one
    // cluster: 10 rows give 9 merges and L = 8. With a single merge both outcomes are 0, whatever
    // the distance from the degenerate chord.
    return sum > 0.0 ? knee : L;
}

}  // namespace zentrel
