/*
 * Lets threads take turns with one shared minimiser. TPraxisLock takes the mutex and records its
 * thread as owner; PraxisObjective and Praxis reach the shared object through Held, which checks
 * that record first. The order needed is start, lock, store the objective, run, unlock, stop.
 */
#include "cameras/minimisers/principalaxis.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "cameras/minimisers/PraxisSearch.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The process-wide object: the objective, the working data and the lock that
// lets one minimisation run at a time.
struct TPrincipalAxis {
    std::mutex Lock;
    // Atomic because Held may read it on a thread that does not hold the mutex; the default id
    // matches no running thread.
    std::atomic<std::thread::id> Owner{};
    TPraxisFunction Objective;
    TPraxisSearch Search;
};

std::unique_ptr<TPrincipalAxis> Instance;

TPrincipalAxis& Started() {
    Assert(Instance != nullptr, QStringLiteral("PRAXIS is not started"));
    return *Instance;
}

TPrincipalAxis& Held() {
    TPrincipalAxis& axis = Started();
    Assert(axis.Owner.load() == std::this_thread::get_id(),
           QStringLiteral("PRAXIS is used without holding its lock"));
    return axis;
}

}  // namespace

void StartPrincipalAxis() { Instance = std::make_unique<TPrincipalAxis>(); }

void StopPrincipalAxis() { Instance.reset(); }

TPraxisLock::TPraxisLock() {
    TPrincipalAxis& axis = Started();
    // The mutex is not recursive: a thread must not make a second TPraxisLock while it holds one.
    axis.Lock.lock();
    axis.Owner.store(std::this_thread::get_id());
}

TPraxisLock::~TPraxisLock() {
    // Dropped while still locked, so captured references do not outlive the caller's turn and the
    // next holder must store its own objective.
    Instance->Objective = nullptr;
    Instance->Owner.store(std::thread::id());
    Instance->Lock.unlock();
}

TPraxisFunction& PraxisObjective() { return Held().Objective; }

double Praxis(int n, TDoubleVector& x, double t0, double h0) {
    TPrincipalAxis& axis = Held();
    Assert(n >= 1 && x.size() > static_cast<size_t>(n),
           QStringLiteral("Praxis needs n >= 1 and x[1..n]"));
    Assert(static_cast<bool>(axis.Objective), QStringLiteral("Praxis has no objective"));
    return axis.Search.Minimise(axis.Objective, n, x, t0, h0);
}

}  // namespace zentrel
