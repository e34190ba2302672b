/*
 * Measures texture from how often pairs of grey levels occur at a given distance. BuildGLCM counts
 * the pairs into a symmetric matrix of raw counts, and the two feature functions scale that matrix
 * to probabilities themselves before taking their statistics. HaralickFeatures relies on the
 * symmetry, whereas GlcmCorrelation keeps row and column statistics apart.
 */
#include "analysis/extractors/Glcm.h"

#include <cmath>

namespace zentrel {

namespace {

// P := M / sum(M) when the sum is above 0.
TDoubleMatrix Normalised(const TDoubleMatrix& M) {
    double S = 0.0;
    for (const TDoubleVector& row : M)
        for (double v : row) S += v;
    TDoubleMatrix P = M;
    // An empty matrix stays all zero rather than being divided by 0.
    if (S > 0.0)
        for (TDoubleVector& row : P)
            for (double& v : row) v /= S;
    return P;
}

// Uses the limit 0 for p = 0, where the logarithm itself would be infinite.
double PLnP(double p) { return p > 0.0 ? p * std::log(p) : 0.0; }

}  // namespace

TDoubleMatrix BuildGLCM(const uint8_t* Image, int Side, int d, int Shift) {
    // Shift merges neighbouring grey levels: a shift of 3 leaves 32 levels, and pixel 200 falls
    // into level 25.
    const int L = 256 >> Shift;
    TDoubleMatrix M(size_t(L), TDoubleVector(size_t(L), 0.0));
    // A distance outside the image leaves the matrix at zero.
    if (d >= 0 && d < Side) {
        for (int y = 0; y < Side; ++y) {
            const uint8_t* row = Image + size_t(y) * size_t(Side);
            for (int x = 0; x < Side; ++x) {
                TDoubleVector& counts = M[size_t(row[x] >> Shift)];
                if (x + d < Side) counts[size_t(row[x + d] >> Shift)] += 1.0;
                // The row pointer is advanced by d whole rows to reach the pixel straight below.
                if (y + d < Side) counts[size_t(row[size_t(d) * size_t(Side) + size_t(x)] >> Shift)] += 1.0;
            }
        }
    }
    for (size_t i = 0; i < size_t(L); ++i)
        for (size_t j = i; j < size_t(L); ++j) {
            // Adds the opposite direction of each pair. Counts 3 and 1 in mirrored cells both
            // become 4, and a diagonal count of 5 becomes 10, since such a pair reads the same
            // both ways.
            M[i][j] += M[j][i];
            M[j][i] = M[i][j];
        }
    // Pairs lying wholly in the lowest or wholly in the highest level are dropped, so they do not
    // enter the sum used for scaling either.
    M[0][0] = 0.0;
    M[size_t(L) - 1][size_t(L) - 1] = 0.0;
    return M;
}

TDoubleVector HaralickFeatures(const TDoubleMatrix& M) {
    const TDoubleMatrix P = Normalised(M);
    const size_t L = P.size();
    // Level sums run from 0 to 2L - 2, hence 2L - 1 cells; differences are folded to their
    // absolute value and need L.
    TDoubleVector px(L, 0.0), lp(L, 0.0), psum(2 * L - 1, 0.0), pdiff(L, 0.0);
    for (size_t i = 0; i < L; ++i)
        for (size_t j = 0; j < L; ++j) {
            px[i] += P[i][j];
            psum[i + j] += P[i][j];
            pdiff[i > j ? i - j : j - i] += P[i][j];
        }
    double mu = 0.0, var = 0.0, hxPrime = 0.0;
    for (size_t i = 0; i < L; ++i) {
        // Levels that never occur keep a logarithm of 0; their probabilities are 0 too, so they
        // add nothing below.
        if (px[i] > 0.0) lp[i] = std::log(px[i]);
        mu += double(i) * px[i];
        hxPrime += PLnP(px[i]);
    }
    for (size_t i = 0; i < L; ++i) var += (double(i) - mu) * (double(i) - mu) * px[i];
    double asm2 = 0.0, ijp = 0.0, idm = 0.0, hxy = 0.0, hxy1 = 0.0, hxy2 = 0.0;
    for (size_t i = 0; i < L; ++i)
        for (size_t j = 0; j < L; ++j) {
            const double p = P[i][j];
            const double k = double(i) - double(j);
            asm2 += p * p;
            ijp += double(i) * double(j) * p;
            idm += p / (1.0 + k * k);
            hxy -= PLnP(p);
            // px serves for both rows and columns, which holds only for a symmetric matrix.
            hxy1 -= p * (lp[i] + lp[j]);
            hxy2 -= px[i] * px[j] * (lp[i] + lp[j]);
        }
    double contrast = 0.0, da = 0.0, dv = 0.0, de = 0.0, sa = 0.0, sv = 0.0, se = 0.0;
    for (size_t k = 0; k < L; ++k) {
        contrast += double(k * k) * pdiff[k];
        da += double(k) * pdiff[k];
        de -= PLnP(pdiff[k]);
    }
    for (size_t k = 0; k < L; ++k) dv += (double(k) - da) * (double(k) - da) * pdiff[k];
    for (size_t k = 0; k < psum.size(); ++k) {
        sa += double(k) * psum[k];
        se -= PLnP(psum[k]);
    }
    for (size_t k = 0; k < psum.size(); ++k) sv += (double(k) - sa) * (double(k) - sa) * psum[k];
    // With no variance the quotient is undefined, and the plain product moment is returned.
    const double correlation = var > 0.0 ? (ijp - mu * mu) / var : ijp;
    // hxPrime is the sum of p ln p without a minus sign, so it is negative, or 0 when one level
    // holds everything.
    const double imc1 = hxPrime != 0.0 ? (hxy - hxy1) / hxPrime : 0.0;
    // The absolute value keeps the exponent at or below 0, so the root's argument stays within 0
    // to 1.
    const double imc2 = std::sqrt(1.0 - std::exp(-2.0 * std::abs(hxy2 - hxy)));
    return {asm2, contrast, correlation, var, idm, sa, sv, se, hxy, dv, de, imc1, imc2};
}

double GlcmCorrelation(const TDoubleMatrix& M) {
    const TDoubleMatrix P = Normalised(M);
    const size_t L = P.size();
    TDoubleVector r(L, 0.0), c(L, 0.0);
    for (size_t i = 0; i < L; ++i)
        for (size_t j = 0; j < L; ++j) {
            r[i] += P[i][j];
            c[j] += P[i][j];
        }
    double mux = 0.0, muy = 0.0, vx = 0.0, vy = 0.0;
    for (size_t i = 0; i < L; ++i) {
        mux += double(i) * r[i];
        muy += double(i) * c[i];
    }
    for (size_t i = 0; i < L; ++i) {
        vx += (double(i) - mux) * (double(i) - mux) * r[i];
        vy += (double(i) - muy) * (double(i) - muy) * c[i];
    }
    double rho = 0.0;
    for (size_t i = 0; i < L; ++i)
        for (size_t j = 0; j < L; ++j) rho += (double(i) - mux) * (double(j) - muy) * P[i][j];
    const double sd = std::sqrt(vx) * std::sqrt(vy);
    // A zero deviation on either axis skips the division.
    return sd != 0.0 ? rho / sd : rho;
}

}  // namespace zentrel
