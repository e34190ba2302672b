#include "analysis/clustering/kmeans.h"

#include "core/services/Syslogger.h"
#include "platform/Random.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace zentrel {

namespace {

constexpr double Unreached = 1e300;
// Empty clusters are re-seeded against the other centres while these still
// hold the sums of their members, which can lead the iteration round in
// circles (all points to the new centre, every other cluster empty, and
// back); a pass ends after this many re-seedings.
constexpr int32_t MaxReseeds = 100;

double SquaredDistance(const double* a, const double* b, int32_t NVars);

double SquaredDistance(const TDoubleVector& a, const TDoubleVector& b, int32_t NVars) {
    return SquaredDistance(a.data(), b.data(), NVars);
}

// The first row holding a value that is not finite, or -1.
int32_t FirstNonFiniteRow(const TDoubleMatrix& XY, int32_t NPoints, int32_t NVars) {
    for (int32_t i = 0; i < NPoints; ++i)
        for (int32_t j = 0; j < NVars; ++j)
            if (!std::isfinite(XY[i][j])) return i;
    return -1;
}

bool ArgumentsValid(const TDoubleMatrix& XY, int32_t NPoints, int32_t NVars, int32_t K,
                    int32_t Restarts) {
    if (NPoints < K || NVars < 1 || K < 1 || Restarts < 1) return false;
    if (XY.size() < size_t(NPoints)) return false;
    for (int32_t i = 0; i < NPoints; ++i)
        if (XY[i].size() < size_t(NVars)) return false;
    const int32_t bad = FirstNonFiniteRow(XY, NPoints, NVars);
    if (bad >= 0) {
        LogIfStarted(QStringLiteral("k-means: row %1 holds a value that is not finite").arg(bad));
        return false;
    }
    return true;
}

double SquaredDistance(const double* a, const double* b, int32_t NVars) {
    double s = 0.0;
    for (int32_t j = 0; j < NVars; ++j) {
        const double d = a[j] - b[j];
        s += d * d;
    }
    return s;
}

// The working state of one restart. The rows are kept in one contiguous
// block. Each point carries Hamerly's bounds: Upper on the distance to its
// centre, Lower on the distance to every other centre. While Upper stays
// clearly below Lower the point's centre is the unique nearest one and its
// distances need not be computed; otherwise all are computed exactly, so
// the assignment is the one of the plain rule, ties included.
struct TKMeansPass {
    const TDoubleMatrix& XY;
    const TDoubleVector& Rows;  // NPoints x NVars, row-major
    int32_t NPoints, NVars, K;
    TDoubleMatrix CT;
    TIntVector XYC;
    TIntVector Sizes;
    TDoubleVector D2, P, Tmp;
    TDoubleVector Upper, Lower;
    bool BoundsValid = false;

    TKMeansPass(const TDoubleMatrix& xy, const TDoubleVector& rows, int32_t n, int32_t v, int32_t k)
        : XY(xy), Rows(rows), NPoints(n), NVars(v), K(k), CT(k, TDoubleVector(v)), XYC(n, 0),
          Sizes(k), D2(n), P(n), Tmp(v), Upper(n), Lower(n) {}

    const double* Row(int32_t i) const { return Rows.data() + size_t(i) * NVars; }

    // True when the bounds prove that point i keeps its centre; the margin
    // covers the rounding of the bounds.
    bool Settled(int32_t i) const {
        return BoundsValid && Upper[i] * (1.0 + 1e-9) < Lower[i] * (1.0 - 1e-9);
    }

    // Point i to its nearest centre (the lowest number among equals).
    int32_t Nearest(int32_t i) {
        double best = Unreached, second = Unreached;
        int32_t cbest = XYC[i];
        for (int32_t c = 0; c < K; ++c) {
            const double d = SquaredDistance(Row(i), CT[c].data(), NVars);
            if (d < best) {
                second = best;
                best = d;
                cbest = c;
            } else if (d < second) {
                second = d;
            }
        }
        Upper[i] = std::sqrt(best);
        Lower[i] = std::sqrt(second);
        return cbest;
    }

    // Each point to its nearest centre; true when some point changed.
    bool Assign() {
        bool changed = false;
        for (int32_t i = 0; i < NPoints; ++i) {
            if (Settled(i)) continue;
            const int32_t c = Nearest(i);
            if (c != XYC[i]) changed = true;
            XYC[i] = c;
        }
        return changed;
    }

    // Centres become the sums of their members; true when some is empty.
    bool SumMembers() {
        for (int32_t c = 0; c < K; ++c) {
            CT[c].assign(NVars, 0.0);
            Sizes[c] = 0;
        }
        for (int32_t i = 0; i < NPoints; ++i) {
            double* centre = CT[XYC[i]].data();
            const double* row = Row(i);
            for (int32_t j = 0; j < NVars; ++j) centre[j] += row[j];
            ++Sizes[XYC[i]];
        }
        for (int32_t c = 0; c < K; ++c)
            if (Sizes[c] == 0) return true;
        return false;
    }

    void DivideBySizes() {
        for (int32_t c = 0; c < K; ++c)
            if (Sizes[c] > 0)
                for (double& x : CT[c]) x /= Sizes[c];
    }

    // Widens the bounds by how far the centres moved from Old.
    void MoveBounds(const TDoubleMatrix& Old) {
        TDoubleVector moved(K);
        double most = 0.0, next = 0.0;
        int32_t mostAt = -1;
        for (int32_t c = 0; c < K; ++c) {
            moved[c] = std::sqrt(SquaredDistance(Old[c].data(), CT[c].data(), NVars));
            if (moved[c] > most) {
                next = most;
                most = moved[c];
                mostAt = c;
            } else if (moved[c] > next) {
                next = moved[c];
            }
        }
        for (int32_t i = 0; i < NPoints; ++i) {
            Upper[i] += moved[XYC[i]];
            Lower[i] -= XYC[i] == mostAt ? next : most;
        }
    }

    bool ReseedEmpty() {
        TBoolVector busy(K);
        for (int32_t c = 0; c < K; ++c) busy[c] = Sizes[c] != 0;
        return SeedCentersPlusPlus(XY, NPoints, NVars, CT, busy, K, D2, P, Tmp);
    }

    // Lloyd's iteration; false when re-seeding an empty cluster failed.
    bool Iterate() {
        BoundsValid = false;
        for (int32_t reseeds = 0;;) {
            const bool changed = Assign();
            const TDoubleMatrix old = CT;
            if (SumMembers()) {
                if (++reseeds > MaxReseeds) {
                    LogIfStarted(QStringLiteral("k-means: pass stopped after %1 re-seedings of empty clusters")
                                  .arg(MaxReseeds));
                    DivideBySizes();
                    return true;
                }
                if (!ReseedEmpty()) return false;
                BoundsValid = false;
                continue;
            }
            DivideBySizes();
            if (!changed) return true;
            MoveBounds(old);
            BoundsValid = true;
        }
    }

    double Energy() const {
        double e = 0.0;
        for (int32_t i = 0; i < NPoints; ++i) e += SquaredDistance(Row(i), CT[XYC[i]].data(), NVars);
        return e;
    }
};

}  // namespace

bool SeedCentersPlusPlus(const TDoubleMatrix& XY, int32_t NPoints, int32_t NVars,
                         TDoubleMatrix& Centers, TBoolVector Busy, int32_t K,
                         TDoubleVector& D2, TDoubleVector& P, TDoubleVector& Tmp) {
    for (int32_t cc = 0; cc < K; ++cc) {
        if (Busy[cc]) continue;
        double S = 0.0;
        for (int32_t i = 0; i < NPoints; ++i) {
            double best = Unreached;
            for (int32_t c = 0; c < K; ++c)
                if (Busy[c]) best = std::min(best, SquaredDistance(XY[i], Centers[c], NVars));
            D2[i] = best;
            S += best;
        }
        if (S == 0.0) return false;
        for (int32_t i = 0; i < NPoints; ++i) P[i] = D2[i] / S;
        const double V = RandomDouble();
        int32_t chosen = NPoints - 1;
        double running = 0.0;
        for (int32_t i = 0; i < NPoints; ++i) {
            running += P[i];
            if (V <= running) {
                chosen = i;
                break;
            }
        }
        Tmp.assign(XY[chosen].begin(), XY[chosen].begin() + NVars);
        Centers[cc] = Tmp;
        Busy[cc] = true;
    }
    return true;
}

void RunKMeans(const TDoubleMatrix& XY, int32_t NPoints, int32_t NVars, int32_t K,
               int32_t Restarts, int32_t& Info, TDoubleMatrix& C, TIntVector& XYC,
               bool Transposed) {
    if (!ArgumentsValid(XY, NPoints, NVars, K, Restarts)) {
        Info = KMeansBadArguments;
        return;
    }
    Info = KMeansDone;
    XYC.assign(NPoints, 0);
    double EBest = Unreached;
    TDoubleMatrix CTBest;
    TIntVector XYCBest;
    TDoubleVector rows(size_t(NPoints) * NVars);
    for (int32_t i = 0; i < NPoints; ++i) std::copy_n(XY[i].begin(), NVars, rows.begin() + size_t(i) * NVars);
    for (int32_t pass = 0; pass < Restarts; ++pass) {
        TKMeansPass run(XY, rows, NPoints, NVars, K);
        const int32_t first = RandomInt(NPoints);
        run.CT[0].assign(XY[first].begin(), XY[first].begin() + NVars);
        TBoolVector busy(K, false);
        busy[0] = true;
        if (!SeedCentersPlusPlus(XY, NPoints, NVars, run.CT, busy, K, run.D2, run.P, run.Tmp) ||
            !run.Iterate()) {
            Info = KMeansSeedingImpossible;
            XYC = run.XYC;
            return;
        }
        const double E = run.Energy();
        if (pass == 0 || E < EBest) {  // the first pass counts even beyond 1e300
            EBest = E;
            CTBest = std::move(run.CT);
            XYCBest = std::move(run.XYC);
        }
    }
    if (Transposed) {
        C.assign(NVars, TDoubleVector(K));
        for (int32_t c = 0; c < K; ++c)
            for (int32_t j = 0; j < NVars; ++j) C[j][c] = CTBest[c][j];
    } else {
        C = std::move(CTBest);
    }
    XYC = std::move(XYCBest);
}

}  // namespace zentrel
