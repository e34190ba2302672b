#include "imaging/counting/ColonyCount.h"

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

bool TPeak::CanClaim(int32_t c, const TIntVector& Weights, int32_t n) const {
    return c == -1 || (c >= 0 && c != ID && n >= Weights[static_cast<size_t>(c)]);
}

bool TPeak::Nip(const TDoubleMatrix& Map, TIntMatrix& Avail, TIntVector& Weights, double cutoff) {
    DropLostMembers(Avail);
    const int32_t n = Area();
    const int32_t rows = Rows(Map), cols = Cols(Map);
    bool claimed = false;
    for (int32_t k = 0; k < n; ++k) {
        const TPoint m = Border[k];
        const double b = Map[m.Y][m.X];
        const int32_t top = std::max(m.Y - 1, 0), bottom = std::min(m.Y + 1, rows - 1);
        for (int32_t i = std::max(m.X - 1, 0); i <= std::min(m.X + 1, cols - 1); ++i)
            for (int32_t j = top; j <= bottom; ++j) {
                int32_t& c = Avail[j][i];
                if (!CanClaim(c, Weights, n)) continue;
                const double v = Map[j][i];
                if (!(cutoff < v && v < b)) continue;
                Border.push_back(TPoint{i, j});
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

// The nearest-pit map under construction: -1 marks a cell not yet filled.
struct TRingFill {
    TIntMatrix& N;
    int32_t rows, cols;

    bool Fill(int32_t x, int32_t y, int32_t pit) {
        int32_t& f = N[y][x];
        if (f >= 0) return false;
        f = pit;
        return true;
    }
    // Fills the free cells of the square ring at Chebyshev distance r around
    // (x, y); true when it filled one. The cells are the ring's own, so their
    // order does not matter: the two sides are filled a row at a time, each
    // row found once.
    bool Ring(int32_t x, int32_t y, int32_t r, int32_t pit) {
        bool any = false;
        const int32_t x0 = std::max(0, x - r), x1 = std::min(cols - 1, x + r);
        for (int32_t row : {y - r, y + r})
            if (row >= 0 && row < rows)
                for (int32_t c = x0; c <= x1; ++c) any |= Fill(c, row, pit);
        const int32_t y0 = std::max(0, y - r + 1), y1 = std::min(rows - 1, y + r - 1);
        const bool left = x - r >= 0, right = x + r < cols;
        for (int32_t row = y0; row <= y1; ++row) {
            int32_t* cells = N[row].data();
            if (left && cells[x - r] < 0) cells[x - r] = pit, any = true;
            if (right && cells[x + r] < 0) cells[x + r] = pit, any = true;
        }
        return any;
    }
};

}  // namespace

void TPitList::NearestPits(TIntMatrix& Nearest) const {
    const int32_t rows = static_cast<int32_t>(Nearest.size());
    const int32_t cols = rows ? static_cast<int32_t>(Nearest[0].size()) : 0;
    for (TIntVector& row : Nearest) std::fill(row.begin(), row.end(), -1);
    TRingFill fill{Nearest, rows, cols};
    // A pit whose ring filled nothing can fill nothing farther out: every cell
    // nearest to it has a neighbour one step closer that is nearest to it too.
    // So such pits are dropped, which keeps the rings from sweeping the whole
    // image around every pit.
    std::vector<int32_t> active;
    for (int32_t k = 0; k < Count(); ++k) {
        const TPoint& p = FItems[static_cast<size_t>(k)];
        if (p.X < 0 || p.Y < 0 || p.X >= cols || p.Y >= rows) continue;
        if (fill.Fill(p.X, p.Y, k)) active.push_back(k);
    }
    for (int32_t r = 1; !active.empty(); ++r) {
        std::vector<int32_t> still;
        for (int32_t k : active) {
            const TPoint& p = FItems[static_cast<size_t>(k)];
            if (fill.Ring(p.X, p.Y, r, k)) still.push_back(k);
        }
        active.swap(still);
    }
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
