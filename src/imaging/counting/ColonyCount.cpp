#include "imaging/counting/ColonyCount.h"

#include "core/threads/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zentrel {

namespace {

int32_t Rows(const TDoubleMatrix& M) { return static_cast<int32_t>(M.size()); }
int32_t Cols(const TDoubleMatrix& M) { return M.empty() ? 0 : static_cast<int32_t>(M[0].size()); }

}  // namespace

// ---- TPeak ----

int32_t TPeak::Add(int32_t x, int32_t y) {
    Border.push_back(TPoint{x, y});
    return Area() - 1;
}

double TPeak::PseudoRadius() const { return std::sqrt(Area() / std::numbers::pi); }

double TPeak::Mass(const TDoubleMatrix& M) const {
    double sum = 0.0;
    for (const TPoint& p : Border) sum += M[p.Y][p.X];
    return sum;
}

double TPeak::Radius(const TIntMatrix& Avail) const {
    if (Border.empty()) return 0.0;
    int32_t left = X, right = X, top = Y, bottom = Y;
    for (const TPoint& p : Border) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    double d = std::min({right - X, X - left, bottom - Y, Y - top});
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (Avail[y][x] != ID) d = std::min(d, std::hypot(x - X, y - Y));
    return std::max(d, 1.0);
}

void TPeak::DropLostMembers(const TIntMatrix& Avail) {
    std::erase_if(Border, [&](const TPoint& p) { return Avail[p.Y][p.X] != ID; });
}

bool TPeak::Nip(const TDoubleMatrix& Map, TIntMatrix& Avail, TIntVector& Weights, double cutoff) {
    DropLostMembers(Avail);
    const int32_t n = Area();
    const int32_t rows = Rows(Map), cols = Cols(Map);
    const int32_t* weight = Weights.data();
    bool claimed = false;
    for (int32_t k = 0; k < n; ++k) {
        const TPoint m = Border[static_cast<size_t>(k)];
        const double b = Map[m.Y][m.X];
        const int32_t top = std::max(m.Y - 1, 0), bottom = std::min(m.Y + 1, rows - 1);
        // The rows around the member, looked up once; the neighbours are
        // visited column by column, each column from the top.
        int32_t* owners[3];
        const double* heights[3];
        for (int32_t j = top; j <= bottom; ++j) {
            owners[j - top] = Avail[static_cast<size_t>(j)].data();
            heights[j - top] = Map[static_cast<size_t>(j)].data();
        }
        for (int32_t i = std::max(m.X - 1, 0); i <= std::min(m.X + 1, cols - 1); ++i)
            for (int32_t r = 0; r <= bottom - top; ++r) {
                int32_t& c = owners[r][i];
                // Free, or another colony's whose weight n reaches.
                if (c == ID || c < -1 || (c >= 0 && n < weight[c])) continue;
                const double v = heights[r][i];
                if (!(cutoff < v && v < b)) continue;
                Border.push_back(TPoint{i, top + r});
                c = ID;
                claimed = true;
            }
    }
    if (!claimed) {
        Done = true;
        return true;
    }
    Weights[static_cast<size_t>(ID)] = Area();
    return false;
}

// ---- TPeakList ----

int32_t TPeakList::Add(const TPoint& p) {
    TPeak& peak = FItems.emplace_back(Count());
    peak.X = p.X;
    peak.Y = p.Y;
    return Count() - 1;
}

TDoubleVector TPeakList::AreaVector() const {
    TDoubleVector v;
    for (const TPeak& p : FItems) v.push_back(p.Area());
    return v;
}

TDoubleVector TPeakList::MassVector(const TDoubleMatrix& M) const {
    TDoubleVector v;
    for (const TPeak& p : FItems) v.push_back(p.Mass(M));
    return v;
}

TDoubleVector TPeakList::HeightVector(const TDoubleMatrix& M) const {
    TDoubleVector v;
    for (const TPeak& p : FItems) v.push_back(M[p.Y][p.X]);
    return v;
}

TDoubleVector TPeakList::PseudoRadiusVector() const {
    TDoubleVector v;
    for (const TPeak& p : FItems) v.push_back(p.PseudoRadius());
    return v;
}

// ---- TPitList ----

int32_t TPitList::Add(int32_t x, int32_t y) {
    FItems.push_back(TPoint{x, y});
    return Count() - 1;
}

namespace {

// One band of rows [y0, y1] of the nearest-pit map under construction: -1
// marks a cell not yet filled. Fills count the cells they filled.
struct TBandFill {
    TIntMatrix& N;
    int32_t cols, y0, y1;

    int32_t Fill(int32_t x, int32_t y, int32_t pit) {
        int32_t& f = N[static_cast<size_t>(y)][static_cast<size_t>(x)];
        if (f >= 0) return 0;
        f = pit;
        return 1;
    }
    // Fills the free cells of the band on the square ring at Chebyshev
    // distance r around (x, y). The cells are the ring's own, so their order
    // does not matter: the two sides are filled a row at a time.
    int32_t Ring(int32_t x, int32_t y, int32_t r, int32_t pit) {
        int32_t filled = 0;
        const int32_t x0 = std::max(0, x - r), x1 = std::min(cols - 1, x + r);
        for (int32_t row : {y - r, y + r}) {
            if (row < y0 || row > y1) continue;
            int32_t* cells = N[static_cast<size_t>(row)].data();
            for (int32_t c = x0; c <= x1; ++c)
                if (cells[c] < 0) cells[c] = pit, ++filled;
        }
        const int32_t first = std::max(y0, y - r + 1), last = std::min(y1, y + r - 1);
        const bool left = x - r >= 0, right = x + r < cols;
        for (int32_t row = first; row <= last; ++row) {
            int32_t* cells = N[static_cast<size_t>(row)].data();
            if (left && cells[x - r] < 0) cells[x - r] = pit, ++filled;
            if (right && cells[x + r] < 0) cells[x + r] = pit, ++filled;
        }
        return filled;
    }
};

// The nearest pits of the band's cells. Rings grow round by round, the pits
// of a round in list order, so each cell goes to the nearest pit and the
// earliest of equally near ones. A pit joins in the round its ring first
// reaches the band's rows, and leaves after a round in which it filled
// nothing: every cell of the band nearest to a pit has a neighbour one step
// closer to it in the band that is nearest to it too, down to the round it
// joined. The band is done when all its cells are filled.
void FillBand(TBandFill& band, const std::vector<TPoint>& pits, const std::vector<int32_t>& onMap) {
    std::vector<std::pair<int32_t, int32_t>> joining;  // (round, pit), in that order
    for (int32_t k : onMap) {
        const int32_t y = pits[static_cast<size_t>(k)].Y;
        joining.push_back({y < band.y0 ? band.y0 - y : y > band.y1 ? y - band.y1 : 0, k});
    }
    std::sort(joining.begin(), joining.end());
    int64_t free = int64_t{band.y1 - band.y0 + 1} * band.cols;
    std::vector<int32_t> active, round, still;
    size_t next = 0;
    for (int32_t r = 0; free > 0 && (!active.empty() || next < joining.size()); ++r) {
        if (active.empty()) r = std::max(r, joining[next].first);
        round.clear();
        const size_t from = next;
        while (next < joining.size() && joining[next].first == r) ++next;
        auto newcomer = [&](size_t i) { return joining[i].second; };
        size_t a = 0, j = from;
        while (a < active.size() || j < next)
            round.push_back(j == next || (a < active.size() && active[a] < newcomer(j)) ? active[a++] : newcomer(j++));
        still.clear();
        for (int32_t k : round) {
            const TPoint& p = pits[static_cast<size_t>(k)];
            const int32_t filled = r == 0 ? band.Fill(p.X, p.Y, k) : band.Ring(p.X, p.Y, r, k);
            free -= filled;
            if (filled > 0) still.push_back(k);
        }
        active.swap(still);
    }
}

}  // namespace

void TPitList::NearestPits(TIntMatrix& Nearest, int32_t bandRows) const {
    const int32_t rows = static_cast<int32_t>(Nearest.size());
    const int32_t cols = rows ? static_cast<int32_t>(Nearest[0].size()) : 0;
    std::vector<int32_t> onMap;
    for (int32_t k = 0; k < Count(); ++k) {
        const TPoint& p = FItems[static_cast<size_t>(k)];
        if (p.X >= 0 && p.Y >= 0 && p.X < cols && p.Y < rows) onMap.push_back(k);
    }
    bandRows = std::max(bandRows, 1);
    ParallelFor((rows + bandRows - 1) / bandRows, [&](int b) {
        TBandFill band{Nearest, cols, b * bandRows, std::min(rows, (b + 1) * bandRows) - 1};
        for (int32_t i = band.y0; i <= band.y1; ++i) std::fill(Nearest[i].begin(), Nearest[i].end(), -1);
        if (!onMap.empty()) FillBand(band, FItems, onMap);
    });
}

TDoubleMatrix TPitList::Surface(const TDoubleMatrix& M) const {
    const int32_t rows = Rows(M), cols = Cols(M);
    TIntMatrix nearest(static_cast<size_t>(rows), TIntVector(static_cast<size_t>(cols)));
    NearestPits(nearest);
    TDoubleMatrix S(static_cast<size_t>(rows), TDoubleVector(static_cast<size_t>(cols), 0.0));
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j)
            if (const int32_t k = nearest[i][j]; k >= 0) {
                const TPoint& p = FItems[static_cast<size_t>(k)];
                S[i][j] = M[p.Y][p.X];
            }
    return S;
}

}  // namespace zentrel
