#include "imaging/RankBackground.h"

#include "core/ParallelFor.h"
#include "imaging/ImageHelpers.h"
#include "imaging/LargeBuffer.h"
#include "imaging/SortedWindow.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zentrel {

namespace {

// Runs body(begin, end) over disjoint stripes of 0 .. count - 1 on the
// parallel loop; the stripes do not depend on the number of threads.
void ForStripes(int count, const std::function<void(int, int)>& body) {
    const int stripes = std::min(count, 64);
    ParallelFor(stripes, [&](int s) {
        body(static_cast<int>(int64_t(count) * s / stripes),
             static_cast<int>(int64_t(count) * (s + 1) / stripes));
    });
}

// The shape of the image and its plate mask, row-major.
struct TPlane {
    int rows = 0;
    int cols = 0;
    TLargeBuffer<uint8_t> mask;
};

TPlane MakePlane(const TDoubleMatrix& Src, bool RoundMask) {
    TPlane p;
    p.rows = static_cast<int>(Src.size());
    p.cols = p.rows > 0 ? static_cast<int>(Src[0].size()) : 0;
    const TByteMatrix m = MakeMask(RoundMask, p.cols, p.rows);
    p.mask.resize(static_cast<size_t>(p.rows) * p.cols);
    for (int i = 0; i < p.rows; ++i)
        std::copy(m[i].begin(), m[i].end(), p.mask.begin() + static_cast<size_t>(i) * p.cols);
    return p;
}

// Src[i][j] as the filter reads it: missing or non-finite values count as 0.
double SourceValue(const TDoubleMatrix& Src, int i, int j) {
    if (static_cast<size_t>(j) >= Src[i].size()) return 0.0;
    const double v = Src[i][j];
    return std::isfinite(v) ? v : 0.0;
}

// Trimmed 3 x 3 mean of the masked neighbours of every masked pixel: the
// largest and the smallest are dropped when more than two are present.
// Pixels outside the mask get 0.
TLargeBuffer<double> TrimmedSmooth(const TPlane& p, const TDoubleMatrix& Src) {
    TLargeBuffer<double> out(p.mask.size());
    ForStripes(p.rows, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            for (int j = 0; j < p.cols; ++j) {
                double& target = out[static_cast<size_t>(i) * p.cols + j];
                target = 0.0;
                if (!p.mask[static_cast<size_t>(i) * p.cols + j]) continue;
                double sum = 0.0;
                double lo = 0.0;
                double hi = 0.0;
                int n = 0;
                for (int y = std::max(i - 1, 0); y <= std::min(i + 1, p.rows - 1); ++y) {
                    for (int x = std::max(j - 1, 0); x <= std::min(j + 1, p.cols - 1); ++x) {
                        if (!p.mask[static_cast<size_t>(y) * p.cols + x]) continue;
                        const double v = SourceValue(Src, y, x);
                        sum += v;
                        lo = n == 0 ? v : std::min(lo, v);
                        hi = n == 0 ? v : std::max(hi, v);
                        ++n;
                    }
                }
                target = n > 2 ? (sum - hi - lo) / (n - 2) : sum / n;
            }
        }
    });
    return out;
}

// The rank filter along one line of n values: every masked position c gets
// the chosen value of the masked values within c - r .. c + r.
struct TLineRank {
    int r;
    int64_t rank;
    bool meanOfLowest;

    // A window never holds more values than the longer side of the image.
    int Capacity(const TPlane& p) const {
        return static_cast<int>(std::min<int64_t>(2 * int64_t(r) + 1, std::max(p.rows, p.cols)));
    }

    double Pick(const TSortedWindow& w) const {
        const int64_t m = 2 * int64_t(r) + 1;
        const int64_t k = w.Count();
        const int q =
            static_cast<int>(k == m ? rank : Round(double(rank) * double(k - 1) / double(m - 1)));
        return meanOfLowest ? ArrayMean(w.Data(), q) : w.At(q);
    }

    void Run(const double* v, const uint8_t* mask, int n, TSortedWindow& w, double* out) const {
        w.Clear();
        for (int p = 0; p < std::min(r, n); ++p)
            if (mask[p]) w.Insert(v[p]);
        for (int c = 0; c < n; ++c) {
            const int64_t in = int64_t(c) + r;
            const int64_t gone = int64_t(c) - r - 1;
            const bool hasIn = in < n && mask[in];
            const bool hasOut = gone >= 0 && mask[gone];
            if (hasIn && hasOut)
                w.Replace(v[gone], v[in]);
            else if (hasIn)
                w.Insert(v[in]);
            else if (hasOut)
                w.Remove(v[gone]);
            out[c] = mask[c] ? Pick(w) : 0.0;
        }
    }
};

TLargeBuffer<double> RowPass(const TPlane& p, const TLargeBuffer<double>& src, const TLineRank& f) {
    TLargeBuffer<double> out(src.size());
    ForStripes(p.rows, [&](int begin, int end) {
        TSortedWindow w(f.Capacity(p));
        for (int i = begin; i < end; ++i) {
            const size_t at = static_cast<size_t>(i) * p.cols;
            f.Run(&src[at], &p.mask[at], p.cols, w, &out[at]);
        }
    });
    return out;
}

// Columns are handled in blocks: a block is copied out into private lines
// (reading whole row segments), filtered and copied back, so the pass works
// in place.
constexpr int ColumnBlock = 16;

void ColumnPass(const TPlane& p, TLargeBuffer<double>& values, const TLineRank& f) {
    const int blocks = (p.cols + ColumnBlock - 1) / ColumnBlock;
    ForStripes(blocks, [&](int begin, int end) {
        TSortedWindow w(f.Capacity(p));
        const size_t n = p.rows;
        TLargeBuffer<double> lines(n * ColumnBlock);
        std::vector<uint8_t> masks(n * ColumnBlock);
        TLargeBuffer<double> results(n * ColumnBlock);
        for (int b = begin; b < end; ++b) {
            const int c0 = b * ColumnBlock;
            const int width = std::min(ColumnBlock, p.cols - c0);
            for (size_t i = 0; i < n; ++i) {
                const size_t at = i * p.cols + c0;
                for (int c = 0; c < width; ++c) {
                    lines[c * n + i] = values[at + c];
                    masks[c * n + i] = p.mask[at + c];
                }
            }
            for (int c = 0; c < width; ++c)
                f.Run(&lines[c * n], &masks[c * n], p.rows, w, &results[c * n]);
            for (size_t i = 0; i < n; ++i) {
                const size_t at = i * p.cols + c0;
                for (int c = 0; c < width; ++c) values[at + c] = results[c * n + i];
            }
        }
    });
}

TByteMatrix RoundedImage(const TDoubleMatrix& Src) {
    TByteMatrix result(Src.size());
    for (size_t i = 0; i < Src.size(); ++i) {
        result[i].resize(Src[i].size());
        std::transform(Src[i].begin(), Src[i].end(), result[i].begin(), RoundToByte);
    }
    return result;
}

// Stretches the masked values of out from their range onto 0..255; pixels
// outside the mask become 255 (or 127 when the range is flat).
TByteMatrix Stretch(const TPlane& p, const TLargeBuffer<double>& out) {
    double lo = 0.0;
    double hi = 0.0;
    bool any = false;
    for (size_t k = 0; k < out.size(); ++k) {
        if (!p.mask[k]) continue;
        lo = any ? std::min(lo, out[k]) : out[k];
        hi = any ? std::max(hi, out[k]) : out[k];
        any = true;
    }
    TByteMatrix result(p.rows, TByteVector(p.cols));
    const bool flat = lo == hi;
    ForStripes(p.rows, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const size_t at = static_cast<size_t>(i) * p.cols;
            for (int j = 0; j < p.cols; ++j) {
                if (!p.mask[at + j])
                    result[i][j] = flat ? 127 : 255;
                else if (flat)
                    result[i][j] = RoundToByte(lo);
                else
                    result[i][j] = RoundToByte((out[at + j] - lo) * 255.0 / (hi - lo));
            }
        }
    });
    return result;
}

}  // namespace

TByteMatrix RankBackground(bool RoundMask, const TDoubleMatrix& Src, int HalfWidth, int Rank,
                           bool ReturnBackground, bool MeanOfLowest) {
    if (HalfWidth <= 0) return RoundedImage(Src);
    const TPlane plane = MakePlane(Src, RoundMask);
    const TLineRank filter{HalfWidth, std::clamp<int64_t>(Rank, 0, 2 * int64_t(HalfWidth)),
                                 MeanOfLowest};
    TLargeBuffer<double> smoothed = TrimmedSmooth(plane, Src);
    TLargeBuffer<double> out = RowPass(plane, smoothed, filter);
    ColumnPass(plane, out, filter);
    if (!ReturnBackground) {
        for (size_t k = 0; k < out.size(); ++k) out[k] = smoothed[k] - out[k];
    }
    smoothed = {};
    return Stretch(plane, out);
}

}  // namespace zentrel
