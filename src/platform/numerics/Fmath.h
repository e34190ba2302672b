#pragma once
// Elementary functions of the numerical routines that the scale transforms
// need: the inverse hyperbolic sine, the principal branch of the Lambert W
// function and a power of ten that saturates instead of overflowing.

namespace zentrel {

// Exponents of e beyond which exp underflows to 0 or overflows the Double range.
inline constexpr double MinLog = -708.3964185322641;
inline constexpr double MaxLog = 709.782712893384;
// The largest Double, as the saturating routines return it.
inline constexpr double MaxNum = 1.797693134862315e308;

double ArcSinh(double x);

// W0(x): the w >= -1 with w e^w = x. Not a number below -1/e (and for a
// value that is not a number).
double LambertW0(double x);

// 10^x as exp(x ln 10): 0 when x ln 10 lies below MinLog, MaxNum when it lies
// above MaxLog.
double Exp10(double x);

}  // namespace zentrel
