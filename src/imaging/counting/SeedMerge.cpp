#include "imaging/counting/SeedMerge.h"

#include <algorithm>
#include <unordered_set>

namespace zentrel {

namespace {

// Does the plateau of the seed at `s` (pixels >= level, 8-connected) reach a
// pixel above the seed's value, or at it with a smaller row-major position
// (an equal seed met earlier in the scan)? When it does not, `centre` is the
// plateau's pixel nearest to its centroid.
bool PlateauReachesHigher(const TDoubleMatrix& m, TPoint s, double level, int32_t maxArea, TPoint& centre) {
    const int32_t rows = static_cast<int32_t>(m.size()), cols = static_cast<int32_t>(m[0].size());
    const double top = m[s.Y][s.X];
    const int64_t seedKey = int64_t(s.Y) * cols + s.X;
    std::unordered_set<int64_t> seen{seedKey};
    std::vector<TPoint> front{s};
    while (!front.empty() && static_cast<int32_t>(seen.size()) < maxArea) {
        const TPoint p = front.back();
        front.pop_back();
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t x = p.X + dx, y = p.Y + dy;
                if (x < 0 || y < 0 || x >= cols || y >= rows || m[y][x] < level) continue;
                const int64_t key = int64_t(y) * cols + x;
                if (!seen.insert(key).second) continue;
                if (m[y][x] > top || (m[y][x] == top && key < seedKey)) return true;
                front.push_back({x, y});
            }
    }
    double sx = 0.0, sy = 0.0;
    for (int64_t key : seen) {
        sx += static_cast<double>(key % cols);
        sy += static_cast<double>(key / cols);
    }
    sx /= static_cast<double>(seen.size());
    sy /= static_cast<double>(seen.size());
    double best = -1.0;
    for (int64_t key : seen) {
        const TPoint p{static_cast<int32_t>(key % cols), static_cast<int32_t>(key / cols)};
        const double d = (p.X - sx) * (p.X - sx) + (p.Y - sy) * (p.Y - sy);
        if (best < 0.0 || d < best || (d == best && (p.Y < centre.Y || (p.Y == centre.Y && p.X < centre.X)))) {
            best = d;
            centre = p;
        }
    }
    return false;
}

}  // namespace

std::vector<TPoint> MergePlateauSeeds(const TDoubleMatrix& m, const std::vector<TPoint>& seeds, double depth,
                                      double floor, int32_t maxArea) {
    std::vector<TPoint> kept;
    if (m.empty() || m[0].empty()) return kept;
    for (const TPoint& s : seeds) {
        TPoint centre = s;
        if (depth <= 0.0 || !PlateauReachesHigher(m, s, std::max(m[s.Y][s.X] - depth, floor), maxArea, centre))
            kept.push_back(centre);
    }
    return kept;
}

}  // namespace zentrel
