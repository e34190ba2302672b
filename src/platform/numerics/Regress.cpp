/*
 * Fits the parameters of a caller's function to data points by nonlinear least squares with box
 * bounds, using ALGLIB. NLFit checks the input, then hands ALGLIB two callbacks and a TModel
 * through which they reach the caller's Func and Deriv. The callbacks copy each trial parameter
 * set into the model before evaluating it. B is both the starting point and the result, and is
 * overwritten only when the fit yields a usable answer.
 */
#include "platform/numerics/Regress.h"

#include <libalglib/interpolation.h>

#include <cmath>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/numerics/Fmath.h"

namespace zentrel {

namespace {

// What the ALGLIB callbacks need, handed through their user pointer.
struct TModel {
    // References to NLFit's own arguments, so a model must not outlive that call.
    const TRegFunc& Func;
    const TDerivProc& Deriv;
    // Holds the current trial parameters; its size, set from the starting values, decides how many
    // Take copies.
    TDoubleVector B;
    // Derivative buffer reused between calls: it keeps the previous values until Deriv overwrites
    // them.
    TDoubleVector D;

    void Take(const alglib::real_1d_array& c) {
        for (size_t j = 0; j < B.size(); ++j) B[j] = c[static_cast<alglib::ae_int_t>(j)];
    }
};

void ModelValue(const alglib::real_1d_array& c, const alglib::real_1d_array& x, double& f, void* ptr) {
    auto& model = *static_cast<TModel*>(ptr);
    model.Take(c);
    f = model.Func(x[0], model.B);
}

void ModelGradient(const alglib::real_1d_array& c, const alglib::real_1d_array& x, double& f,
                   alglib::real_1d_array& grad, void* ptr) {
    auto& model = *static_cast<TModel*>(ptr);
    model.Take(c);
    f = model.Func(x[0], model.B);
    // Deriv also receives the function value just computed, so it can reuse it instead of
    // evaluating Func again.
    model.Deriv(x[0], f, model.B, model.D);
    for (size_t j = 0; j < model.D.size(); ++j) grad[static_cast<alglib::ae_int_t>(j)] = model.D[j];
}

// Only a shorter vector is refused; surplus elements are ignored, since the callers read just the
// needed count.
void CheckLength(size_t length, size_t needed, const char* what) {
    if (length < needed) {
        throw Exception(QStringLiteral("NLFit: %1 has %2 elements, %3 are needed")
                            .arg(QLatin1String(what))
                            .arg(length)
                            .arg(needed));
    }
}

bool AllFinite(const TDoubleVector& v, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

// A bound at or beyond the largest Double becomes an infinite one, which
// ALGLIB treats as no bound at all.
alglib::real_1d_array Bounds(const TDoubleVector& v, size_t n) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    alglib::real_1d_array a;
    a.setlength(static_cast<alglib::ae_int_t>(n));
    for (size_t j = 0; j < n; ++j) {
        a[static_cast<alglib::ae_int_t>(j)] = v[j] >= MaxNum ? inf : v[j] <= -MaxNum ? -inf : v[j];
    }
    return a;
}

alglib::real_1d_array Array(const TDoubleVector& v, size_t n) {
    alglib::real_1d_array a;
    a.setcontent(static_cast<alglib::ae_int_t>(n), v.data());
    return a;
}

TNLFitStatus Status(alglib::ae_int_t info) {
    switch (info) {
        case 2: return TNLFitStatus::Converged;
        case 5: return TNLFitStatus::IterationLimit;
        case 7: return TNLFitStatus::Stalled;
        // Any other code, including ALGLIB's negative error codes, counts as a failed fit.
        default: return TNLFitStatus::Failed;
    }
}

}  // namespace

TNLFitStatus NLFit(const TRegFunc& Func, const TDerivProc& Deriv, const TDoubleVector& X,
                   const TDoubleVector& Y, const TDoubleVector& Lb, const TDoubleVector& Ub,
                   int32_t MaxIter, double Tol, TDoubleVector& B) {
    const size_t n = X.size();
    const size_t k = B.size();
    // These checks come before AllFinite, which reads n elements of Y without testing its length.
    // They raise Exception, while unusable values only give Failed.
    CheckLength(Y.size(), n, "Y");
    CheckLength(Lb.size(), k, "Lb");
    CheckLength(Ub.size(), k, "Ub");
    if (n == 0 || k == 0 || !AllFinite(X, n) || !AllFinite(Y, n) || !AllFinite(B, k)) {
        return TNLFitStatus::Failed;
    }
    TModel model{Func, Deriv, B, TDoubleVector(k, 0.0)};
    TNLFitStatus status = TNLFitStatus::Failed;
    try {
        alglib::real_2d_array x;
        // One column for each point, because the callbacks read the independent variable as x[0].
        x.setcontent(static_cast<alglib::ae_int_t>(n), 1, X.data());
        alglib::lsfitstate state;
        alglib::lsfitcreatefg(x, Array(Y, n), Array(B, k), true, state);
        alglib::lsfitsetbc(state, Bounds(Lb, k), Bounds(Ub, k));
        // ALGLIB takes 0 as no iteration limit and rejects a negative count, so a MaxIter of 0 or
        // less means unlimited.
        alglib::lsfitsetcond(state, Tol, MaxIter > 0 ? MaxIter : 0);
        alglib::lsfitfit(state, ModelValue, ModelGradient, nullptr, &model);
        alglib::ae_int_t info = 0;
        alglib::real_1d_array c;
        alglib::lsfitreport report;
        alglib::lsfitresults(state, info, c, report);
        status = Status(info);
        if (status == TNLFitStatus::Failed) return status;
        // The callbacks leave the last trial point in the model, which need not be the solution,
        // so the final parameters are copied in here.
        model.Take(c);
    } catch (const alglib::ap_error&) {
        return TNLFitStatus::Failed;
    }
    // The last test before B is written: on each failing path the caller keeps the starting
    // values.
    if (!AllFinite(model.B, k)) return TNLFitStatus::Failed;
    B = model.B;
    return status;
}

}  // namespace zentrel
