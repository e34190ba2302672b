// Centring by a minimiser over the stage position (modes 2 to 7): the
// objectives take a shot at the position they are given and record it; the
// simplex (modes 2 to 4) searches the box of +-2 mm about the start with a
// budget of maxTrys calls, PRAXIS (modes 5 to 7) searches without bounds
// until its tolerance of 1 mm is met or it has made max(maxTrys, 1) calls. A
// failed shot leaves ImDat as it was, so the objective then reads the image
// before. Neither search looks at Killed: a kill request takes effect when
// the search has ended.
//
// PRAXIS's budget: its steps of up to 100 mm leave the colony and the
// stage's travel, where an empty image (centre on the target) or the image
// before answers for every position; PRAXIS then never meets its tolerance
// and goes on until memory runs out. The search is ended after the budget's
// last call, and the best recorded shot stands.

#include <algorithm>
#include <cmath>

#include "cameras/acquisition/UGetColoniesThread.h"
#include "cameras/application/ImageData.h"
#include "cameras/minimisers/Nelm.h"
#include "cameras/minimisers/principalaxis.h"

namespace zentrel {

namespace {

// The simplex's fixed search: the box's half side (mm), the first simplex's
// edge (mm) and the spread of values that ends it.
constexpr double SimplexBox = 2, SimplexStep = 0.01, SimplexTolerance = 0.005;
// PRAXIS's tolerance and largest step (raised by PRAXIS to 100 times the
// tolerance).
constexpr double PraxisTolerance = 1, PraxisStep = 0.01;

// Raised by PRAXIS's objective once the budget is spent.
struct TPraxisBudgetSpent {};

using TObjective = double (TGetColoniesThread::*)(const std::vector<double>&);

// The objective of a family's mode: distance, asymmetry or intensity for
// its first, second or third mode.
TObjective ByMode(int mode, int first, TObjective distance, TObjective asymmetry, TObjective intensity) {
    if (mode == first + 1) return asymmetry;
    if (mode == first + 2) return intensity;
    return distance;
}

}  // namespace

double TGetColoniesThread::FCNcenter(const std::vector<double>& u) {
    ShotAt(u[1], u[2]);
    const double value = TargetDistance(ImDat->Info);
    const TPointDouble at = StagePosition();
    RecordShot(value, at.X, at.Y, ImDat->Info);
    return value;
}

double TGetColoniesThread::FCNasymmetry(const std::vector<double>& u) {
    ShotAt(u[1], u[2]);
    RecordShot(ImDat->Info.asymmetry, u[1], u[2], ImDat->Info);
    return std::fabs(ImDat->Info.asymmetry);
}

double TGetColoniesThread::FCNIntensity(const std::vector<double>& u) {
    ShotAt(u[1], u[2]);
    RecordShot(ImDat->Info.Intensity, u[1], u[2], ImDat->Info);
    return ImDat->Info.Intensity;
}

double TGetColoniesThread::PAMcenter(const std::vector<double>& u) { return FCNcenter(u); }

double TGetColoniesThread::PAMasymmetry(const std::vector<double>& u) {
    ShotAt(u[1], u[2]);
    RecordShot(ImDat->Info.asymmetry, u[1], u[2], ImDat->Info);
    return ImDat->Info.asymmetry;
}

double TGetColoniesThread::PAMIntensity(const std::vector<double>& u) { return FCNIntensity(u); }

void TGetColoniesThread::CenterBySimplex() {
    BestResult = NoScore;
    const TObjective objective = ByMode(CenterMode, 2, &TGetColoniesThread::FCNcenter,
                                        &TGetColoniesThread::FCNasymmetry, &TGetColoniesThread::FCNIntensity);
    const TPointDouble start = StagePosition();
    TDoubleVector x{start.X, start.Y};
    const TDoubleVector lower{start.X - SimplexBox, start.Y - SimplexBox};
    const TDoubleVector upper{start.X + SimplexBox, start.Y + SimplexBox};
    NelderMead([this, objective](const TDoubleVector& u) { return (this->*objective)(u); }, SimplexStep,
               SimplexTolerance, -1, maxTrys, x, lower, upper, TBoolVector{true, true});
}

void TGetColoniesThread::CenterByPraxis() {
    BestResult = NoScore;
    const TObjective objective = ByMode(CenterMode, 5, &TGetColoniesThread::PAMcenter,
                                        &TGetColoniesThread::PAMasymmetry, &TGetColoniesThread::PAMIntensity);
    const TPointDouble start = StagePosition();
    TDoubleVector x{0, start.X, start.Y};
    int budget = std::max<int>(maxTrys, 1);
    TPraxisLock lock;
    PraxisObjective() = [this, objective, &budget](const TDoubleVector& u) {
        if (budget-- == 0) throw TPraxisBudgetSpent();
        return (this->*objective)(u);
    };
    try {
        Praxis(2, x, PraxisTolerance, PraxisStep);
    } catch (const TPraxisBudgetSpent&) {
        // The best recorded shot is the result.
    }
}

}  // namespace zentrel
