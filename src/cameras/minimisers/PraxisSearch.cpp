#include "cameras/minimisers/PraxisSearch.h"

#include <algorithm>
#include <cmath>

#include "platform/Random.h"

namespace zentrel {

namespace {

// Machine precision and the values derived from it.
constexpr double machep = 5e-16;
constexpr double small = machep * machep;
constexpr double vsmall = small * small;
constexpr double large = 1.0 / small;
constexpr double vlarge = 1.0 / vsmall;
const double m2 = std::sqrt(machep);
const double m4 = std::sqrt(m2);
// One extra pass without sufficient progress ends the search.
constexpr int ktm = 1;

}  // namespace

double TPraxisSearch::Evaluate(const Eigen::VectorXd& point) {
    TDoubleVector u(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 0; i < n; ++i) u[static_cast<size_t>(i) + 1] = point[i];
    ++nf;
    return (*FObjective)(u);
}

double TPraxisSearch::Flin(int j, double l) {
    if (j >= 0) return Evaluate(x + l * v.col(j));
    qa = (l * (l - qd1)) / (qd0 * (qd0 + qd1));
    qb = ((l + qd0) * (qd1 - l)) / (qd0 * qd1);
    qc = (l * (l + qd0)) / (qd1 * (qd0 + qd1));
    return Evaluate((qa * q0 + qb * x) + qc * q1);
}

// Minimises along direction j from x (along the space curve when j < 0).
// d2 is zero or an estimate of half the second derivative; x1 an estimate of
// the distance to the minimum, on return the distance found; when fk, f1 is
// the value at x1. nits bounds the halvings of the step.
void TPraxisSearch::LineMin(int j, int nits, double& d2, double& x1, double& f1, bool fk) {
    const double sf1 = f1;
    const double sx1 = x1;
    int k = 0;
    double xm = 0.0;
    double fm = fx;
    const double f0 = fx;
    bool dz = d2 < machep;

    // The step size.
    double s = x.norm();
    const double temp = dz ? dmin : d2;
    double step = m4 * std::sqrt(std::fabs(fx) / temp + s * ldt) + m2 * ldt;
    s = m4 * s + t;
    if (dz && step > s) step = s;
    step = std::min(std::max(step, small), 0.01 * h);
    if (fk && f1 <= fm) {
        xm = x1;
        fm = f1;
    }
    if (!fk || std::fabs(x1) < step) {
        x1 = x1 < 0.0 ? -step : step;
        f1 = Flin(j, x1);
    }
    if (f1 <= fm) {
        xm = x1;
        fm = f1;
    }

    double x2 = 0.0;
    double f2 = 0.0;
    for (bool again = true; again;) {
        again = false;
        if (dz) {
            // A second point, and from it an estimate of the second derivative.
            x2 = f0 >= f1 ? 2.0 * x1 : -x1;
            f2 = Flin(j, x2);
            if (f2 <= fm) {
                xm = x2;
                fm = f2;
            }
            d2 = (x2 * (f1 - f0) - x1 * (f2 - f0)) / ((x1 * x2) * (x1 - x2));
        }
        // The first derivative at 0, and the predicted minimum.
        const double d1 = (f1 - f0) / x1 - x1 * d2;
        dz = true;
        if (d2 <= small) x2 = d1 >= 0.0 ? -h : h;
        else x2 = (-0.5 * d1) / d2;
        if (std::fabs(x2) > h) x2 = x2 > 0.0 ? h : -h;
        for (;;) {
            f2 = Flin(j, x2);
            if (k >= nits || f2 <= f0) break;
            ++k;
            if (f0 < f1 && x1 * x2 > 0.0) {
                again = true;
                break;
            }
            x2 *= 0.5;
        }
    }

    ++nl;
    if (f2 > fm) x2 = xm;
    else fm = f2;
    // A new estimate of the second derivative.
    if (std::fabs(x2 * (x2 - x1)) > small)
        d2 = (x2 * (f1 - f0) - x1 * (fm - f0)) / ((x1 * x2) * (x1 - x2));
    else if (k > 0)
        d2 = 0.0;
    if (d2 <= small) d2 = small;
    x1 = x2;
    fx = fm;
    if (sf1 < fx) {
        fx = sf1;
        x1 = sx1;
    }
    if (j >= 0) x += x1 * v.col(j);
}

// Looks for the minimum along the curve through q0, q1 and x, in case the
// search runs along a curved valley.
void TPraxisSearch::Quad() {
    std::swap(fx, qf1);
    qd1 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double s = x[i];
        const double l = q1[i];
        x[i] = l;
        q1[i] = s;
        qd1 += (s - l) * (s - l);
    }
    qd1 = std::sqrt(qd1);
    double l = qd1;
    double s = 0.0;
    if (qd0 > 0.0 && qd1 > 0.0 && nl >= 3 * n * n) {
        double value = qf1;
        LineMin(-1, 2, s, l, value, true);
        qa = (l * (l - qd1)) / (qd0 * (qd0 + qd1));
        qb = ((l + qd0) * (qd1 - l)) / (qd0 * qd1);
        qc = (l * (l + qd0)) / (qd1 * (qd0 + qd1));
    } else {
        fx = qf1;
        qa = 0.0;
        qb = 0.0;
        qc = 1.0;
    }
    qd0 = qd1;
    for (int i = 0; i < n; ++i) {
        const double old = q0[i];
        q0[i] = x[i];
        x[i] = (qa * old + qb * x[i]) + qc * q1[i];
    }
}

// The principal axes of the quadratic form the line searches have estimated:
// the singular value decomposition of the scaled directions, without squaring
// their condition number. d becomes the second-derivative estimates along the
// new directions, largest first.
void TPraxisSearch::NewDirections() {
    double dn = 0.0;
    for (int i = 0; i < n; ++i) {
        d[i] = 1.0 / std::sqrt(d[i]);
        dn = std::max(dn, d[i]);
    }
    for (int j = 0; j < n; ++j) v.col(j) *= d[j] / dn;
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(v.transpose(), Eigen::ComputeFullV);
    d = svd.singularValues();
    v = svd.matrixV();
    for (int i = 0; i < n; ++i) {
        const double s = dn * d[i];
        if (s > large) d[i] = vsmall;
        else if (s < small) d[i] = vlarge;
        else d[i] = 1.0 / (s * s);
    }
    for (int i = 0; i < n - 1; ++i) {
        int k = i;
        for (int j = i + 1; j < n; ++j)
            if (d[j] > d[k]) k = j;
        if (k == i) continue;
        std::swap(d[i], d[k]);
        v.col(i).swap(v.col(k));
    }
    dmin = std::max(d[n - 1], small);
}

bool TPraxisSearch::Converged(double lds, bool illc) {
    ldt = (illc ? 0.1 : 0.01) * ldt;
    if (ldt < lds) ldt = lds;
    t2 = m2 * x.norm() + t;
    // Has the step since the last quadratic search stayed below the tolerance?
    if (ldt > 0.5 * t2) kt = -1;
    ++kt;
    return kt > ktm;
}

// Minimises along the non-conjugate directions k..n-1 (after a random step
// when ill-conditioned), then along the conjugate ones 0..k-1, and replaces
// the direction of greatest progress by the direction of the whole move.
bool TPraxisSearch::InnerPass(int k, bool& illc) {
    const Eigen::VectorXd y0 = x;
    const double sf = fx;
    if (kt > 0) illc = true;
    int kl = k;
    for (;;) {
        kl = k;
        double df = 0.0;
        if (illc) {
            // A random step, to get off a resolution valley.
            for (int i = 0; i < n; ++i) {
                const double s = (0.1 * ldt + t2 * std::pow(10.0, kt)) * (RandomDouble() - 0.5);
                z[i] = s;
                x += s * v.col(i);
            }
            fx = Evaluate(x);
        }
        for (int k2 = k; k2 < n; ++k2) {
            const double sl = fx;
            double s = 0.0;
            double value = fx;
            LineMin(k2, 2, d[k2], s, value, false);
            s = illc ? d[k2] * (s + z[k2]) * (s + z[k2]) : sl - fx;
            if (df < s) {
                df = s;
                kl = k2;
            }
        }
        if (illc || df >= std::fabs((100.0 * machep) * fx)) break;
        illc = true;  // little progress: try again with a random step
    }
    for (int k2 = 0; k2 < k; ++k2) {
        double s = 0.0;
        double value = fx;
        LineMin(k2, 2, d[k2], s, value, false);
    }
    double f1 = fx;
    fx = sf;
    const Eigen::VectorXd moved = x - y0;
    x = y0;
    double lds = moved.norm();
    if (lds > small) {
        for (int j = kl; j > k; --j) {
            v.col(j) = v.col(j - 1);
            d[j] = d[j - 1];
        }
        d[k] = 0.0;
        v.col(k) = moved / lds;
        LineMin(k, 4, d[k], lds, f1, true);
        if (lds <= 0.0) {
            lds = -lds;
            v.col(k) = -v.col(k);
        }
    }
    return Converged(lds, illc);
}

double TPraxisSearch::Minimise(const TPraxisFunction& objective, int count, TDoubleVector& start,
                               double t0, double h0) {
    FObjective = &objective;
    n = count;
    x.resize(n);
    for (int i = 0; i < n; ++i) x[i] = start[static_cast<size_t>(i) + 1];
    bool illc = false;
    kt = 0;
    nl = 0;
    nf = 0;
    fx = Evaluate(x);
    qf1 = fx;
    t = small + std::fabs(t0);
    t2 = t;
    dmin = small;
    h = std::max(h0, 100.0 * t);
    ldt = h;
    v = Eigen::MatrixXd::Identity(n, n);
    d = Eigen::VectorXd::Zero(n);
    z = Eigen::VectorXd::Zero(n);
    qd0 = 0.0;
    q0 = x;
    q1 = x;

    for (bool done = false; !done;) {
        double sf = d[0];
        d[0] = 0.0;
        double s = 0.0;
        double value = fx;
        LineMin(0, 2, d[0], s, value, false);
        if (s <= 0.0) v.col(0) = -v.col(0);
        if (sf <= 0.9 * d[0] || 0.9 * sf >= d[0]) d.tail(n - 1).setZero();
        if (n == 1) {
            // One direction only: the step test follows each line search.
            done = Converged(std::fabs(s), illc);
            continue;
        }
        for (int k = 1; k < n && !done; ++k) done = InnerPass(k, illc);
        if (done) break;
        Quad();
        NewDirections();
        illc = m2 * d[0] > dmin;
    }
    for (int i = 0; i < n; ++i) start[static_cast<size_t>(i) + 1] = x[i];
    return fx;
}

}  // namespace zentrel
