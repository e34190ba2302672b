#include "analysis/clustering/kmeans.h"

#include "core/services/Syslogger.h"
#include "platform/Random.h"

#include <QString>
#include <cmath>

namespace zentrel {

namespace {

constexpr double Unreached = 1e300;
// Re-seeding empty clusters can lead the iteration round in circles; a pass
// ends after this many assignment rounds.
constexpr int32_t MaxIterations = 10000;

double SquaredDistance(const TDoubleVector& a, const TDoubleVector& b, int32_t NVars) {
    double s = 0.0;
    for (int32_t j = 0; j < NVars; ++j) {
        const double d = a[j] - b[j];
        s += d * d;
    }
    return s;
}

void LogKMeans(const QString& text) {
    if (SyslogStarted()) Syslog().Log(text);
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
        LogKMeans(QStringLiteral("k-means: row %1 holds a value that is not finite").arg(bad));
        return false;
    }
    return true;
}

// The working state of one restart.
struct TKMeansPass {
    const TDoubleMatrix& XY;
    int32_t NPoints, NVars, K;
    TDoubleMatrix CT;
    TIntVector XYC;
    TIntVector Sizes;
    TDoubleVector D2, P, Tmp;

    TKMeansPass(const TDoubleMatrix& xy, int32_t n, int32_t v, int32_t k)
        : XY(xy), NPoints(n), NVars(v), K(k), CT(k, TDoubleVector(v)), XYC(n, 0), Sizes(k),
          D2(n), P(n), Tmp(v) {}

    // Each point to its nearest centre (the lowest number among equals);
    // true when some point changed its centre.
    bool Assign() {
        bool changed = false;
        for (int32_t i = 0; i < NPoints; ++i) {
            double best = Unreached;
            int32_t cbest = XYC[i];
            for (int32_t c = 0; c < K; ++c) {
                const double d = SquaredDistance(XY[i], CT[c], NVars);
                if (d < best) {
                    best = d;
                    cbest = c;
                }
            }
            if (cbest != XYC[i]) changed = true;
            XYC[i] = cbest;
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
            TDoubleVector& centre = CT[XYC[i]];
            for (int32_t j = 0; j < NVars; ++j) centre[j] += XY[i][j];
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

    bool ReseedEmpty() {
        TBoolVector busy(K);
        for (int32_t c = 0; c < K; ++c) busy[c] = Sizes[c] != 0;
        return SeedCentersPlusPlus(XY, NPoints, NVars, CT, busy, K, D2, P, Tmp);
    }

    // Lloyd's iteration; false when re-seeding an empty cluster failed.
    bool Iterate() {
        for (int32_t round = 0;; ++round) {
            const bool changed = Assign();
            const bool someEmpty = SumMembers();
            if (round + 1 >= MaxIterations) {
                LogKMeans(QStringLiteral("k-means: stopped after %1 iterations").arg(MaxIterations));
                DivideBySizes();
                return true;
            }
            if (someEmpty) {
                if (!ReseedEmpty()) return false;
                continue;
            }
            DivideBySizes();
            if (!changed) return true;
        }
    }

    double Energy() const {
        double e = 0.0;
        for (int32_t i = 0; i < NPoints; ++i) e += SquaredDistance(XY[i], CT[XYC[i]], NVars);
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
    for (int32_t pass = 0; pass < Restarts; ++pass) {
        TKMeansPass run(XY, NPoints, NVars, K);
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
