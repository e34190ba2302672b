/*
 * Minimises a sum of squared residuals by stepping the free parameters inside the caller's own
 * Par. HisqFit checks the vector lengths, lists the free parameters and hands them to a THisqRun,
 * which iterates until its Done flag is set. In an iteration the normal equations built at the
 * current Par feed the damping and then the solver, and Update applies the resulting delta only
 * after Control has compared Chi2 with the previous and best values. That order matters: Control
 * saves Par as Best before Update overwrites it, and copies Best back when the run ends.
 */
#include "core/numerics/Hisq2.h"

#include <cmath>
#include <utility>

#include "core/services/ErrorMessages.h"
#include "platform/Exceptions.h"
#include "platform/numerics/Matrices.h"

namespace zentrel {

namespace {

// Large enough that an ordinary first Chi2 counts as a new best and does not end the run by the
// change test: 1e38 * 0.001 is 1e35, far below a difference of about 1e38.
constexpr double StartChi2 = 1e38;
constexpr double ChangeLimit = 0.001;  // relative change of Chi2 that ends the run
constexpr int32_t MaxNoBest = 50;
constexpr int32_t MaxUps = 5;
constexpr int32_t LastIter = 100;
constexpr int32_t FailedIter = -10;  // counted up once more on the way out

// The state of one HisqFit call.
class THisqRun {
public:
    THisqRun(const TDoubleVector& X, const TDoubleVector& Y, TDoubleVector& Par,
             const TDoubleVector& Lower, const TDoubleVector& Upper, std::vector<size_t> FreeIndex,
             const TFitEvalProc& Eval, const TFitProgressProc& Progress)
        : X(X), Y(Y), Par(Par), Lower(Lower), Upper(Upper), FreeIndex(std::move(FreeIndex)),
          Eval(Eval), Progress(Progress), Best(Par), Yt(Y.size(), 0.0),
          dY(Par.size(), TDoubleVector(Y.size(), 0.0)) {}

    int32_t Run() {
        while (!Done) Iterate();
        return Iter;
    }

private:
    void Iterate() {
        Accumulate();
        if (Progress) Progress(Iter, Chi2);
        const bool exact = Chi2 == 0.0;
        // An exact fit skips Damp, which divides by Chi2, and Solve. Iteration 0 skips Damp alone,
        // so there a zero diagonal is caught by the scale check in Solve.
        const bool failed = !exact && !((Iter == 0 || Damp()) && Solve());
        if (failed) Iter = FailedIter;
        Control(failed, exact);
        if (!Done) Update();
    }

    // Chi2, beta and alpha of the free parameters at Par.
    void Accumulate() {
        const size_t n = FreeIndex.size();
        Eval(X, Yt, dY, Par);
        Chi2 = 0.0;
        beta.assign(n, 0.0);
        alpha.assign(n, TDoubleVector(n, 0.0));
        for (size_t i = 0; i < Y.size(); ++i) {
            const double r = Y[i] - Yt[i];
            Chi2 += r * r;
            for (size_t k = 0; k < n; ++k) {
                const double dk = dY[FreeIndex[k]][i];
                beta[k] += dk * r;
                // Only the lower triangle is summed here and mirrored after the last point. k and
                // l count free parameters, while dY is indexed by parameter number, hence the
                // detour through FreeIndex.
                for (size_t l = 0; l <= k; ++l) alpha[k][l] += dk * dY[FreeIndex[l]][i];
            }
        }
        for (size_t k = 0; k < n; ++k) {
            for (size_t l = 0; l < k; ++l) alpha[l][k] = alpha[k][l];
        }
    }

    // Widens the diagonal by 1 + 2 S / Chi2; false when a diagonal element is 0.
    bool Damp() {
        double s = 0.0;
        for (size_t k = 0; k < alpha.size(); ++k) {
            if (alpha[k][k] == 0.0) return false;
            s += beta[k] * beta[k] / alpha[k][k];
        }
        // With one parameter, beta 2 and alpha 4 give s = 1; at Chi2 = 10 the factor is 1.2 and
        // the step shrinks from 2 / 4 = 0.5 to 2 / 4.8, about 0.42. The damping fades as beta
        // approaches 0 near a minimum.
        const double factor = 1.0 + 2.0 * s / Chi2;
        for (size_t k = 0; k < alpha.size(); ++k) alpha[k][k] *= factor;
        return true;
    }

    // The step from the inverse of alpha scaled to a unit diagonal; false when
    // a scale is 0 or the scaled matrix is singular (reported).
    bool Solve() {
        const size_t n = alpha.size();
        TDoubleVector sigma(n);
        for (size_t k = 0; k < n; ++k) {
            sigma[k] = std::sqrt(alpha[k][k]);
            if (sigma[k] == 0.0) return false;
        }
        TDoubleMatrix scaled(n, TDoubleVector(n));
        for (size_t k = 0; k < n; ++k) {
            for (size_t l = 0; l < n; ++l) scaled[k][l] = alpha[k][l] / (sigma[k] * sigma[l]);
        }
        TDoubleMatrix inverse;
        if (!GaussJordan(scaled, inverse)) {
            ShowError(QStringLiteral("HISQ : THE MATRIX IS SINGULAR"));
            return false;
        }
        delta.assign(n, 0.0);
        for (size_t k = 0; k < n; ++k) {
            // Dividing by both scales again turns the inverse of the scaled matrix into the
            // inverse of alpha.
            for (size_t l = 0; l < n; ++l) delta[k] += inverse[k][l] / (sigma[k] * sigma[l]) * beta[l];
        }
        return true;
    }

    void Record() {
        if (Chi2 >= PrevChi2) {
            ++Ups;
            ++NoBest;
            return;
        }
        Ups = 0;
        if (Chi2 >= BestChi2) {
            ++NoBest;
            if (Chi2 == BestChi2) Done = true;
        } else if (Chi2 < BestChi2) {
            // A NaN Chi2 fails the comparisons above as well as this one, so it cannot become the
            // best.
            BestChi2 = Chi2;
            NoBest = 0;
            Best = Par;
        }
    }

    void Control(bool failed, bool exact) {
        // A failed iteration arrives with Iter at -10, so its point is not recorded and the
        // increment below returns -9.
        if (Iter >= 0) Record();
        // The change test takes small rises as well as small falls: after 1000, both 999.5 and
        // 1000.5 end the run, since 1 >= 0.5.
        const bool stop = PrevChi2 * ChangeLimit >= std::abs(Chi2 - PrevChi2) || failed || exact ||
                          NoBest >= MaxNoBest || Ups >= MaxUps || Iter >= LastIter || Done ||
                          AtBounds;
        if (stop) {
            Par = Best;
            Chi2 = BestChi2;
            Done = true;
        } else {
            PrevChi2 = Chi2;
        }
        ++Iter;
    }

    // Steps the free parameters; a step past a bound goes halfway to it.
    void Update() {
        for (size_t k = 0; k < FreeIndex.size(); ++k) {
            const size_t j = FreeIndex[k];
            const double t = Par[j] + delta[k];
            if (t < Lower[j]) {
                // From 5 with an upper bound of 10, a step of +8 would reach 13, so the parameter
                // goes to 7.5 and can still move on.
                Par[j] = (Par[j] + Lower[j]) / 2.0;
            } else if (t > Upper[j]) {
                Par[j] = (Par[j] + Upper[j]) / 2.0;
            } else {
                Par[j] = t;
            }
        }
        // Stays true only if every free parameter is clamped below, which takes a value that was
        // already outside its bounds. Control reads it one iteration later, after the clamped
        // point has been evaluated.
        AtBounds = true;
        for (const size_t j : FreeIndex) {
            if (Par[j] < Lower[j]) {
                Par[j] = Lower[j];
            } else if (Par[j] > Upper[j]) {
                Par[j] = Upper[j];
            } else {
                AtBounds = false;
            }
        }
    }

    const TDoubleVector& X;
    const TDoubleVector& Y;
    TDoubleVector& Par;
    const TDoubleVector& Lower;
    const TDoubleVector& Upper;
    const std::vector<size_t> FreeIndex;
    const TFitEvalProc& Eval;
    const TFitProgressProc& Progress;

    int32_t Iter = 0;
    double Chi2 = 0.0;
    double PrevChi2 = StartChi2;
    double BestChi2 = StartChi2;
    int32_t NoBest = 0;
    int32_t Ups = 0;
    bool Done = false;
    bool AtBounds = false;
    TDoubleVector Best;
    TDoubleVector Yt;
    TDoubleMatrix dY;
    TDoubleVector beta;
    TDoubleMatrix alpha;
    TDoubleVector delta;
};

void CheckLength(size_t length, size_t parameters, const char* what) {
    if (length != parameters) {
        throw Exception(QStringLiteral("HisqFit: %1 has %2 elements for %3 parameters")
                            .arg(QLatin1String(what))
                            .arg(length)
                            .arg(parameters));
    }
}

}  // namespace

void HisqFit(const TDoubleVector& X, const TDoubleVector& Y, TDoubleVector& Par,
             const TDoubleVector& Lower, const TDoubleVector& Upper, TBoolVector& Free,
             const TFitEvalProc& Eval, const TFitProgressProc& Progress, int32_t& Iter) {
    CheckLength(Lower.size(), Par.size(), "Lower");
    CheckLength(Upper.size(), Par.size(), "Upper");
    CheckLength(Free.size(), Par.size(), "Free");
    Iter = 0;
    std::vector<size_t> freeIndex;
    // The length checks must come first, because this loop indexes all three vectors by p.
    // Clearing Free[p] is visible to the caller.
    for (size_t p = 0; p < Par.size(); ++p) {
        if (Lower[p] > Upper[p]) Free[p] = false;
        if (Free[p]) freeIndex.push_back(p);
    }
    if (freeIndex.empty()) return;
    THisqRun run(X, Y, Par, Lower, Upper, std::move(freeIndex), Eval, Progress);
    Iter = run.Run();
}

}  // namespace zentrel
