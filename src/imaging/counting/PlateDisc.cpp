#include "imaging/counting/PlateDisc.h"

#include "core/threads/ParallelFor.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace zentrel {

namespace {

constexpr int32_t DiscRays = 360;
// Grey levels at least between the dish and its surround.
constexpr double DiscMinContrast = 10.0;
// Share of the rays whose crossing must lie on the fitted circle.
constexpr double DiscMinAgreement = 0.5;
// The widest wall looked for, as a share of the dish radius.
constexpr double DiscMaxRimShare = 0.06;

struct TRayEdge {
    double X, Y;  // the crossing
    double Rim;  // distance inward from the crossing back to the medium's level
};

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

double MedianOfRange(const std::vector<double>& p, size_t from, size_t to) {
    return MedianOf(std::vector<double>(p.begin() + static_cast<std::ptrdiff_t>(from),
                                        p.begin() + static_cast<std::ptrdiff_t>(to)));
}

// Mean grey along the ray from (cx, cy) in direction (ux, uy), each step the
// average over `width` pixels either side across the ray and half that along.
std::vector<double> RayProfile(const TDoubleMatrix& grey, double cx, double cy, double ux, double uy, int32_t width) {
    const int32_t rows = static_cast<int32_t>(grey.size()), cols = static_cast<int32_t>(grey[0].size());
    std::vector<double> across;
    for (double r = 0.0;; r += 1.0) {
        const double x = cx + r * ux, y = cy + r * uy;
        if (x < 0.0 || y < 0.0 || x > cols - 1 || y > rows - 1) break;
        double sum = 0.0;
        for (int32_t t = -width; t <= width; ++t) {
            const int32_t j = std::clamp(static_cast<int32_t>(std::lround(x - t * uy)), 0, cols - 1);
            const int32_t i = std::clamp(static_cast<int32_t>(std::lround(y + t * ux)), 0, rows - 1);
            sum += grey[i][j];
        }
        across.push_back(sum / (2 * width + 1));
    }
    const int32_t along = std::max(width / 2, 1), n = static_cast<int32_t>(across.size());
    std::vector<double> profile(across.size());
    for (int32_t r = 0; r < n; ++r) {
        const int32_t from = std::max(r - along, 0), to = std::min(r + along, n - 1);
        double sum = 0.0;
        for (int32_t k = from; k <= to; ++k) sum += across[k];
        profile[r] = sum / (to - from + 1);
    }
    return profile;
}

// The dish edge on one ray, when its outer end is clearly darker than its
// inner half; and the width of the wall inside it: how far inward, within
// DiscMaxRimShare of the edge's distance, the profile still differs from the
// medium's level just inside that reach.
bool EdgeOnRay(const std::vector<double>& p, int32_t width, double& edge, double& rim) {
    const size_t n = p.size(), tail = static_cast<size_t>(std::max(3 * width, 4));
    if (n < 4 * tail) return false;
    const double inner = MedianOfRange(p, n / 4, n / 2), outer = MedianOfRange(p, n - tail, n);
    std::vector<double> spread;
    for (size_t r = n / 4; r < n / 2; ++r) spread.push_back(std::abs(p[r] - inner));
    const double noise = MedianOf(spread);
    if (inner - outer < std::max(DiscMinContrast, 6.0 * noise)) return false;
    const double middle = (inner + outer) / 2.0, band = std::max(4.0 * noise, 0.2 * (inner - outer));
    size_t r = n - 1;
    while (r > 0 && p[r] < middle) --r;
    if (r < n / 2) return false;
    edge = static_cast<double>(r);
    const size_t reach = std::max<size_t>(static_cast<size_t>(DiscMaxRimShare * edge), 1);
    const double medium = MedianOfRange(p, r - 2 * reach, r - reach);
    size_t wall = r;
    for (size_t k = r - reach; k < r; ++k)
        if (std::abs(p[k] - medium) > band) {
            wall = k;
            break;
        }
    rim = edge - static_cast<double>(wall);
    return true;
}

// Least-squares circle through the points (x² + y² + D x + E y + F = 0).
bool FitCircleTo(const std::vector<TRayEdge>& e, double& cx, double& cy, double& radius) {
    if (e.size() < 3) return false;
    Eigen::MatrixXd a(static_cast<Eigen::Index>(e.size()), 3);
    Eigen::VectorXd b(static_cast<Eigen::Index>(e.size()));
    for (size_t k = 0; k < e.size(); ++k) {
        const auto row = static_cast<Eigen::Index>(k);
        a(row, 0) = e[k].X;
        a(row, 1) = e[k].Y;
        a(row, 2) = 1.0;
        b(row) = -(e[k].X * e[k].X + e[k].Y * e[k].Y);
    }
    const Eigen::Vector3d s = a.colPivHouseholderQr().solve(b);
    cx = -s(0) / 2.0;
    cy = -s(1) / 2.0;
    const double r2 = cx * cx + cy * cy - s(2);
    if (!(r2 > 0.0)) return false;
    radius = std::sqrt(r2);
    return true;
}

}  // namespace

TPlateDisc FindPlateDisc(const TDoubleMatrix& grey, int32_t edgeWidth) {
    TPlateDisc disc;
    if (grey.empty() || grey[0].empty()) return disc;
    const int32_t width = std::max(edgeWidth, 1);
    const double cx = (grey[0].size() - 1) / 2.0, cy = (grey.size() - 1) / 2.0;
    // The rays are independent: each is looked at on any processor, and the
    // edges are kept in the order of the rays.
    std::vector<std::optional<TRayEdge>> found(DiscRays);
    ParallelFor(DiscRays, [&](int k) {
        const double a = 2.0 * std::numbers::pi * k / DiscRays, ux = std::cos(a), uy = std::sin(a);
        double edge = 0.0, rim = 0.0;
        if (EdgeOnRay(RayProfile(grey, cx, cy, ux, uy, width), width, edge, rim))
            found[static_cast<size_t>(k)] = TRayEdge{cx + edge * ux, cy + edge * uy, rim};
    });
    std::vector<TRayEdge> edges;
    for (const std::optional<TRayEdge>& e : found)
        if (e) edges.push_back(*e);
    double x = 0.0, y = 0.0, radius = 0.0;
    for (int round = 0; round < 3; ++round) {
        if (!FitCircleTo(edges, x, y, radius)) return disc;
        std::vector<double> off;
        for (const TRayEdge& e : edges) off.push_back(std::abs(std::hypot(e.X - x, e.Y - y) - radius));
        const double keep = std::max(3.0 * MedianOf(off), 2.0);
        std::erase_if(edges, [&](const TRayEdge& e) { return std::abs(std::hypot(e.X - x, e.Y - y) - radius) > keep; });
    }
    if (edges.size() < DiscMinAgreement * DiscRays || !FitCircleTo(edges, x, y, radius)) return disc;
    std::vector<double> rims;
    for (const TRayEdge& e : edges) rims.push_back(e.Rim);
    return {true, x, y, radius, MedianOf(rims)};
}

}  // namespace zentrel
