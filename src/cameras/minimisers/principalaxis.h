#pragma once
// Praxis: R. P. Brent's principal-axis method PRAXIS (Algorithms for
// Minimization without Derivatives, 1973) as published, for a few variables
// and an objective without derivatives. Fixed values: machine precision
// 5e-16, no axis scaling, one extra pass without sufficient progress ends the
// search, no printing and no limit on the objective's calls. Random steps in
// the ill-conditioned case come from the process-wide random generator.
//
// The objective and the working data of PRAXIS are one process-wide object,
// created by StartPrincipalAxis and freed by StopPrincipalAxis at shut-down,
// so one minimisation runs at a time in the whole program. A caller takes the
// object's lock with a TPraxisLock, stores its objective in PraxisObjective()
// and calls Praxis while it still holds the lock; a second caller (the other
// instrument) waits in TPraxisLock until the first is done.
//
//     TPraxisLock lock;
//     PraxisObjective() = [&](const TDoubleVector& u) { return Score(u[1], u[2]); };
//     const double best = Praxis(2, x, t0, h0);

#include <functional>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// Reads u[1..n]; u[0] is not used.
using TPraxisFunction = std::function<double(const TDoubleVector& u)>;

// Creates the process-wide object; StopPrincipalAxis frees it once no
// minimisation runs any more.
void StartPrincipalAxis();
void StopPrincipalAxis();

// Holds the lock of the process-wide object for its lifetime; waits while
// another thread holds it. Raises EAssertionFailed before StartPrincipalAxis.
class TPraxisLock {
public:
    TPraxisLock();
    ~TPraxisLock();
    TPraxisLock(const TPraxisLock&) = delete;
    TPraxisLock& operator=(const TPraxisLock&) = delete;
};

// The objective of the next Praxis call. Raises EAssertionFailed unless the
// calling thread holds a TPraxisLock.
TPraxisFunction& PraxisObjective();

// Minimises PraxisObjective() from x[1..n] (x has at least n + 1 entries,
// n >= 1) and leaves the result there; t0 is the tolerance, h0 the largest
// step (at least 100 times the tolerance is used). Returns the objective's
// value at the result. Raises EAssertionFailed unless the calling thread
// holds a TPraxisLock and an objective is stored. An exception from the
// objective ends the search and passes to the caller.
double Praxis(int n, TDoubleVector& x, double t0, double h0);

}  // namespace zentrel
