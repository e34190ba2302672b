#pragma once
// TSalesman orders the colonies of a scan into a short open path from the
// stage's present position, so that the stage travels little between colonies.
// The path does not return to its start.
//
// Stops are numbered 0 (the start point) and 1..n (the points in their input
// order). Distances are kept as integers, the distance function's value times
// 100 rounded halves to even, so that path lengths are exact and comparisons
// between possible changes carry no floating-point noise: distances differing
// by less than 0.005 units may count as equal. The distance function runs once
// per unordered pair, with the higher stop first, and that value serves both
// directions. The order is built by nearest neighbour (ties to the lowest
// stop) and then improved by best-improvement 2-opt on the open path.

#include <functional>
#include <vector>

#include "imaging/geometry/PointLists.h"

namespace zentrel {

using TOnDist = std::function<float(const TPointDouble& p1, const TPointDouble& p2)>;

// The default distance: Euclidean, as Single.
float EuclideanDist(const TPointDouble& p1, const TPointDouble& p2);

struct TSalesman {
    // Symmetric integer distances between all stops, diagonal 0.
    std::vector<std::vector<int>> distances;
    // Number of stops including the start.
    int dimension = 0;
    TOnDist OnDist;
    // The points in visiting order, without the start point.
    TPointDoubleVector Travel;
    // Length of the final path in the units of the distance function.
    double traveldist = 0.0;

    // Reorders apl in place into the visiting order from (ax, ay); the points
    // keep Index, X and Y. An empty DistFunc means EuclideanDist.
    void Start(double ax, double ay, TPointDoubleList& apl, TOnDist DistFunc = {});

private:
    void FillDistances(const TPointDoubleVector& stops);
    std::vector<int> NearestNeighbour() const;
    void TwoOpt(std::vector<int>& order);
};

}  // namespace zentrel
