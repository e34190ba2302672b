#include "imaging/filters/Filters.h"

#include "core/threads/UMultiThread.h"
#include "platform/Rounding.h"

#include <functional>
#include <limits>
#include <vector>

namespace zentrel {

void TSlidingByteSum::Init(const uint8_t* aParent, int lbound, int ubound, int aSize) {
    TSlidingArray::Init(aParent, lbound, ubound, aSize);
    Sum = 0;
    for (int k = Tail; k <= Head; ++k) Sum += Element(k);
}

void TSlidingByteRank::Init(const uint8_t* aParent, int lbound, int ubound, int aSize) {
    TSlidingArray::Init(aParent, lbound, ubound, aSize);
    fRank = aSize / 5;
    Histo.fill(0);
    fCursor = 0;
    fBelow = 0;
    for (int k = Tail; k <= Head; ++k) ++Histo[Element(k)];
}

int TSlidingByteRank::CurrentValue() const {
    // Move the cursor to the smallest g with fBelow < fRank <= fBelow + Histo[g].
    while (fCursor > 0 && fBelow >= fRank) {
        --fCursor;
        fBelow -= Histo[fCursor];
    }
    while (fCursor < 255 && fBelow + Histo[fCursor] < fRank) {
        fBelow += Histo[fCursor];
        ++fCursor;
    }
    return fCursor;
}

namespace {

// Runs body(first, end) on the pool, each worker over its own share of
// consecutive lines.
void RunLines(TMultiThread& pool, int count, const std::function<void(int, int)>& body) {
    pool.Process(
        [&](int, int Index, int Size, std::atomic<int>& Count, std::atomic<bool>&) {
            body(Index, Index + Size);
            Count += Size;
        },
        nullptr, count);
}

// A rows x cols byte image, row-major.
struct TBytePlane {
    int rows = 0;
    int cols = 0;
    std::vector<uint8_t> v;

    uint8_t* Row(int i) { return v.data() + static_cast<size_t>(i) * cols; }
    const uint8_t* Row(int i) const { return v.data() + static_cast<size_t>(i) * cols; }
};

TBytePlane ToPlane(const TByteMatrix& m, int rows, int cols) {
    TBytePlane p{rows, cols, std::vector<uint8_t>(static_cast<size_t>(rows) * cols, 0)};
    for (int i = 0; i < std::min(rows, static_cast<int>(m.size())); ++i)
        std::copy_n(m[i].begin(), std::min(cols, static_cast<int>(m[i].size())), p.Row(i));
    return p;
}

TByteMatrix ToMatrix(const TBytePlane& p) {
    TByteMatrix m(p.rows);
    for (int i = 0; i < p.rows; ++i) m[i].assign(p.Row(i), p.Row(i) + p.cols);
    return m;
}

// How a pass filters one line: its window kind, length and rank.
struct TLineFilter {
    bool rank;
    int length;
    int rankCount;

    template <typename Window>
    void RunWith(Window& w, const uint8_t* line, int start, int end, uint8_t* out) const {
        w.Init(line, start, end, length);
        if constexpr (std::is_same_v<Window, TSlidingByteRank>) w.SetRank(rankCount);
        for (int p = start; p <= end; ++p) {
            w.Next();
            if constexpr (std::is_same_v<Window, TSlidingByteRank>)
                out[p] = static_cast<uint8_t>(w.CurrentValue());
            else
                out[p] = static_cast<uint8_t>(w.Mean());
        }
    }

    // Filters the first unbroken run of mask pixels of the line into out.
    void Run(const uint8_t* line, const uint8_t* mask, int n, uint8_t* out) const {
        int start = 0;
        while (start < n && !mask[start]) ++start;
        if (start == n) return;
        int end = start;
        while (end + 1 < n && mask[end + 1]) ++end;
        if (rank) {
            TSlidingByteRank w;
            RunWith(w, line, start, end, out);
        } else {
            TSlidingByteSum w;
            RunWith(w, line, start, end, out);
        }
    }
};

void RowPass(TMultiThread& pool, const TBytePlane& src, const TBytePlane& mask,
             const TLineFilter& f, TBytePlane& dst) {
    RunLines(pool, src.rows, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) f.Run(src.Row(i), mask.Row(i), src.cols, dst.Row(i));
    });
}

// Columns go in blocks that are copied out into private lines, so a column
// pass may write into the plane it reads.
constexpr int ColumnBlock = 32;

void ColumnPass(TMultiThread& pool, const TBytePlane& src, const TBytePlane& mask,
                const TLineFilter& f, TBytePlane& dst) {
    const int blocks = (src.cols + ColumnBlock - 1) / ColumnBlock;
    RunLines(pool, blocks, [&](int begin, int end) {
        const size_t n = src.rows;
        std::vector<uint8_t> lines(n * ColumnBlock), masks(n * ColumnBlock), out(n * ColumnBlock);
        for (int b = begin; b < end; ++b) {
            const int c0 = b * ColumnBlock;
            const int width = std::min(ColumnBlock, src.cols - c0);
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < width; ++c) {
                    lines[c * n + i] = src.Row(i)[c0 + c];
                    masks[c * n + i] = mask.Row(i)[c0 + c];
                    out[c * n + i] = dst.Row(i)[c0 + c];
                }
            }
            for (int c = 0; c < width; ++c) f.Run(&lines[c * n], &masks[c * n], src.rows, &out[c * n]);
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < width; ++c) dst.Row(i)[c0 + c] = out[c * n + i];
        }
    });
}

// The background estimate of image inside mask.
TBytePlane EstimateBackground(const TBytePlane& image, const TBytePlane& mask, int FilterSize,
                              int RankPercent) {
    const int64_t rankCount = int64_t(FilterSize) * RankPercent / 100;
    const TLineFilter rank{true, FilterSize,
                           static_cast<int>(std::clamp<int64_t>(rankCount, 0, FilterSize))};
    // A filter size of 1 would give an empty mean window: it keeps one pixel.
    const TLineFilter mean{false, std::max(FilterSize / 2, 1), 0};
    TBytePlane T{image.rows, image.cols, std::vector<uint8_t>(image.v.size(), 0)};
    TBytePlane G = T;
    TMultiThread pool(0);  // one worker per logical processor
    RowPass(pool, image, mask, rank, T);
    ColumnPass(pool, T, mask, rank, T);
    RowPass(pool, T, mask, mean, G);
    ColumnPass(pool, G, mask, mean, G);
    return G;
}

// Subtracts the background inside the mask (when there is one) and stretches
// the masked values from their range onto 0..255.
void SubtractAndStretch(TBytePlane& image, const TBytePlane& mask, const TBytePlane* background) {
    int lo = 255;
    int hi = 0;
    for (size_t k = 0; k < image.v.size(); ++k) {
        if (!mask.v[k]) continue;
        if (background) {
            const uint8_t bg = background->v[k];
            image.v[k] = bg < image.v[k] ? image.v[k] - bg : 0;
        }
        lo = std::min<int>(lo, image.v[k]);
        hi = std::max<int>(hi, image.v[k]);
    }
    if (lo == hi) return;
    for (size_t k = 0; k < image.v.size(); ++k)
        if (mask.v[k]) image.v[k] = RoundToByte((image.v[k] - lo) * 255.0 / (hi - lo));
}

}  // namespace

void TFilterBackground::Filter(TByteMatrix& mat, int FilterSize, const TByteMatrix& aMask,
                               int aRankPercent) {
    Mask = aMask;
    filtersize = FilterSize;
    RankPercent = aRankPercent;
    Background.clear();
    const int rows = static_cast<int>(mat.size());
    const int cols = rows > 0 ? static_cast<int>(mat[0].size()) : 0;
    TBytePlane image = ToPlane(mat, rows, cols);
    // Pixels beyond the given mask, or beyond a short row of mat, lie outside.
    TBytePlane mask = ToPlane(aMask, rows, cols);
    for (int i = 0; i < rows; ++i)
        std::fill(mask.Row(i) + std::min(cols, static_cast<int>(mat[i].size())), mask.Row(i) + cols, 0);
    TBytePlane background;
    if (FilterSize > 0) {
        background = EstimateBackground(image, mask, FilterSize, aRankPercent);
        Background = ToMatrix(background);
    }
    SubtractAndStretch(image, mask, FilterSize > 0 ? &background : nullptr);
    for (int i = 0; i < rows; ++i)
        std::copy_n(image.Row(i), mat[i].size() < size_t(cols) ? mat[i].size() : size_t(cols),
                    mat[i].begin());
}

}  // namespace zentrel
