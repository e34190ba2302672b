#include "cameras/acquisition/USalesman.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Rounding.h"

namespace zentrel {

float EuclideanDist(const TPointDouble& p1, const TPointDouble& p2) {
    return static_cast<float>(std::hypot(p1.X - p2.X, p1.Y - p2.Y));
}

void TSalesman::Start(double ax, double ay, TPointDoubleList& apl, TOnDist DistFunc) {
    OnDist = DistFunc ? std::move(DistFunc) : TOnDist(EuclideanDist);
    TPointDoubleVector stops;
    stops.reserve(static_cast<size_t>(apl.Count()) + 1);
    stops.emplace_back(ax, ay);
    stops.insert(stops.end(), apl.begin(), apl.end());
    FillDistances(stops);

    std::vector<int> order = NearestNeighbour();
    TwoOpt(order);

    int64_t length = 0;
    for (size_t k = 1; k < order.size(); ++k)
        length += distances[static_cast<size_t>(order[k])][static_cast<size_t>(order[k - 1])];
    traveldist = static_cast<double>(length) / 100.0;

    Travel.clear();
    apl.Clear();
    for (size_t k = 1; k < order.size(); ++k) {
        const TPointDouble& stop = stops[static_cast<size_t>(order[k])];
        apl.Add(stop);
        Travel.push_back(stop);
    }
}

// One call of OnDist per unordered pair (higher stop first), used both ways.
void TSalesman::FillDistances(const TPointDoubleVector& stops) {
    const size_t count = stops.size();
    distances.assign(count, std::vector<int>(count, 0));
    for (size_t i = 1; i < count; ++i) {
        for (size_t j = 0; j < i; ++j) {
            const int d = RoundToInt32(static_cast<double>(OnDist(stops[i], stops[j])) * 100.0);
            distances[i][j] = d;
            distances[j][i] = d;
        }
    }
}

// From stop 0, always to the nearest unvisited stop; ties go to the lowest stop.
std::vector<int> TSalesman::NearestNeighbour() const {
    const size_t count = distances.size();
    std::vector<int> order(count, 0);
    std::vector<bool> visited(count, false);
    visited[0] = true;
    size_t current = 0;
    for (size_t k = 1; k < count; ++k) {
        size_t next = 0;
        for (size_t stop = 1; stop < count; ++stop) {
            if (visited[stop]) continue;
            if (next == 0 || distances[current][stop] < distances[current][next]) next = stop;
        }
        order[k] = static_cast<int>(next);
        visited[next] = true;
        current = next;
    }
    return order;
}

// Best-improvement 2-opt on the open path: each pass reverses the one segment
// order[i + 1 .. j] whose reversal shortens the path most (the first pair in
// scanning order among equal gains), until no reversal shortens it. The start
// never moves, since every reversed segment begins at position 1 or later.
void TSalesman::TwoOpt(std::vector<int>& order) {
    dimension = static_cast<int>(order.size());
    const auto d = [this](int p, int q) -> int64_t {
        return distances[static_cast<size_t>(p)][static_cast<size_t>(q)];
    };
    for (;;) {
        int64_t best = 0;
        int bestI = 0;
        int bestJ = 0;
        for (int i = 0; i <= dimension - 3; ++i) {
            const int a = order[static_cast<size_t>(i)];
            const int b = order[static_cast<size_t>(i) + 1];
            const int64_t ab = d(a, b);
            for (int j = i + 2; j <= dimension - 1; ++j) {
                const int c = order[static_cast<size_t>(j)];
                int64_t gain = d(a, c) - ab;
                if (j < dimension - 1) {
                    const int e = order[static_cast<size_t>(j) + 1];
                    gain += d(b, e) - d(c, e);
                }
                if (gain < best) {
                    best = gain;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        if (best == 0) return;
        std::reverse(order.begin() + bestI + 1, order.begin() + bestJ + 1);
    }
}

}  // namespace zentrel
