/*
 * Minimises a function of several variables without derivatives, by moving a simplex of n + 1
 * points for n free variables. NelderMead checks the array lengths and starts a search, whose Run
 * copies the input into 1-based vectors, builds the simplex and repeats Iterate until a stop test
 * holds. Each iteration tries to replace the worst vertex with a reflected, expanded or contracted
 * point, and otherwise shrinks the simplex towards the best. FVertex and FValue share their index,
 * while FBest, FCentroid and FMeasure carry an iteration's outcome to the stop tests.
 */
#include "cameras/minimisers/Nelm.h"

#include <cmath>

#include "cameras/minimisers/NelmReport.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// One search. Vertices are 1-based like the objective's argument; only the
// free coordinates ever change, so fixed variables keep their exact value.
class TNelmSearch {
public:
    // The objective is held by reference and must outlive the search.
    TNelmSearch(const TNelmObjective& objective, int printLevel, int callLimit, TStream* report)
        : FObjective(objective), FPrintLevel(printLevel), FCallLimit(callLimit), FReport(report) {}

    // Meant for one call per object: FFree is appended to and the counters are not reset.
    double Run(double step, double tolerance, TDoubleVector& x, const TDoubleVector& lower,
               const TDoubleVector& upper, const TBoolVector& free);

private:
    // Counts the evaluation towards the limit. Run tests the limit between iterations, so the
    // count can pass it by what one iteration uses.
    double Call(const TDoubleVector& u) {
        ++FCalls;
        return FObjective(u);
    }
    void Clamp(TDoubleVector& u) const;
    void BuildSimplex(const TDoubleVector& start, double step);
    void Iterate();
    void Shrink(size_t b);
    TDoubleVector Centroid(size_t h) const;
    bool Coincident() const;

    const TNelmObjective& FObjective;
    const int FPrintLevel;
    const int FCallLimit;
    TNelmReport FReport;

    std::vector<int> FFree;      // 1-based indexes of the free variables
    TDoubleVector FLower, FUpper;  // 1-based
    std::vector<bool> FBounded;  // 1-based
    TDoubleMatrix FVertex;
    TDoubleVector FValue;
    int FCalls = 0;
    int FIteration = 0;

    // Outcome of the last iteration.
    TDoubleVector FBest, FCentroid;
    double FBestValue = 0.0;
    double FMeasure = 0.0;
};

// Fixed variables are left alone even when they lie outside their bounds.
void TNelmSearch::Clamp(TDoubleVector& u) const {
    for (int i : FFree) {
        const size_t k = static_cast<size_t>(i);
        if (!FBounded[k]) continue;
        if (u[k] < FLower[k]) u[k] = FLower[k];
        if (u[k] > FUpper[k]) u[k] = FUpper[k];
    }
}

// Vertex k + 1 adds p to free variable k and q to every other free variable:
// a regular simplex of edge step.
void TNelmSearch::BuildSimplex(const TDoubleVector& start, double step) {
    const double n = static_cast<double>(FFree.size());
    // For n = 2 and step 1, scale is 0.3536, p is 0.9659 and q is 0.2588; p and q squared sum to
    // 1, the distance from the start.
    const double scale = step / (n * std::sqrt(2.0));
    const double p = scale * (std::sqrt(n + 1.0) + n - 1.0);
    const double q = scale * (std::sqrt(n + 1.0) - 1.0);
    FVertex.assign(FFree.size() + 1, start);
    for (size_t k = 1; k < FVertex.size(); ++k) {
        for (size_t f = 0; f < FFree.size(); ++f)
            FVertex[k][static_cast<size_t>(FFree[f])] += (f + 1 == k) ? p : q;
        // Clamping can shorten edges, so near a bound the simplex need not be regular.
        Clamp(FVertex[k]);
    }
    FValue.clear();
    for (const TDoubleVector& v : FVertex) FValue.push_back(Call(v));
}

TDoubleVector TNelmSearch::Centroid(size_t h) const {
    // Starting from a vertex carries the fixed coordinates over, so the centroid can be passed to
    // the objective as it is.
    TDoubleVector c = FVertex[0];
    const double n = static_cast<double>(FFree.size());
    for (int i : FFree) {
        const size_t k = static_cast<size_t>(i);
        double sum = 0.0;
        for (size_t v = 0; v < FVertex.size(); ++v)
            if (v != h) sum += FVertex[v][k];
        // Leaving out h leaves n of the n + 1 vertices, hence the division by n.
        c[k] = sum / n;
    }
    return c;
}

// Every vertex but b moves halfway towards b; all are measured again.
void TNelmSearch::Shrink(size_t b) {
    for (size_t v = 0; v < FVertex.size(); ++v) {
        if (v == b) continue;
        for (int i : FFree) {
            const size_t k = static_cast<size_t>(i);
            // A midpoint of two points within the bounds is within them too, so no Clamp is
            // needed.
            FVertex[v][k] = 0.5 * (FVertex[v][k] + FVertex[b][k]);
        }
    }
    for (size_t v = 0; v < FVertex.size(); ++v) FValue[v] = Call(FVertex[v]);
}

// Compares for exact equality. Vertices can meet when clamping puts them on the same bounds or
// when shrinking reaches the resolution of a double.
bool TNelmSearch::Coincident() const {
    for (size_t a = 0; a < FVertex.size(); ++a) {
        for (size_t b = a + 1; b < FVertex.size(); ++b) {
            bool same = true;
            for (int i : FFree) same = same && FVertex[a][static_cast<size_t>(i)] == FVertex[b][static_cast<size_t>(i)];
            if (same) return true;
        }
    }
    return false;
}

// Each point off the simplex is 'combined' from two others: a·u + b·w on the
// free coordinates.
TDoubleVector Combine(const TDoubleVector& u, double a, const TDoubleVector& w, double b,
                      const std::vector<int>& free) {
    TDoubleVector r = u;
    for (int i : free) {
        const size_t k = static_cast<size_t>(i);
        r[k] = a * u[k] + b * w[k];
    }
    return r;
}

void TNelmSearch::Iterate() {
    ++FIteration;
    // A print level of 5 reports iterations 5, 10 and so on, showing the simplex before the move.
    if (FPrintLevel > 0 && FIteration % FPrintLevel == 0)
        FReport.Iteration(FIteration, FCalls, FVertex, FValue, FFree);
    size_t h = 0, b = 0;
    for (size_t v = 1; v < FVertex.size(); ++v) {
        if (FValue[v] > FValue[h]) h = v;
        if (FValue[v] < FValue[b]) b = v;
    }
    // Copied before the moves below, so FBest and FBestValue describe the simplex as the iteration
    // began.
    FBest = FVertex[b];
    FBestValue = FValue[b];
    FCentroid = Centroid(h);
    const TDoubleVector& c = FCentroid;

    // Reflects the worst vertex through the centroid: on one axis, c = 3 and h = 1 give r = 5. The
    // expansion 2r - c then gives 7, twice as far from c.
    TDoubleVector r = Combine(c, 2.0, FVertex[h], -1.0, FFree);
    Clamp(r);
    const double fr = Call(r);
    if (fr < FBestValue) {
        TDoubleVector e = Combine(r, 2.0, c, -1.0, FFree);
        Clamp(e);
        const double fe = Call(e);
        // The expansion is judged against the old best, not against fr: with best 10, fr 4 and fe
        // 7, the expanded point is taken.
        FVertex[h] = fe < FBestValue ? e : r;
        FValue[h] = Call(FVertex[h]);
    } else {
        // f2 is the highest value apart from h. A reflection no higher than f2 is accepted, since
        // it would not be the sole worst vertex.
        double f2 = -INFINITY;
        for (size_t v = 0; v < FVertex.size(); ++v)
            if (v != h && FValue[v] > f2) f2 = FValue[v];
        if (fr <= f2) {
            FVertex[h] = r;
            FValue[h] = Call(r);
        } else {
            if (FValue[h] >= fr) FVertex[h] = r;
            // Halfway to the centroid from whichever point now stands at h: with c = 3, an h of 1
            // gives 2, and a reflected 5 gives 4.
            const TDoubleVector k = Combine(FVertex[h], 0.5, c, 0.5, FFree);
            const double fk = FObjective(k);  // the contraction trial is not counted
            if (fk < FValue[h]) {
                FVertex[h] = k;
                FValue[h] = Call(k);
            } else {
                Shrink(b);
            }
        }
    }

    const double fc = Call(c);
    double sum = 0.0;
    for (double f : FValue) sum += (f - fc) * (f - fc);
    // The root is taken before dividing by n, so this is not a standard deviation: differences of
    // 3, 4 and 0 with n = 2 give 5 / 2 = 2.5.
    FMeasure = std::sqrt(sum) / static_cast<double>(FFree.size());
}

double TNelmSearch::Run(double step, double tolerance, TDoubleVector& x,
                        const TDoubleVector& lower, const TDoubleVector& upper,
                        const TBoolVector& free) {
    const size_t n = x.size();
    TDoubleVector start(n + 1, 0.0);
    FLower.assign(n + 1, 0.0);
    FUpper.assign(n + 1, 0.0);
    FBounded.assign(n + 1, false);
    for (size_t i = 0; i < n; ++i) {
        start[i + 1] = x[i];
        FLower[i + 1] = lower[i];
        FUpper[i + 1] = upper[i];
        // Two zero bounds mean unbounded, while 0 and 5 confine the variable to 0..5. To hold a
        // variable at 0, mark it as not free.
        FBounded[i + 1] = !(lower[i] == 0.0 && upper[i] == 0.0);
        if (free[i]) FFree.push_back(static_cast<int>(i + 1));
    }
    Clamp(start);
    // Without free variables there is no simplex, and its formulas would divide by zero; x stays
    // as given.
    if (FFree.empty()) return FObjective(start);

    if (FPrintLevel >= 0) FReport.Header(static_cast<int>(FFree.size()), step, tolerance, FCallLimit, start);
    BuildSimplex(start, step);
    const TDoubleVector* result = nullptr;
    while (!result) {
        Iterate();
        // The call limit is tested first and also ends a search whose measure is NaN, since NaN
        // never compares as within the tolerance.
        if (FCalls > FCallLimit) result = &FBest;
        else if (Coincident()) result = &FCentroid;
        else if (FMeasure <= tolerance) result = &FBest;
    }
    if (FPrintLevel >= 0) FReport.Closing(FIteration, FMeasure, FCalls, FBestValue, *result);

    // Evaluated afresh because FBestValue belongs to FBest, while the result may be the centroid.
    const double value = FObjective(*result);
    for (size_t i = 0; i < n; ++i) x[i] = (*result)[i + 1];
    return value;
}

}  // namespace

double NelderMead(const TNelmObjective& objective, double step, double tolerance, int printLevel,
                  int callLimit, TDoubleVector& x, const TDoubleVector& lower,
                  const TDoubleVector& upper, const TBoolVector& free, TStream* report) {
    // Run indexes all the arrays by the length of x.
    Assert(lower.size() == x.size() && upper.size() == x.size() && free.size() == x.size(),
           QStringLiteral("NelderMead: x, lower, upper and free must have the same length"));
    // A negative print level drops the report stream; level 0 keeps the header and closing lines
    // without the iterations.
    TNelmSearch search(objective, printLevel, callLimit, printLevel >= 0 ? report : nullptr);
    return search.Run(step, tolerance, x, lower, upper, free);
}

}  // namespace zentrel
