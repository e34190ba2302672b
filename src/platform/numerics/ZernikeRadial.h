#pragma once
// Radial polynomials of the Zernike and pseudo-Zernike moments, tabulated at
// one radius for all orders up to N.
//
// The closed forms are alternating factorial sums whose terms grow far beyond
// the result (at order 100 the largest term of R(100, 0) exceeds 1e28 while
// the value stays within [-1, 1]), so in Doubles they lose every digit long
// before order 100. The tables are built by recurrences over the orders whose
// steps keep the values bounded instead.

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// Zernike radial polynomial R(n, m)(rho) for 0 <= m <= n with n - m even,
// as (-1)^k rho^m P_k^(m, 0)(1 - 2 rho^2), k = (n - m) / 2, with Boost.Math's
// Jacobi polynomial; 0 when n - m is odd.
double ZernikeRadial(int n, int m, double rho);

// N + 1 rows; row n has n div 2 + 1 entries, entry k being R(n, m)(rho) for
// m = (n mod 2) + 2k. Built by R(n, n) = rho^n and
// R(n, m) = rho (R(n-1, |m-1|) + R(n-1, m+1)) - R(n-2, m).
// Empty for N < 0.
TDoubleMatrix ZernikeRadialTable(double rho, int N);

// N + 1 rows; row n has n + 1 entries, entry m being the pseudo-Zernike
// radial polynomial R(n, m)(rho), by the p-recursive method. Empty for N < 0.
TDoubleMatrix PseudoZernikeRadialTable(double rho, int N);

}  // namespace zentrel
