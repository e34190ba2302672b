/*
 * Guards the library functions at the edges of their ranges, so that out-of-range input gives NaN,
 * 0 or MaxNum.
 */
#include "platform/numerics/Fmath.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/lambert_w.hpp>

#include <cmath>
#include <limits>
#include <numbers>

namespace zentrel {

namespace {

// Domain errors give a quiet NaN instead of an exception.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

}  // namespace

double ArcSinh(double x) { return std::asinh(x); }

double LambertW0(double x) {
    // Written as a negated comparison so that NaN, which fails every ordering test, is caught too.
    if (!(x >= -1.0 / std::numbers::e)) return std::numeric_limits<double>::quiet_NaN();
    return boost::math::lambert_w0(x, QuietPolicy());
}

double Exp10(double x) {
    // For x = 400 the exponent is about 921, above MaxLog, so the result is MaxNum. NaN fails both
    // tests and passes through exp.
    const double exponent = x * std::numbers::ln10;
    if (exponent < MinLog) return 0.0;
    if (exponent > MaxLog) return MaxNum;
    return std::exp(exponent);
}

}  // namespace zentrel
