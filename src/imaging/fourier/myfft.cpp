/*
 * Runs radix-2 transforms on separate real and imaginary arrays and derives the normalised
 * circular autocorrelation from them. Both transform entry points end in one butterfly routine,
 * which reorders its input by reversed index bits, merges blocks of doubling length and scales the
 * result. Its twiddle factors come from a table shared under a lock; each thread holds its own
 * reference, so a replaced table lives on while a thread still uses it.
 */
#include "imaging/fourier/myfft.h"

#include "platform/Exceptions.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>

namespace zentrel {

namespace {

constexpr int32_t MaxLog2N = 30;

struct TTwiddles {
    TDoubleVector Sin, Cos;  // entry k: sin and cos of π/2^k
};

std::mutex TablesLock;
std::shared_ptr<const TTwiddles> Tables;

// A table of at least Log2N entries; grown (made anew, all entries computed
// again) under the lock when the shared one is shorter.
std::shared_ptr<const TTwiddles> SharedTwiddlesFor(int32_t Log2N) {
    std::lock_guard lock(TablesLock);
    if (!Tables || static_cast<int32_t>(Tables->Sin.size()) < Log2N) {
        auto grown = std::make_shared<TTwiddles>();
        for (int32_t k = 0; k < Log2N; ++k) {
            const double angle = std::numbers::pi / std::ldexp(1.0, k);
            grown->Sin.push_back(std::sin(angle));
            grown->Cos.push_back(std::cos(angle));
        }
        Tables = std::move(grown);
    }
    return Tables;
}

// The calling thread keeps the table it took until it needs a longer one, so
// the many small transforms of a parallel loop take neither the lock nor the
// shared count.
const TTwiddles& TwiddlesFor(int32_t Log2N) {
    thread_local std::shared_ptr<const TTwiddles> own;
    if (!own || static_cast<int32_t>(own->Sin.size()) < Log2N) own = SharedTwiddlesFor(Log2N);
    return *own;
}

void BitReverse(double* Re, double* Im, int32_t Log2N) {
    const uint32_t N = 1u << Log2N;
    for (uint32_t i = 0; i < N; ++i) {
        uint32_t r = 0;
        for (int32_t b = 0; b < Log2N; ++b) r |= ((i >> b) & 1u) << (Log2N - 1 - b);
        // Swapping only when i < r exchanges each pair once; doing it from both ends would undo
        // it. With Log2N = 3, index 1 (001) trades places with 4 (100).
        if (i < r) {
            std::swap(Re[i], Re[r]);
            std::swap(Im[i], Im[r]);
        }
    }
}

void Transform(double* Re, double* Im, int32_t Log2N, bool Forward) {
    if (Log2N < 2) return;
    if (Log2N > MaxLog2N)
        throw Exception(QStringLiteral("FFT: 2^%1 points are too many").arg(Log2N));
    const TTwiddles& twiddles = TwiddlesFor(Log2N);
    const int64_t N = int64_t(1) << Log2N;
    BitReverse(Re, Im, Log2N);
    // Stage s joins finished transforms of length L = 2^s into ones of length 2L, so the stages
    // must run in rising order. For 8 points L is 1, 2, 4, and the twiddle turns by π/L per step
    // of m, 45 degrees in the last stage.
    for (int32_t s = 0; s < Log2N; ++s) {
        const int64_t L = int64_t(1) << s;
        const double stepRe = twiddles.Cos[s];
        const double stepIm = Forward ? -twiddles.Sin[s] : twiddles.Sin[s];
        double wRe = 1.0, wIm = 0.0;
        for (int64_t m = 0; m < L; ++m) {
            for (int64_t t = m; t < N; t += 2 * L) {
                const int64_t u = t + L;
                const double bRe = Re[u] * wRe - Im[u] * wIm;
                const double bIm = Re[u] * wIm + Im[u] * wRe;
                // The elements at u are written first because they need the old values at t.
                Re[u] = Re[t] - bRe;
                Im[u] = Im[t] - bIm;
                Re[t] += bRe;
                Im[t] += bIm;
            }
            const double next = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = next;
        }
    }
    // With this factor in both directions, a forward and an inverse transform together give back
    // the input.
    const double scale = 1.0 / std::sqrt(static_cast<double>(N));
    for (int64_t k = 0; k < N; ++k) {
        Re[k] *= scale;
        Im[k] *= scale;
    }
}

void CheckLength(const TDoubleVector& v, int32_t Log2N, const char* routine) {
    // Exponents outside the range pass here because Transform deals with them: it returns at once
    // below 2 and raises above MaxLog2N.
    if (Log2N < 2 || Log2N > MaxLog2N) return;
    if (static_cast<int64_t>(v.size()) < (int64_t(1) << Log2N))
        throw Exception(QStringLiteral("%1: %2 values given for 2^%3 points")
                            .arg(QLatin1String(routine))
                            .arg(v.size())
                            .arg(Log2N));
}

}  // namespace

void FFT(TDoubleVector& Re, TDoubleVector& Im, int32_t Log2N, bool Forward) {
    CheckLength(Re, Log2N, "FFT");
    CheckLength(Im, Log2N, "FFT");
    Transform(Re.data(), Im.data(), Log2N, Forward);
}

void FFTInPlace(int32_t Log2N, double* Re, double* Im, bool Forward) {
    Transform(Re, Im, Log2N, Forward);
}

void AutoCorrelation(TDoubleVector& Data, int32_t Log2N) {
    if (Log2N < 0 || Log2N > MaxLog2N)
        throw Exception(QStringLiteral("AutoCorrelation: 2^%1 points are out of range").arg(Log2N));
    const size_t N = size_t(1) << Log2N;
    if (Data.size() < N)
        throw Exception(QStringLiteral("AutoCorrelation: %1 values given for %2 points")
                            .arg(Data.size())
                            .arg(N));
    TDoubleVector re(Data.begin(), Data.begin() + N), im(N, 0.0);
    FFT(re, im, Log2N, true);
    for (size_t k = 0; k < N; ++k) {
        re[k] = re[k] * re[k] + im[k] * im[k];
        im[k] = 0.0;
    }
    FFT(re, im, Log2N, false);
    // Dividing by lag 0 also cancels the transforms' scaling. Results go to Data, not re, so the
    // divisor re[0] stays intact through the loop.
    for (size_t j = 0; j < N; ++j) Data[j] = re[0] == 0.0 ? 1.0 : re[j] / re[0];
}

void FreeFFTTables() {
    std::lock_guard lock(TablesLock);
    // Drops only the shared reference; a table a thread has taken lives until that thread ends or
    // takes a longer one.
    Tables.reset();
}

}  // namespace zentrel
