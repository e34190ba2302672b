#include "imaging/filters/RankBackground.h"

#include "core/threads/ParallelFor.h"
#include "imaging/filters/ImageHelpers.h"
#include "platform/numerics/LargeBuffer.h"
#include "imaging/filters/SortedWindow.h"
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

    // Slides the window along a line of n values stored stride apart and
    // calls take(c, w) at every masked position c.
    template <typename Take>
    void Run(const double* v, const uint8_t* mask, int n, size_t stride, TSortedWindow& w,
             Take take) const {
        w.Clear();
        for (int p = 0; p < std::min(r, n); ++p)
            if (mask[p * stride]) w.Insert(v[p * stride]);
        for (int c = 0; c < n; ++c) {
            const int64_t in = int64_t(c) + r;
            const int64_t gone = int64_t(c) - r - 1;
            const bool hasIn = in < n && mask[in * stride];
            const bool hasOut = gone >= 0 && mask[gone * stride];
            if (hasIn && hasOut)
                w.Replace(v[gone * stride], v[in * stride]);
            else if (hasIn)
                w.Insert(v[in * stride]);
            else if (hasOut)
                w.Remove(v[gone * stride]);
            if (mask[c * stride]) take(c, w);
        }
    }
};

// The rank filter along the rows; pixels outside the mask get 0.
TLargeBuffer<double> RowPass(const TPlane& p, const TLargeBuffer<double>& src, const TLineRank& f) {
    TLargeBuffer<double> out(src.size());
    ForStripes(p.rows, [&](int begin, int end) {
        TSortedWindow w(f.Capacity(p));
        for (int i = begin; i < end; ++i) {
            double* row = &out[static_cast<size_t>(i) * p.cols];
            std::fill(row, row + p.cols, 0.0);
            const size_t at = static_cast<size_t>(i) * p.cols;
            f.Run(&src[at], &p.mask[at], p.cols, 1, w,
                  [&](int c, const TSortedWindow& win) { row[c] = f.Pick(win); });
        }
    });
    return out;
}

// The rank filter down the columns of the row-pass result gives the
// background; each masked pixel of smoothed becomes the background or the
// smoothed value minus it. A stripe of neighbouring columns shares its cache
// lines, so the column walk reads from cache.
void ColumnPass(const TPlane& p, const TLargeBuffer<double>& rowPass, const TLineRank& f,
                bool ReturnBackground, TLargeBuffer<double>& smoothed) {
    ForStripes(p.cols, [&](int begin, int end) {
        TSortedWindow w(f.Capacity(p));
        for (int j = begin; j < end; ++j) {
            f.Run(&rowPass[j], &p.mask[j], p.rows, p.cols, w, [&](int i, const TSortedWindow& win) {
                const double background = f.Pick(win);
                double& target = smoothed[static_cast<size_t>(i) * p.cols + j];
                target = ReturnBackground ? background : target - background;
            });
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
    TLargeBuffer<double> out = TrimmedSmooth(plane, Src);
    {
        const TLargeBuffer<double> rowPass = RowPass(plane, out, filter);
        ColumnPass(plane, rowPass, filter, ReturnBackground, out);
    }
    return Stretch(plane, out);
}

}  // namespace zentrel
