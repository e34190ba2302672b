// Objective calls each minimiser needs on a centring-like problem, against
// NLopt's Nelder-Mead and PRAXIS on the same function. In a scan each call is
// a stage move and a laser image, so calls, not time, are the cost.
//
// The function: the squared distance in laser-camera pixels (0.005 mm per
// pixel) between the colony centre found in the image and the target, the
// found centre jittering by half a pixel (normal noise on each coordinate).
// Argument 5 is that half-pixel noise, 0 the same function without noise for
// comparison. The minimum lies 0.3 mm from the start in a random direction. A run counts
// the calls until the lowest score seen so far belongs to a position within
// 0.01 mm of the minimum, as the centring keeps the best-scored position.
// Runs that have not got there after 200 calls, or whose minimiser stopped
// first, count 200. Both sides of a pair see the same noise sequence and
// start from the same step of 0.1 mm. The figures are means over 200 runs.

#include <benchmark/benchmark.h>
#include <nlopt.h>

#include <cmath>
#include <functional>
#include <random>

#include "cameras/minimisers/Nelm.h"
#include "cameras/minimisers/principalaxis.h"
#include "platform/Random.h"

namespace {

using namespace zentrel;

constexpr double PixelPitch = 0.005;  // mm per laser-camera pixel
constexpr double Offset = 0.3;        // mm from the start to the minimum
constexpr double Target = 0.01;       // mm
constexpr double Step = 0.1;          // mm
constexpr int Cap = 200;
constexpr int Runs = 200;

struct TStop {};

// One run's noisy function and its bookkeeping.
class TTrial {
public:
    TTrial(int run, double noisePixels)
        : FNoise(static_cast<uint32_t>(run) + 1), FNoisePixels(noisePixels) {
        std::mt19937 placement(static_cast<uint32_t>(run) + 1000);
        const double angle = std::uniform_real_distribution<double>(0.0, 2.0 * M_PI)(placement);
        FMinX = Offset * std::cos(angle);
        FMinY = Offset * std::sin(angle);
    }

    // Throws TStop once the target is reached or the calls are used up.
    double Score(double x, double y) {
        if (FReachedAt || FCalls >= Cap) throw TStop();
        ++FCalls;
        std::normal_distribution<double> jitter(0.0, 1.0);
        const double dx = (x - FMinX) / PixelPitch + FNoisePixels * jitter(FNoise);
        const double dy = (y - FMinY) / PixelPitch + FNoisePixels * jitter(FNoise);
        const double score = dx * dx + dy * dy;
        if (score < FBest) {
            FBest = score;
            if (std::hypot(x - FMinX, y - FMinY) <= Target) FReachedAt = FCalls;
        }
        return score;
    }

    int Calls() const { return FReachedAt ? FReachedAt : Cap; }
    bool Reached() const { return FReachedAt != 0; }

private:
    std::mt19937 FNoise;
    double FNoisePixels;
    double FMinX = 0.0, FMinY = 0.0;
    double FBest = INFINITY;
    int FCalls = 0;
    int FReachedAt = 0;
};

using TMinimiser = std::function<void(TTrial&)>;

void OursNelderMead(TTrial& trial) {
    TDoubleVector x{0.0, 0.0};
    NelderMead([&](const TDoubleVector& u) { return trial.Score(u[1], u[2]); }, Step, 0.0, -1,
               Cap, x, {0.0, 0.0}, {0.0, 0.0}, {true, true});
}

void OursPraxis(TTrial& trial) {
    TDoubleVector x{0.0, 0.0, 0.0};
    TPraxisLock lock;
    PraxisObjective() = [&](const TDoubleVector& u) { return trial.Score(u[1], u[2]); };
    Praxis(2, x, 0.1 * Target, Step);
}

double NloptScore(unsigned, const double* x, double*, void* data) {
    auto* trial = static_cast<TTrial*>(data);
    try {
        return trial->Score(x[0], x[1]);
    } catch (const TStop&) {
        return 0.0;
    }
}

void Nlopt(nlopt_algorithm algorithm, TTrial& trial) {
    nlopt_opt opt = nlopt_create(algorithm, 2);
    nlopt_set_min_objective(opt, NloptScore, &trial);
    const double step[2] = {Step, Step};
    nlopt_set_initial_step(opt, step);
    nlopt_set_xtol_abs1(opt, 0.1 * Target);
    nlopt_set_maxeval(opt, Cap);
    nlopt_set_stopval(opt, -1.0);
    double x[2] = {0.0, 0.0};
    double value = 0.0;
    nlopt_optimize(opt, x, &value);
    nlopt_destroy(opt);
}

struct TFigures {
    double meanCalls = 0.0;
    double reached = 0.0;
};

TFigures Measure(const TMinimiser& minimiser, double noisePixels) {
    TFigures figures;
    for (int run = 0; run < Runs; ++run) {
        TTrial trial(run, noisePixels);
        SetRandomSeed(static_cast<uint32_t>(run));
        nlopt_srand(static_cast<unsigned long>(run));
        try {
            minimiser(trial);
        } catch (const TStop&) {
        }
        figures.meanCalls += trial.Calls();
        figures.reached += trial.Reached();
    }
    figures.meanCalls /= Runs;
    figures.reached /= Runs;
    return figures;
}

void Compare(benchmark::State& state, const TMinimiser& ours, nlopt_algorithm peer) {
    // Argument: the noise in tenths of a pixel.
    const double noisePixels = static_cast<double>(state.range(0)) / 10.0;
    TFigures mine, theirs;
    for (auto _ : state) {
        mine = Measure(ours, noisePixels);
        theirs = Measure([peer](TTrial& trial) { Nlopt(peer, trial); }, noisePixels);
    }
    state.counters["calls"] = mine.meanCalls;
    state.counters["calls_nlopt"] = theirs.meanCalls;
    state.counters["ratio_to_nlopt"] = mine.meanCalls / theirs.meanCalls;
    state.counters["reached"] = mine.reached;
    state.counters["reached_nlopt"] = theirs.reached;
}

void BM_NelderMead(benchmark::State& state) {
    Compare(state, OursNelderMead, NLOPT_LN_NELDERMEAD);
}
BENCHMARK(BM_NelderMead)->Arg(5)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Praxis(benchmark::State& state) {
    StartPrincipalAxis();
    Compare(state, OursPraxis, NLOPT_LN_PRAXIS);
    StopPrincipalAxis();
}
BENCHMARK(BM_Praxis)->Arg(5)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
