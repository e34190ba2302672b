/*
 * Computes Zernike and pseudo-Zernike radial polynomials at one radius. ZernikeRadial evaluates a
 * single order directly, while the two table functions fill rows in rising n from rows already
 * finished.
 */
#include "platform/numerics/ZernikeRadial.h"

#include <boost/math/special_functions/jacobi.hpp>

#include <cmath>
#include <cstdlib>

namespace zentrel {

double ZernikeRadial(int n, int m, double rho) {
    if (m < 0 || m > n || (n - m) % 2 != 0) return 0.0;
    // For n = 2, m = 0, k is 1 and the Jacobi value is 1 - 2 rho^2; the odd k flips it to 2 rho^2
    // - 1.
    const unsigned k = static_cast<unsigned>((n - m) / 2);
    const double p = boost::math::jacobi(k, double(m), 0.0, 1.0 - 2.0 * rho * rho);
    return (k % 2 ? -1.0 : 1.0) * std::pow(rho, m) * p;
}

TDoubleMatrix ZernikeRadialTable(double rho, int N) {
    if (N < 0) return {};
    // full[n][m] for every 0 <= m <= n; entries with n - m odd stay 0.
    TDoubleMatrix full(static_cast<size_t>(N) + 1);
    for (int n = 0; n <= N; ++n) {
        TDoubleVector& row = full[size_t(n)];
        row.assign(size_t(n) + 1, 0.0);
        row[size_t(n)] = n == 0 ? 1.0 : rho * full[size_t(n) - 1][size_t(n) - 1];
        for (int m = n - 2; m >= 0; m -= 2) {
            const TDoubleVector& prev = full[size_t(n) - 1];
            // For n = 2, m = 0, both neighbours are R(1, 1), giving 2 rho^2 - 1.
            row[size_t(m)] = rho * (prev[size_t(std::abs(m - 1))] + prev[size_t(m) + 1]) -
                             full[size_t(n) - 2][size_t(m)];
        }
    }
    TDoubleMatrix table(full.size());
    // Drops the entries with odd n - m: row 4 keeps m = 0, 2, 4 as entries 0, 1, 2.
    for (int n = 0; n <= N; ++n)
        for (int m = n % 2; m <= n; m += 2) table[size_t(n)].push_back(full[size_t(n)][size_t(m)]);
    return table;
}

TDoubleMatrix PseudoZernikeRadialTable(double rho, int N) {
    if (N < 0) return {};
    TDoubleMatrix R(static_cast<size_t>(N) + 1);
    for (int n = 0; n <= N; ++n) R[size_t(n)].assign(size_t(n) + 1, 0.0);
    R[0][0] = 1.0;
    for (int n = 1; n <= N; ++n) {
        const size_t un = size_t(n);
        R[un][un] = rho * R[un - 1][un - 1];
        // The two top entries seed the recurrence below, which needs two earlier orders of the
        // same m. For n = 1 this gives 3 rho - 2.
        R[un][un - 1] = (2.0 * n + 1.0) * R[un][un] - 2.0 * n * R[un - 1][un - 1];
    }
    for (int m = 0; m <= N - 2; ++m) {
        for (int n = m + 2; n <= N; ++n) {
            // Here n - m is at least 2, so no divisor is zero. For n = 2, m = 0 the factors are
            // 10/3, -16/9 and -5/9, giving 10 rho^2 - 12 rho + 3.
            const double k1 = 2.0 * n * (2.0 * n + 1.0) / (double(n + m + 1) * double(n - m));
            const double k2 = -2.0 * n + double(n + m) * double(n - m - 1) * k1 / (2.0 * n - 1.0);
            const double k3 = (2.0 * n - 1.0) * (n - 1.0) - double(n + m - 1) * double(n - m - 2) * k1 / 2.0 +
                              2.0 * (n - 1.0) * k2;
            R[size_t(n)][size_t(m)] =
                (k1 * rho + k2) * R[size_t(n) - 1][size_t(m)] + k3 * R[size_t(n) - 2][size_t(m)];
        }
    }
    return R;
}

}  // namespace zentrel
