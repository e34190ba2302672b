/*
 * Checks NelderMead by the points at which it calls its objective as well as by the minimum it
 * returns. Objectives read their variables from u[1] on, while the start, the bounds and the free
 * flags are zero-based; TRecorder drops u[0], so a recorded point compares directly with x. The
 * checks cover clamping, the first simplex, the call limit, the last call at the result, and the
 * report, whose bytes are held against stored fixtures.
 */
#include "cameras/minimisers/Nelm.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "cameras/minimisers/NelmReport.h"
#include "core/streams/Streams.h"

namespace zentrel {
namespace {

// An objective that records the variables u[1..n] of every call.
struct TRecorder {
    std::function<double(const TDoubleVector&)> f;
    std::vector<TDoubleVector> calls;

    // The lambda keeps a pointer to this recorder, so the recorder must stay in place for as long
    // as the objective is in use. The point is stored before f runs, which keeps it on record even
    // if f throws.
    TNelmObjective Objective() {
        return [this](const TDoubleVector& u) {
            calls.emplace_back(u.begin() + 1, u.end());
            return f(u);
        };
    }
};

// Lowest at (1, -2), where it is 0; at (0, 0) it gives 1 + 4 = 5.
double Paraboloid(const TDoubleVector& u) {
    return (u[1] - 1.0) * (u[1] - 1.0) + (u[2] + 2.0) * (u[2] + 2.0);
}

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(ZENTREL_FIXTURES "/cameras/") + name);
    // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning void.
    // If the open fails, the reading goes on and gives empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(NelderMeadTest, NoFreeVariableCallsOnceAndKeepsTheStart) {
    TRecorder rec{Paraboloid, {}};
    TDoubleVector x{5.0, 6.0};
    // The start lies outside the bounds 0..1 and is still kept, since neither variable is free.
    // The value is (5 - 1)^2 + (6 + 2)^2 = 16 + 64.
    const double value = NelderMead(rec.Objective(), 0.1, 1e-6, -1, 100, x, {0, 0}, {1, 1},
                                    {false, false});
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], (TDoubleVector{5.0, 6.0}));
    EXPECT_EQ(x, (TDoubleVector{5.0, 6.0}));
    EXPECT_DOUBLE_EQ(value, 16.0 + 64.0);
}

TEST(NelderMeadTest, StartIsClampedOnlyForBoundedFreeVariables) {
    struct Case {
        double lower, upper;
        bool free;
        double firstCall;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0, true, 7.0},   // both bounds 0: unbounded
        {0.0, 5.0, true, 5.0},
        {8.0, 9.0, true, 8.0},
        {0.0, 5.0, false, 7.0},  // fixed variables are never clamped
    };
    for (const Case& c : cases) {
        TRecorder rec{[](const TDoubleVector& u) { return u[1] * u[1] + u[2] * u[2]; }, {}};
        TDoubleVector x{7.0, 0.0};
        NelderMead(rec.Objective(), 0.1, 1e-3, -1, 20, x, {c.lower, 0.0}, {c.upper, 0.0},
                   {c.free, true});
        ASSERT_FALSE(rec.calls.empty());
        // The bound itself is expected, so exact equality holds: 7 against 0..5 becomes 5, and
        // against 8..9 becomes 8.
        EXPECT_EQ(rec.calls[0][0], c.firstCall) << c.lower << ".." << c.upper;
    }
}

TEST(NelderMeadTest, InitialSimplexIsRegularWithEdgeStep) {
    TRecorder rec{Paraboloid, {}};
    TDoubleVector x{0.5, 0.25};
    NelderMead(rec.Objective(), 0.01, 1e-9, -1, 3, x, {0, 0}, {0, 0}, {true, true});
    ASSERT_GE(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0], (TDoubleVector{0.5, 0.25}));
    // For edge s and two variables the offsets are s(√3 + 1)/(2√2) and s(√3 - 1)/(2√2): with s =
    // 0.01, 0.0096593 and 0.0025882. Each vertex takes the larger one along its own axis, so all
    // three edges are 0.01 long.
    EXPECT_NEAR(rec.calls[1][0] - 0.5, 0.0096593, 1e-7);
    EXPECT_NEAR(rec.calls[1][1] - 0.25, 0.0025882, 1e-7);
    EXPECT_NEAR(rec.calls[2][0] - 0.5, 0.0025882, 1e-7);
    EXPECT_NEAR(rec.calls[2][1] - 0.25, 0.0096593, 1e-7);
    EXPECT_NEAR(std::hypot(rec.calls[1][0] - rec.calls[2][0], rec.calls[1][1] - rec.calls[2][1]),
                0.01, 1e-12);
}

TEST(NelderMeadTest, CallLimitBelowVertexCountStopsAfterFirstIterationWithItsBestVertex) {
    TRecorder rec{Paraboloid, {}};
    TDoubleVector x{0.0, 0.0};
    NelderMead(rec.Objective(), 0.5, 0.0, -1, 1, x, {0, 0}, {0, 0}, {true, true});
    ASSERT_GE(rec.calls.size(), 3u);
    size_t best = 0;
    // The leading 0 fills the slot that Paraboloid does not read. The start gives 5, the second
    // vertex at about (0.483, 0.129) gives 4.80 and the third 6.92, so the second is the expected
    // result.
    for (size_t v = 1; v < 3; ++v)
        if (Paraboloid({0, rec.calls[v][0], rec.calls[v][1]}) <
            Paraboloid({0, rec.calls[best][0], rec.calls[best][1]}))
            best = v;
    EXPECT_EQ(x, rec.calls[best]);
    EXPECT_EQ(rec.calls.back(), rec.calls[best]);  // the final call is at the result
    // Three vertices, then at most one iteration (four counted calls at most
    // and the contraction trial), then the final call.
    EXPECT_LE(rec.calls.size(), 3u + 5u + 1u);
}

TEST(NelderMeadTest, SimplexSqueezedToAPointStopsAtOnceWithTheCentroid) {
    TRecorder rec{Paraboloid, {}};
    // Lower and upper bounds are equal and not zero, so they count as bounds and clamp each vertex
    // to (3, 4). The simplex then has no extent, which ends the search even with a tolerance of 0.
    TDoubleVector x{3.0, 4.0};
    const double value =
        NelderMead(rec.Objective(), 0.1, 0.0, -1, 1000, x, {3.0, 4.0}, {3.0, 4.0}, {true, true});
    EXPECT_EQ(x, (TDoubleVector{3.0, 4.0}));
    EXPECT_DOUBLE_EQ(value, Paraboloid({0, 3.0, 4.0}));
    // Three vertices; one iteration: reflection, the re-measure of the
    // accepted vertex and the centroid; the final call.
    EXPECT_EQ(rec.calls.size(), 7u);
}

TEST(NelderMeadTest, FindsTheMinimumOfAParaboloid) {
    TRecorder rec{Paraboloid, {}};
    TDoubleVector x{0.0, 0.0};
    const double value =
        NelderMead(rec.Objective(), 0.5, 1e-10, -1, 2000, x, {0, 0}, {0, 0}, {true, true});
    EXPECT_NEAR(x[0], 1.0, 1e-3);
    EXPECT_NEAR(x[1], -2.0, 1e-3);
    EXPECT_LT(value, 1e-6);
    EXPECT_EQ(rec.calls.back(), x);
}

TEST(NelderMeadTest, FixedVariableKeepsItsExactValue) {
    // The function falls without end as u[2] falls, so a search that moved the second variable
    // would run away with it. In the recorded points that variable is u[1].
    TRecorder rec{[](const TDoubleVector& u) { return (u[1] - 0.3) * (u[1] - 0.3) + u[2]; }, {}};
    TDoubleVector x{0.0, 0.1};
    NelderMead(rec.Objective(), 0.2, 1e-9, -1, 300, x, {0, 0}, {0, 0}, {true, false});
    for (const TDoubleVector& u : rec.calls) EXPECT_EQ(u[1], 0.1);
    EXPECT_EQ(x[1], 0.1);
}

TEST(NelderMeadTest, BoundsHoldEveryCall) {
    TRecorder rec{Paraboloid, {}};
    TDoubleVector x{0.0, 0.0};
    // The free minimum (1, -2) lies outside both ranges, so the search is driven against the
    // bounds, towards the corner (0.5, -1).
    NelderMead(rec.Objective(), 0.5, 1e-10, -1, 500, x, {-1.0, -1.0}, {0.5, 1.0}, {true, true});
    for (const TDoubleVector& u : rec.calls) {
        EXPECT_GE(u[0], -1.0);
        EXPECT_LE(u[0], 0.5);
        EXPECT_GE(u[1], -1.0);
        EXPECT_LE(u[1], 1.0);
    }
    EXPECT_EQ(x, rec.calls.back());
}

TEST(NelderMeadTest, ReportOfAFixedRunEqualsGoldenBytes) {
    // (u1 - 1)^2 from 0 with step 1; u2 fixed at 5. Two iterations, each a
    // rejected reflection and an accepted contraction, then the call limit.
    struct Case {
        int printLevel;
        const char* golden;
    };
    for (const Case& c : {Case{0, "nelm-report-level0.txt"}, Case{1, "nelm-report-level1.txt"}}) {
        TRecorder rec{[](const TDoubleVector& u) { return (u[1] - 1.0) * (u[1] - 1.0); }, {}};
        TDoubleVector x{0.0, 5.0};
        TMemoryStream report;
        const double value = NelderMead(rec.Objective(), 1.0, 0.001, c.printLevel, 7, x, {0, 0},
                                        {0, 0}, {true, false}, &report);
        EXPECT_EQ(report.Bytes(), Fixture(c.golden)) << c.golden;
        EXPECT_NEAR(x[0], 1.0, 1e-15);
        EXPECT_EQ(x[1], 5.0);
        EXPECT_NEAR(value, 0.0, 1e-20);
        EXPECT_EQ(rec.calls.size(), 8u + 2u + 1u);  // counted, contraction trials, final
    }
}

TEST(NelderMeadTest, NegativePrintLevelWritesNothing) {
    TMemoryStream report;
    TDoubleVector x{0.0, 0.0};
    NelderMead(Paraboloid, 0.5, 1e-6, -1, 100, x, {0, 0}, {0, 0}, {true, true}, &report);
    EXPECT_EQ(report.Size(), 0);
}

TEST(NelderMeadTest, ReportTextIsCodePage1251) {
    EXPECT_EQ(ToCodePage1251(QString::fromUtf8("Аяё Ё\u00a0x€")),
              QByteArray("\xC0\xFF\xB8 \xA8\xA0x?"));
}

TEST(NelderMeadTest, MismatchedArraysAreRefused) {
    TDoubleVector x{0.0, 0.0};
    // Only the lower bounds are of the wrong length: one value for two variables.
    EXPECT_ANY_THROW(NelderMead(Paraboloid, 0.5, 1e-6, -1, 100, x, {0}, {0, 0}, {true, true}));
}

}  // namespace
}  // namespace zentrel
