#pragma once
// How well a sample fits a normal distribution: the Shapiro-Wilk W statistic
// and its significance level by algorithm AS R94 (Royston 1995), with the
// routines it needs: the polynomial evaluator of AS 181, the normal quantile
// of AS 241 (PPND16) and the normal distribution function by Hart's rational
// approximation 5666.
//
// ShapiroWilk takes every value as uncensored and computes its coefficients
// afresh on each call. Reentrant: all working storage is local to the call.

#include <cstdint>
#include <span>

#include "platform/numerics/MatrixTypes.h"

namespace zentrel {

// W and its upper-tail significance PW (small values speak against
// normality) of X[0] .. X[N - 1], which must be ascending. Both start at 1.
// Fault: 1 for N < 3 and 6 for a range X[N - 1] - X[0] below 1e-19 (W and PW
// stay 1); 2 for N > 5000 (W and PW still computed); 0 otherwise. For N = 3
// PW is exact. A step down of more than 1e-19 in X / range raises Exception
// "[SWILKS] Problem in the precision test (XX- XI > SMALL)". N beyond the
// length of X raises Exception.
void ShapiroWilk(const TDoubleVector& X, int32_t N, double& W, double& PW, int32_t& Fault);

// Lower = P(Z' <= Z), Upper = P(Z' > Z) and the standard normal density at Z.
// Beyond |Z| = 37 the density is 0 and the tails are 0 and 1.
void NormalCDF(double Z, double& Lower, double& Upper, double& Density);

// The upper tail of NormalCDF when Upper is true, else the lower one.
double NormalTail(double Z, bool Upper);

// The standard normal quantile of P; 0 with Fault 1 unless 0 < P < 1.
double NormalQuantile(double P, int32_t& Fault);

// c[0] + c[1] X + ... + c[Count - 1] X^(Count - 1); 0 for Count < 1. Count
// beyond the coefficients raises Exception.
double Poly(std::span<const double> Coefficients, int32_t Count, double X);

}  // namespace zentrel
