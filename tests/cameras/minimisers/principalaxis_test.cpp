/*
 * Checks the Praxis minimiser, whose objective is shared by the whole process and may be reached
 * only while a TPraxisLock is held. The order is StartPrincipalAxis, lock, set PraxisObjective,
 * call Praxis, release; the fixture does the starting and stopping, and Minimise does the rest for
 * one search. The tests look at the minima reached, the size of the first steps, repetition under
 * one random seed, refusal of use out of order, and two threads competing for the lock.
 */
#include "cameras/minimisers/principalaxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/Random.h"

namespace zentrel {
namespace {

class PraxisTest : public ::testing::Test {
protected:
    void SetUp() override { StartPrincipalAxis(); }
    void TearDown() override { StopPrincipalAxis(); }
};

// Minimises f from start (0-based) and returns the result; records each call.
struct TRun {
    TDoubleVector x;
    double value = 0.0;
    std::vector<TDoubleVector> calls;
};

// Praxis counts variables from 1, so the start {3, -1} is passed as {0, 3, -1} and the extra slot
// is removed from the result. The lock is held from before the objective is set until the function
// returns, so no other thread can replace the objective between the two steps. The objective
// refers to locals of this function and must not be called after it returns.
TRun Minimise(const std::function<double(const TDoubleVector&)>& f, TDoubleVector start,
              double t0, double h0) {
    TRun run;
    run.x.assign(1, 0.0);
    run.x.insert(run.x.end(), start.begin(), start.end());
    TPraxisLock lock;
    PraxisObjective() = [&](const TDoubleVector& u) {
        run.calls.emplace_back(u.begin() + 1, u.end());
        return f(u);
    };
    run.value = Praxis(static_cast<int>(start.size()), run.x, t0, h0);
    run.x.erase(run.x.begin());
    return run;
}

double Rosenbrock(const TDoubleVector& u) {
    return 100.0 * std::pow(u[2] - u[1] * u[1], 2) + std::pow(1.0 - u[1], 2);
}

// The product a * b couples the two variables, so the axes of the bowl are not the coordinate
// axes. The minimum is still 0 at (1, -2), because 4b² outweighs the cross term.
double Quadratic2(const TDoubleVector& u) {
    const double a = u[1] - 1.0, b = u[2] + 2.0;
    return a * a + 4.0 * b * b + a * b;
}

// Lowest at u[i] = 0.5 i, where the coupling term between the first and third variables is zero
// too.
double Quadratic4(const TDoubleVector& u) {
    double s = 0.0;
    for (size_t i = 1; i <= 4; ++i) s += i * std::pow(u[i] - 0.5 * i, 2);
    return s + 0.5 * (u[1] - 0.5) * (u[3] - 1.5);
}

// Runs over the length of a, so b must be at least as long.
double Distance(const TDoubleVector& a, const TDoubleVector& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s);
}

TEST_F(PraxisTest, QuadraticsAndRosenbrockReachTheirMinima) {
    struct Case {
        const char* name;
        double (*f)(const TDoubleVector&);
        TDoubleVector start, minimum;
    };
    const std::vector<Case> cases = {
        {"quadratic in 2", Quadratic2, {0.0, 0.0}, {1.0, -2.0}},
        {"quadratic in 4", Quadratic4, {3.0, -1.0, 2.0, 0.0}, {0.5, 1.0, 1.5, 2.0}},
        {"Rosenbrock", Rosenbrock, {-1.2, 1.0}, {1.0, 1.0}},
    };
    const double t0 = 1e-5;
    for (const Case& c : cases) {
        const TRun run = Minimise(c.f, c.start, t0, 1.0);
        EXPECT_LT(Distance(run.x, c.minimum), 10 * t0) << c.name;
        TDoubleVector u{0.0};
        u.insert(u.end(), run.x.begin(), run.x.end());
        // Exact equality: the returned value must be the objective at the returned point, not an
        // estimate from a fitted curve.
        EXPECT_EQ(run.value, c.f(u)) << c.name;
    }
}

// The search is stopped after a few calls by an exception from the objective,
// which passes to the caller and releases the lock.
TEST_F(PraxisTest, SmallStepIsRaisedToAHundredTimesTheTolerance) {
    struct Case {
        double t0, h0, farthest;
    };
    // The step used is the larger of h0 and 100 * t0: t0 = 1 raises 0.01 to 100, while t0 = 1e-5
    // gives only 0.001 and leaves 0.01 and 3 as they are.
    for (const Case& c : {Case{1.0, 0.01, 100.0}, Case{1e-5, 0.01, 0.01}, Case{1e-5, 3.0, 3.0}}) {
        std::vector<TDoubleVector> calls;
        TDoubleVector x{0.0, 0.0, 0.0};
        {
            TPraxisLock lock;
            PraxisObjective() = [&calls](const TDoubleVector& u) {
                if (calls.size() == 6) throw Exception(QStringLiteral("enough"));
                calls.emplace_back(u.begin() + 1, u.end());
                // The minimum is at (1000, 1000), far beyond any of the steps, so the step limit
                // and not the function decides how far the first six calls reach.
                return std::pow(u[1] - 1000.0, 2) + std::pow(u[2] - 1000.0, 2);
            };
            EXPECT_THROW(Praxis(2, x, c.t0, c.h0), Exception);
        }
        double farthest = 0.0;
        for (const TDoubleVector& u : calls) farthest = std::max(farthest, Distance(u, calls[0]));
        EXPECT_NEAR(farthest, c.farthest, 1e-3 * c.farthest) << c.t0 << " " << c.h0;
    }
}

TEST_F(PraxisTest, OneSeedRepeatsTheSameCalls) {
    // Started at the minimum, no line search makes progress: the problem is
    // taken as ill-conditioned and random steps follow.
    const auto bowl = [](const TDoubleVector& u) { return 1.0 + u[1] * u[1] + u[2] * u[2]; };
    SetRandomSeed(5);
    const TRun first = Minimise(bowl, {0.0, 0.0}, 1e-4, 0.1);
    // The first run has drawn from the generator, so the seed must be set again for the second to
    // start from the same state.
    SetRandomSeed(5);
    const TRun again = Minimise(bowl, {0.0, 0.0}, 1e-4, 0.1);
    SetRandomSeed(6);
    const TRun other = Minimise(bowl, {0.0, 0.0}, 1e-4, 0.1);
    EXPECT_EQ(first.calls, again.calls);
    EXPECT_EQ(first.x, again.x);
    // Shows that random steps were really taken; without them the equal calls above would prove
    // nothing about the seed.
    EXPECT_NE(first.calls, other.calls);
    EXPECT_LT(Distance(first.x, {0.0, 0.0}), 1e-3);
}

// Regression: with one variable the published loop never reached its step
// test, so the search did not end.
TEST_F(PraxisTest, OneVariableEnds) {
    const TRun run = Minimise([](const TDoubleVector& u) { return std::pow(u[1] - 3.0, 2) + 2.0; },
                              {0.0}, 1e-6, 1.0);
    EXPECT_NEAR(run.x[0], 3.0, 1e-5);
    EXPECT_NEAR(run.value, 2.0, 1e-9);
}

TEST_F(PraxisTest, UseWithoutTheLockOrBeforeStartIsRefused) {
    TDoubleVector x{0.0, 1.0, 1.0};
    EXPECT_THROW(PraxisObjective(), EAssertionFailed);
    EXPECT_THROW(Praxis(2, x, 1e-5, 1.0), EAssertionFailed);
    {
        TPraxisLock lock;
        EXPECT_THROW(Praxis(2, x, 1e-5, 1.0), EAssertionFailed);  // no objective
        PraxisObjective() = Rosenbrock;
        // Three variables need four elements, counting slot 0, and x has three.
        EXPECT_THROW(Praxis(3, x, 1e-5, 1.0), EAssertionFailed);  // x too short
        EXPECT_THROW(Praxis(0, x, 1e-5, 1.0), EAssertionFailed);
    }
    StopPrincipalAxis();
    EXPECT_THROW(TPraxisLock(), EAssertionFailed);
    // Started again so that the StopPrincipalAxis in TearDown has something to stop.
    StartPrincipalAxis();
}

TEST_F(PraxisTest, TwoThreadsTakeTurnsAndEachGetsItsOwnMinimum) {
    std::mutex logMutex;
    std::vector<int> log;
    std::condition_variable ready;
    int waiting = 0;
    const TDoubleVector minima[2] = {{1.0, 2.0}, {-3.0, 0.5}};
    TRun results[2];
    auto worker = [&](int id) {
        {
            // Both threads meet here before either minimises, so that they compete for the lock.
            // The block ends before Minimise because the objective takes logMutex itself.
            std::unique_lock lock(logMutex);
            ++waiting;
            ready.notify_all();
            ready.wait(lock, [&] { return waiting == 2; });
        }
        const TDoubleVector m = minima[id];
        results[id] = Minimise(
            [&, m](const TDoubleVector& u) {
                {
                    std::lock_guard lock(logMutex);
                    log.push_back(id);
                }
                return std::pow(u[1] - m[0], 2) + 3.0 * std::pow(u[2] - m[1], 2);
            },
            {0.0, 0.0}, 1e-6, 1.0);
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    for (int id = 0; id < 2; ++id) EXPECT_LT(Distance(results[id].x, minima[id]), 1e-4) << id;
    // One block of calls per thread: the second minimisation waited.
    int changes = 0;
    // A log such as 0 0 0 1 1 has one change, whichever thread went first; interleaved searches
    // would give more. The threads are joined, so log is read without its mutex.
    for (size_t i = 1; i < log.size(); ++i) changes += log[i] != log[i - 1];
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace zentrel
