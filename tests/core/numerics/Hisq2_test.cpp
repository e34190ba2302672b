// The bounded least-squares fit on small models whose path through the
// iteration is known: the parameters it ends on, the iteration count it
// returns, the points it evaluates and what it logs.

#include "core/numerics/Hisq2.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "core/services/Syslogger.h"
#include "platform/Exceptions.h"

namespace zentrel {
namespace {

// Stands for a bound that is left open.
constexpr double Inf = std::numeric_limits<double>::infinity();

// ZeroRow, Overstate and LateTwins hand out derivatives that do not match their values, which
// steers the fit onto one chosen path.
enum class TModel {
    Line,       // a + b x
    Constant,   // a
    ZeroRow,    // a + b with the derivative by b left at 0
    Twins,      // a + b: both derivative rows equal
    Overstate,  // a, with its derivative given as 10: every step is too short
    LateTwins,  // a + b x, but from the third evaluation on both rows are 1
};

// The model at its call-th evaluation (0 the first).
void Evaluate(TModel model, size_t call, const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
              const TDoubleVector& Par) {
    // Writes just the rows its model has: Constant and Overstate touch row 0 alone, the others
    // need two parameters and two rows.
    for (size_t i = 0; i < Yt.size(); ++i) {
        switch (model) {
        case TModel::Line:
            Yt[i] = Par[0] + Par[1] * X[i];
            dY[0][i] = 1;
            dY[1][i] = X[i];
            break;
        case TModel::Constant:
            Yt[i] = Par[0];
            dY[0][i] = 1;
            break;
        case TModel::ZeroRow:
            Yt[i] = Par[0] + Par[1];
            dY[0][i] = 1;
            dY[1][i] = 0;
            break;
        case TModel::Twins:
            Yt[i] = Par[0] + Par[1];
            dY[0][i] = 1;
            dY[1][i] = 1;
            break;
        case TModel::Overstate:
            Yt[i] = Par[0];
            // The value really changes by 1 per unit, so the first step from 1 covers a tenth of
            // the way to 0 and ends at 0.9. By the expected result, each of the 99 later steps
            // covers a thirtieth. The sum of squares still falls by about 6.6 % each time, so the
            // 0.1 % rule does not end the run.
            dY[0][i] = 10;
            break;
        case TModel::LateTwins:
            Yt[i] = Par[0] + Par[1] * X[i];
            dY[0][i] = 1;
            // The two rows differ for calls 0 and 1 and are equal from call 2 on, so the matrix
            // turns singular after good points have already been found.
            dY[1][i] = call < 2 ? X[i] : 1;
            break;
        }
    }
}

// The least-squares line through the points, by the normal equations.
TDoubleVector LeastSquaresLine(const TDoubleVector& X, const TDoubleVector& Y) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(X.size());
    for (size_t i = 0; i < X.size(); ++i) {
        sx += X[i];
        sy += Y[i];
        sxx += X[i] * X[i];
        sxy += X[i] * Y[i];
    }
    // Needs at least two different x, or the divisor is 0. For NoisyX it is 10 * 285 - 45 * 45 =
    // 825.
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {(sy - b * sx) / n, b};
}

// The points scatter around a line with slope about 2.00 and intercept about 1.07, so the best fit
// keeps a residual above 0.
const TDoubleVector NoisyX = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const TDoubleVector NoisyY = {1.3, 2.8, 5.4, 6.7, 9.2, 10.9, 13.1, 15.2, 16.8, 19.3};

struct TFitCase {
    const char* what;
    TModel model;
    TDoubleVector X, Y, Par, Lower, Upper;
    TBoolVector Free;
    TDoubleVector expected;  // parameters after the fit
    // With 0 the parameters must match exactly, as for those that may not move at all.
    double tol;
    // Here -1 skips the check. The fit gives 0 when no parameter is left to vary and -9 when an
    // iteration fails.
    int32_t iter;            // Iter returned
    // May be shorter than the run, since just the given entries are compared.
    TDoubleVector trace;     // the first parameter at the first evaluations
    int calls;               // evaluations, or -1 not checked
    bool singular;           // "ERROR: HISQ : THE MATRIX IS SINGULAR" logged
};

class HisqFitTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList logged;

    void SetUp() override {
        StartSyslogger(dir.path(), [] { return QDateTime(QDate(2025, 1, 2), QTime(9, 0)); });
        // The callback writes into this fixture, so TearDown has to stop the logger while the
        // fixture and its directory still exist.
        Syslog().SetOnLog([this](const QString& line) { logged << line; });
    }
    void TearDown() override { StopSyslogger(); }
};

TEST_F(HisqFitTest, SmallModels) {
    // Worked out apart from the fit, so the expected line does not depend on the code under test.
    const TDoubleVector line = LeastSquaresLine(NoisyX, NoisyY);
    // In the upper bound case the data ask for 10 and the bound is 4, so the parameter moves half
    // of the remaining way each time: 0, 2, 3, 3.5. It approaches 4 without a jump onto it, hence
    // the tolerance of 0.01.
    const TFitCase cases[] = {
        {"every parameter fixed", TModel::Line, {0, 1}, {1, 3}, {5, 6}, {-Inf, -Inf}, {Inf, Inf},
         {false, false}, {5, 6}, 0, 0, {}, 0, false},
        {"every Lower above its Upper", TModel::Line, {0, 1}, {1, 3}, {5, 6}, {1, 1}, {0, 0},
         {true, true}, {5, 6}, 0, 0, {}, 0, false},
        {"noisy line: the least-squares line, stopped by the 0.1 % rule", TModel::Line, NoisyX,
         NoisyY, {0, 0}, {-Inf, -Inf}, {Inf, Inf}, {true, true}, line, 1e-9, 3, {0, line[0]}, 3, false},
        {"a step past the upper bound goes halfway to it", TModel::Constant, {0, 0}, {10, 10},
         {0}, {0}, {4}, {true}, {4}, 0.01, -1, {0, 2, 3, 3.5}, -1, false},
        {"on the lower bound with a step below it: stays", TModel::Constant, {0, 0}, {-5, -5},
         {0}, {0}, {10}, {true}, {0}, 0, 2, {0, 0}, 2, false},
        {"an all-zero derivative row fails the first iteration", TModel::ZeroRow, {0, 0}, {4, 4},
         {1, 1}, {-Inf, -Inf}, {Inf, Inf}, {true, true}, {1, 1}, 0, -9, {1}, 1, false},
        {"identical derivative rows: singular, the best point back", TModel::Twins, {0, 0},
         {4, 4}, {1, 1}, {-Inf, -Inf}, {Inf, Inf}, {true, true}, {1, 1}, 0, -9, {1}, 1, true},
        {"singular in the third iteration: the best of the first two back", TModel::LateTwins,
         NoisyX, NoisyY, {0, 0}, {-Inf, -Inf}, {Inf, Inf}, {true, true}, line, 1e-9, -9,
         {0, line[0], line[0]}, 3, true},
        {"a run still falling stops after iteration 101", TModel::Overstate, {0}, {0}, {1},
         {-Inf}, {Inf}, {true}, {0.9 * std::pow(29.0 / 30.0, 99)}, 1e-12, 101, {1, 0.9}, 101, false},
        {"an exact fit is kept and ends the run", TModel::Constant, {0, 0, 0, 0}, {3, 3, 3, 3},
         {0}, {-Inf}, {Inf}, {true}, {3}, 0, 2, {0, 3}, 2, false},
    };
    for (const TFitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so a message from an earlier case would otherwise count for
        // this one.
        logged.clear();
        // HisqFit changes the parameters and the free flags in place, so it works on copies of the
        // case.
        TDoubleVector par = c.Par;
        TBoolVector free = c.Free;
        TDoubleVector trace;
        int progress = 0;
        const TFitEvalProc eval = [&](const TDoubleVector& X, TDoubleVector& Yt,
                                      TDoubleMatrix& dY, const TDoubleVector& Par) {
            // The length of the trace is the number of earlier calls, so the model has to run
            // before the new entry is added.
            Evaluate(c.model, trace.size(), X, Yt, dY, Par);
            trace.push_back(Par[0]);
        };
        // An unlikely start value shows that the count is written even when the result is 0.
        int32_t iter = 12345;
        HisqFit(c.X, c.Y, par, c.Lower, c.Upper, free, eval,
                [&](int32_t, double) { ++progress; }, iter);
        ASSERT_EQ(par.size(), c.expected.size());
        for (size_t p = 0; p < par.size(); ++p) EXPECT_NEAR(par[p], c.expected[p], c.tol) << p;
        if (c.iter != -1) {
            EXPECT_EQ(iter, c.iter);
        }
        // Must stop the test here, as the loop below indexes the trace by the expected length.
        ASSERT_GE(trace.size(), c.trace.size());
        for (size_t k = 0; k < c.trace.size(); ++k) EXPECT_NEAR(trace[k], c.trace[k], 1e-9) << k;
        if (c.calls >= 0) {
            EXPECT_EQ(static_cast<int>(trace.size()), c.calls);
        }
        // This holds for failing runs too: a fit that ends with -9 in its first iteration has one
        // evaluation and one report.
        EXPECT_EQ(progress, static_cast<int>(trace.size())) << "one report per iteration";
        const bool reported = logged.size() == 1 &&
                              logged[0].endsWith(" ERROR: HISQ : THE MATRIX IS SINGULAR");
        EXPECT_EQ(reported, c.singular) << logged.join('\n').toStdString();
        // The all-zero row also returns -9 but must log nothing, so the message tells the two
        // failures apart.
        if (!c.singular) {
            EXPECT_TRUE(logged.isEmpty());
        }
    }
}

TEST_F(HisqFitTest, ParametersWithLowerAboveUpperAreMadeNotFree) {
    TDoubleVector par = {0, 7};
    TBoolVector free = {true, true};
    int32_t iter = 0;
    // The slope has Lower 1 above Upper 0, and the fit clears its flag in the caller's vector. It
    // stays at 7, outside both bounds, while the intercept is still fitted. The empty progress
    // callback is allowed.
    HisqFit({0, 1, 2}, {1, 3, 5}, par, {-Inf, 1}, {Inf, 0}, free,
            [](const TDoubleVector& X, TDoubleVector& Yt, TDoubleMatrix& dY,
               const TDoubleVector& Par) { Evaluate(TModel::Line, 0, X, Yt, dY, Par); },
            {}, iter);
    EXPECT_EQ(free, (TBoolVector{true, false}));
    EXPECT_EQ(par[1], 7.0) << "the fixed slope stays";
    EXPECT_GT(iter, 0);
}

TEST_F(HisqFitTest, BoundsOfTheWrongLengthAreRefused) {
    TDoubleVector par = {0, 0};
    TBoolVector free = {true, true};
    int32_t iter = 0;
    // Fails the test when called, so the lengths have to be checked before the first evaluation.
    const TFitEvalProc never = [](const TDoubleVector&, TDoubleVector&, TDoubleMatrix&,
                                  const TDoubleVector&) { FAIL(); };
    EXPECT_THROW(HisqFit({0}, {0}, par, {0}, {1, 1}, free, never, {}, iter), Exception);
    // The assignment yields the vector itself, so the call gets one free flag for two parameters
    // while both bounds have the right length.
    EXPECT_THROW(HisqFit({0}, {0}, par, {0, 0}, {1, 1}, free = {true}, never, {}, iter),
                 Exception);
}

}  // namespace
}  // namespace zentrel
