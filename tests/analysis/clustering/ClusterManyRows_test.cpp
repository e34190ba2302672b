// A tree of many rows (its distance matrix filled on all processors) against
// the plain greedy rule: at every step the first smallest distance of the
// lower triangle in row-major order, the clusters in their order of making.
// Points on a small integer grid give many equal distances and equal points,
// so the order among ties is checked too.

#include "analysis/clustering/Cluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace zentrel;

namespace {

struct TMerge {
    int32_t arm1 = 0, arm2 = 0;  // SciPy's numbering: leaves by row, merge k as n + k
    double distance = 0.0;
};

// Every step scans the whole triangle; the values follow the same formulas
// (Lance-Williams for single, complete and average linkage, centroids for
// centroid and Ward linkage), so the heights must agree to the last bit.
std::vector<TMerge> GreedyMerges(const TDoubleMatrix& points, TClusterDistance metric) {
    const int32_t n = static_cast<int32_t>(points.size());
    TDoubleMatrix features = points;
    TIntVector sizes(n, 1);
    TDoubleMatrix d(2 * n - 1, TDoubleVector(2 * n - 1, 0.0));
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < i; ++j) {
            const double e = EuclideanDistance(points[i], points[j]);
            d[i][j] = d[j][i] = metric == cdWard ? e * e / 2.0 : e;
        }
    TIntVector alive(n);
    std::iota(alive.begin(), alive.end(), 0);
    std::vector<TMerge> merges;
    while (alive.size() > 1) {
        size_t a = 1, b = 0;
        for (size_t p = 1; p < alive.size(); ++p)
            for (size_t q = 0; q < p; ++q)
                if (d[alive[p]][alive[q]] < d[alive[a]][alive[b]]) a = p, b = q;
        const int32_t x = alive[a], y = alive[b], z = n + static_cast<int32_t>(merges.size());
        merges.push_back({x, y, d[x][y]});
        sizes.push_back(sizes[x] + sizes[y]);
        TDoubleVector centre(features[x].size());
        for (size_t k = 0; k < centre.size(); ++k)
            centre[k] = (sizes[x] * features[x][k] + sizes[y] * features[y][k]) / sizes[z];
        features.push_back(centre);
        alive.erase(alive.begin() + a);
        alive.erase(alive.begin() + b);
        for (int32_t j : alive) {
            const double dx = d[x][j], dy = d[y][j], nx = sizes[x], ny = sizes[y];
            const double e = EuclideanDistance(features[z], features[j]);
            const double nz = sizes[z], nj = sizes[j];
            switch (metric) {
            case cdMin: d[z][j] = std::min(dx, dy); break;
            case cdMax: d[z][j] = std::max(dx, dy); break;
            case cdMean: d[z][j] = (nx * dx + ny * dy) / (nx + ny); break;
            case cdWard: d[z][j] = e * e * nz * nj / (nz + nj); break;
            default: d[z][j] = e;
            }
            d[j][z] = d[z][j];
        }
        alive.push_back(z);
    }
    return merges;
}

TDoubleMatrix GridPoints(int32_t rows) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> cell(0, 5);
    TDoubleMatrix points(rows, TDoubleVector(3));
    for (TDoubleVector& p : points)
        for (double& x : p) x = cell(gen);
    return points;
}

}  // namespace

TEST(HGClusterManyRows, MergesAndHeightsEqualTheGreedyRuleAmongTies) {
    const TDoubleMatrix points = GridPoints(600);
    for (TClusterDistance metric : {cdCentroid, cdMin, cdMax, cdMean, cdWard}) {
        THgCluster hg;
        hg.DistanceFunction = EuclideanDistance;
        hg.ClusterMetric = metric;
        hg.HGCluster(points);
        const std::vector<TMerge> expected = GreedyMerges(points, metric);
        ASSERT_EQ(hg.StepCount(), int32_t(expected.size()));
        int32_t differing = 0;
        for (int32_t k = 0; k < hg.StepCount(); ++k) {
            const THGSample& node = hg.Nodes[k];
            const int32_t arm1 = node.arm1->arm1 ? 600 + node.arm1->Step : node.arm1->Index;
            const int32_t arm2 = node.arm2->arm1 ? 600 + node.arm2->Step : node.arm2->Index;
            const TMerge& e = expected[k];
            if (arm1 != e.arm1 || arm2 != e.arm2 || node.Distance != e.distance) {
                ADD_FAILURE() << int(metric) << " step " << k << ": " << arm1 << " + " << arm2 << " at "
                              << node.Distance << ", greedy " << e.arm1 << " + " << e.arm2 << " at "
                              << e.distance;
                if (++differing == 3) break;
            }
        }
        const double height = hg.Nodes[300].Distance;
        EXPECT_NEAR(hg.ClusterDistance(*hg.Nodes[300].arm1, *hg.Nodes[300].arm2), height,
                    1e-12 * std::max(1.0, height))
            << int(metric) << ": leaf distances after the working matrix is gone";
    }
}
