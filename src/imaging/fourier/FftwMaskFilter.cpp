#include "imaging/fourier/FftwMaskFilter.h"

#include "core/threads/ParallelFor.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zentrel {

namespace {

struct FftwFree {
    void operator()(double* p) const { fftw_free(p); }
};
using TFftwBuffer = std::unique_ptr<double[], FftwFree>;

// Doubles per row of the in-place real transform: Cols reals padded to the
// Cols div 2 + 1 complex values of the half spectrum.
size_t RowStride(int32_t Cols) {
    return 2 * (static_cast<size_t>(Cols) / 2 + 1);
}

TFftwBuffer NewBuffer(int32_t Rows, int32_t Cols) {
    const size_t n = static_cast<size_t>(Rows) * RowStride(Cols);
    TFftwBuffer buffer(fftw_alloc_real(n));
    if (!buffer) throw std::bad_alloc();
    return buffer;
}

struct TPlans {
    fftw_plan Forward = nullptr;
    fftw_plan Inverse = nullptr;
};

// The in-place forward and inverse plans of every grid size used so far,
// and the buffers of finished filters, kept for the next filter of the same
// size: a fresh buffer of a plate image's size costs more in page faults
// than the transforms themselves. At most KeptBuffers are kept per size.
//
// FFTW's planner is not thread-safe, so plans are made under the lock;
// running a plan on new arrays (fftw_execute_dft_*) is, from any thread.
// Plans are made on a buffer from fftw_malloc, so every buffer from
// NewBuffer has the alignment they were made for.
class TPlanCache {
public:
    static TPlanCache& Instance() {
        static TPlanCache cache;
        return cache;
    }

    TPlans Plans(int32_t Rows, int32_t Cols) {
        std::lock_guard guard(FLock);
        TSize& size = FSizes[{Rows, Cols}];
        if (!size.Plans.Forward) {
            fftw_plan_with_nthreads(Threads(Rows, Cols));
            TFftwBuffer scratch = NewBuffer(Rows, Cols);
            auto* spectrum = reinterpret_cast<fftw_complex*>(scratch.get());
            size.Plans.Forward = fftw_plan_dft_r2c_2d(Rows, Cols, scratch.get(), spectrum, FFTW_ESTIMATE);
            size.Plans.Inverse = fftw_plan_dft_c2r_2d(Rows, Cols, spectrum, scratch.get(), FFTW_ESTIMATE);
            size.Spare.push_back(std::move(scratch));
        }
        return size.Plans;
    }

    TFftwBuffer TakeBuffer(int32_t Rows, int32_t Cols) {
        {
            std::lock_guard guard(FLock);
            std::vector<TFftwBuffer>& spare = FSizes[{Rows, Cols}].Spare;
            if (!spare.empty()) {
                TFftwBuffer buffer = std::move(spare.back());
                spare.pop_back();
                return buffer;
            }
        }
        return NewBuffer(Rows, Cols);
    }

    void ReturnBuffer(int32_t Rows, int32_t Cols, TFftwBuffer buffer) {
        std::lock_guard guard(FLock);
        std::vector<TFftwBuffer>& spare = FSizes[{Rows, Cols}].Spare;
        if (spare.size() < KeptBuffers) spare.push_back(std::move(buffer));
    }

private:
    static constexpr size_t KeptBuffers = 2;

    struct TSize {
        TPlans Plans;
        std::vector<TFftwBuffer> Spare;
    };

    TPlanCache() { fftw_init_threads(); }

    // One thread per logical processor for large grids; small ones run on
    // the caller's thread alone, where starting threads would cost more
    // than the transform.
    static int Threads(int32_t Rows, int32_t Cols) {
        constexpr int64_t PointsPerThread = 1 << 16;
        const int64_t wanted = static_cast<int64_t>(Rows) * Cols / PointsPerThread;
        const int64_t processors = std::max(1u, std::thread::hardware_concurrency());
        return static_cast<int>(std::clamp<int64_t>(wanted, 1, processors));
    }

    std::mutex FLock;
    std::map<std::pair<int32_t, int32_t>, TSize> FSizes;
};

// The Gaussian factor of every frequency index of a side of n points:
// exp(-(k/sigma)²/2) with k folded to min(k, n - k); 1 for a sigma that is
// not positive. Nyquist is true for the middle index of an even side.
struct TAxisFactors {
    std::vector<double> Factor;
    std::vector<bool> Nyquist;
};

TAxisFactors AxisFactors(int32_t n, int32_t count, int32_t sigma) {
    TAxisFactors axis{std::vector<double>(count, 1.0), std::vector<bool>(count, false)};
    for (int32_t k = 0; k < count; ++k) {
        const int32_t folded = std::min(k, n - k);
        axis.Nyquist[k] = n % 2 == 0 && k == n / 2;
        if (sigma > 0) {
            const double u = double(folded) / sigma;
            axis.Factor[k] = std::exp(-u * u / 2.0);
        }
    }
    return axis;
}

// The half spectrum (Rows x Cols div 2 + 1 complex values) times the mask.
void ApplyMask(double* buffer, int32_t Rows, int32_t Cols, const TFftwMaskFilter& Filter) {
    const int32_t half = Cols / 2 + 1;
    const TAxisFactors x = AxisFactors(Cols, half, Filter.SigmaX);
    const TAxisFactors y = AxisFactors(Rows, Rows, Filter.SigmaY);
    const bool flat = Filter.SigmaX <= 0 && Filter.SigmaY <= 0;
    const bool high = Filter.Pass == TSpectrumPass::HighPass;
    const size_t stride = RowStride(Cols);
    ParallelFor(Rows, [&](int i) {
        double* row = buffer + static_cast<size_t>(i) * stride;
        for (int32_t j = 0; j < half; ++j) {
            double m = 0.0;
            if (!y.Nyquist[i] && !x.Nyquist[j]) {
                const double g = y.Factor[i] * x.Factor[j];
                m = flat ? 1.0 : high ? 1.0 - g : g;
            }
            row[2 * j] *= m;
            row[2 * j + 1] *= m;
        }
    });
}

}  // namespace

TDoubleMatrix FilterOnGrid(const TDoubleMatrix& M, int32_t Rows, int32_t Cols, const TFftwMaskFilter& Filter) {
    const int32_t rows = static_cast<int32_t>(M.size()), cols = static_cast<int32_t>(M[0].size());
    const size_t stride = RowStride(Cols);
    TPlanCache& cache = TPlanCache::Instance();
    const TPlans plans = cache.Plans(Rows, Cols);
    TFftwBuffer buffer = cache.TakeBuffer(Rows, Cols);
    double* data = buffer.get();
    auto* spectrum = reinterpret_cast<fftw_complex*>(data);
    ParallelFor(Rows, [&](int i) {
        double* row = data + static_cast<size_t>(i) * stride;
        const auto filled = i < rows ? std::copy(M[i].begin(), M[i].end(), row) : row;
        std::fill(filled, row + stride, 0.0);
    });
    fftw_execute_dft_r2c(plans.Forward, data, spectrum);
    ApplyMask(data, Rows, Cols, Filter);
    fftw_execute_dft_c2r(plans.Inverse, spectrum, data);

    // FFTW's inverse is unnormalised.
    const double scale = 1.0 / (static_cast<double>(Rows) * Cols);
    TDoubleMatrix result(rows);
    ParallelFor(rows, [&](int i) {
        const double* row = data + static_cast<size_t>(i) * stride;
        result[i].resize(cols);
        double* out = result[i].data();
        for (int32_t j = 0; j < cols; ++j) {
            const double v = row[j] * scale;
            out[j] = Filter.ClipNegative && v < 0.0 ? 0.0 : v;
        }
    });
    cache.ReturnBuffer(Rows, Cols, std::move(buffer));
    return result;
}

}  // namespace zentrel
