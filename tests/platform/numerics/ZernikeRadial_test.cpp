/*
 * Compares the radial polynomial tables with independent references: factorial sums at moderate
 * orders, and at high orders the known range and the value 1 at the rim. A table is built for one
 * radius and indexed by order first; the meaning of the second index differs between the two
 * families.
 */
#include "platform/numerics/ZernikeRadial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentrel {
namespace {

// Floating point is needed as 21! already exceeds 64 bits, and the sums go up to 31!. For 0 and 1
// the loop does not run and the result is 1.
long double Factorial(int n) {
    long double f = 1.0L;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

// The closed forms, summed in long double.
long double ZernikeSum(int n, int m, long double rho) {
    // n - m must be even and not negative. For n = 2, m = 0 the terms are 2 rho^2 and -1, which
    // gives -0.5 at rho 0.5.
    long double sum = 0.0L;
    for (int s = 0; s <= (n - m) / 2; ++s)
        sum += (s % 2 ? -1.0L : 1.0L) * Factorial(n - s) /
               (Factorial(s) * Factorial((n + m) / 2 - s) * Factorial((n - m) / 2 - s)) *
               std::pow(rho, static_cast<long double>(n - 2 * s));
    return sum;
}

long double PseudoZernikeSum(int n, int m, long double rho) {
    // Here n - m may be odd. For n = 1, m = 0 the terms are 3 rho and -2, so the value at the rim
    // is 1.
    long double sum = 0.0L;
    for (int s = 0; s <= n - m; ++s)
        sum += (s % 2 ? -1.0L : 1.0L) * Factorial(2 * n + 1 - s) /
               (Factorial(s) * Factorial(n + m + 1 - s) * Factorial(n - m - s)) *
               std::pow(rho, static_cast<long double>(n - s));
    return sum;
}

const double Radii[] = {0.0, 0.1, 0.37, 0.5, 0.81, 0.99, 1.0};

TEST(ZernikeRadialTable, EqualsTheFactorialSumsToOrderThirty) {
    for (double rho : Radii) {
        const TDoubleMatrix t = ZernikeRadialTable(rho, 30);
        ASSERT_EQ(t.size(), 31u);
        for (int n = 0; n <= 30; ++n) {
            // A row holds only repetitions of the same parity as n, so column k stands for m = n %
            // 2 + 2k: order 5 has three columns, for m = 1, 3 and 5.
            ASSERT_EQ(t[size_t(n)].size(), size_t(n / 2 + 1));
            for (int k = 0; k <= n / 2; ++k)
                EXPECT_NEAR(t[size_t(n)][size_t(k)], double(ZernikeSum(n, n % 2 + 2 * k, rho)), 1e-9)
                    << "n " << n << " k " << k << " rho " << rho;
        }
    }
}

TEST(ZernikeRadialTable, StaysWithinTheUnitRangeToOrderHundredAndIsOneAtTheRim) {
    for (double rho : {0.0, 0.013, 0.25, 0.5, 0.7071, 0.93, 0.999, 1.0}) {
        // At this order the large alternating terms of the factorial sum would cancel too many
        // digits, so the table is held against its bound and the single-value function.
        const TDoubleMatrix t = ZernikeRadialTable(rho, 100);
        for (int n = 0; n <= 100; ++n)
            for (int k = 0; k <= n / 2; ++k) {
                const double v = t[size_t(n)][size_t(k)];
                EXPECT_LE(std::abs(v), 1.0 + 1e-12) << n << " " << k << " " << rho;
                EXPECT_NEAR(v, ZernikeRadial(n, n % 2 + 2 * k, rho), 1e-9) << n << " " << k << " " << rho;
                if (rho == 1.0) {
                    EXPECT_NEAR(v, 1.0, 1e-12);
                }
            }
    }
}

TEST(ZernikeRadial, IsZeroForOddDifferenceAndOutOfRangeRepetition) {
    // First a difference n - m that is odd, then a repetition above the order.
    EXPECT_EQ(ZernikeRadial(3, 0, 0.5), 0.0);
    EXPECT_EQ(ZernikeRadial(2, 4, 0.5), 0.0);
    EXPECT_NEAR(ZernikeRadial(2, 0, 0.5), 2 * 0.25 - 1, 1e-15);
    EXPECT_TRUE(ZernikeRadialTable(0.5, -1).empty());
}

TEST(PseudoZernikeRadialTable, EqualsTheFactorialSumsToOrderFifteenAndIsOneAtTheRim) {
    for (double rho : Radii) {
        const TDoubleMatrix t = PseudoZernikeRadialTable(rho, 15);
        ASSERT_EQ(t.size(), 16u);
        for (int n = 0; n <= 15; ++n) {
            // Every repetition from 0 to n has its own column here, so the column index is m
            // itself.
            ASSERT_EQ(t[size_t(n)].size(), size_t(n + 1));
            for (int m = 0; m <= n; ++m)
                EXPECT_NEAR(t[size_t(n)][size_t(m)], double(PseudoZernikeSum(n, m, rho)), 1e-8)
                    << "n " << n << " m " << m << " rho " << rho;
        }
    }
    const TDoubleMatrix rim = PseudoZernikeRadialTable(1.0, 100);
    for (int n = 0; n <= 100; ++n)
        for (int m = 0; m <= n; ++m) EXPECT_NEAR(rim[size_t(n)][size_t(m)], 1.0, 1e-9) << n << " " << m;
    EXPECT_TRUE(PseudoZernikeRadialTable(0.5, -1).empty());
}

}  // namespace
}  // namespace zentrel
