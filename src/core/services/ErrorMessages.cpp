/*
 * Passes each report with its severity prefix to TErrorBox inside a guard that swallows
 * exceptions, and keeps the pending-error list behind an atomic pointer that start and stop
 * exchange.
 */
#include "core/services/ErrorMessages.h"

#include <atomic>

#include "core/windows/ErrorBox.h"

namespace zentrel {

namespace {

std::atomic<TThreadSafeStringList*> pendingErrors{nullptr};

// The procedures never raise; a failure inside the logger is handled there.
template <typename F>
void Guarded(F report) {
    try {
        report();
    } catch (...) {
    }
}

}  // namespace

void ShowError(const QString& text) {
    // The prefix is joined inside the lambda, so a failing concatenation is caught too.
    Guarded([&] { TErrorBox::ShowErr("ERROR: " + text); });
}

void ShowWarning(const QString& text) {
    Guarded([&] { TErrorBox::ShowWarn("Warning: " + text); });
}

void ShowInfo(const QString& text) {
    Guarded([&] { TErrorBox::ShowInf("Info: " + text); });
}

// A second start frees the previous list, waiting lines included.
void StartErrorMessages() { delete pendingErrors.exchange(new TThreadSafeStringList); }

void StopErrorMessages() { delete pendingErrors.exchange(nullptr); }

TThreadSafeStringList* PendingErrors() { return pendingErrors.load(); }

}  // namespace zentrel
