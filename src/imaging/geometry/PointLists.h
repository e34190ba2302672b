#pragma once
// Lists of TPointDouble, lists of such lists (one per ring of a calibration
// target) and the rings of dots of the printed calibration targets.

#include <memory>
#include <vector>

#include "imaging/geometry/Points.h"

namespace zentrel {

class TPointDoubleList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TPointDouble& operator[](int i) { return FItems[static_cast<size_t>(i)]; }
    const TPointDouble& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
    const TPointDoubleVector& Items() const { return FItems; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Each Add returns the position of the new point.
    int Add(const TPointDouble& p);
    int Add(double x, double y);
    int Add(double x, double y, int32_t index);
    int AddPolar(double R, double PHI);
    void Delete(int i);
    void Clear() { FItems.clear(); }

    // The smallest X or Y of all points; 0 for an empty list.
    double MinX() const;
    double MinY() const;
    TDoubleVector XAsVector() const;
    TDoubleVector YAsVector() const;
    TDoubleVector PhiAsVector() const;
    // Ascending Index; points of equal Index keep no particular order.
    void SortByIndex();
    // The first point with this Index, else a point whose Index is -1.
    TPointDouble FindByIndex(int32_t n) const;
    std::vector<TPointF> AsPointFList() const;
    // The radius of the circle that fits the points. Three points give the
    // circle through them; with more, the centre (cx, cy) and the size s that
    // minimise the sum of ((x - cx)^2 + (y - cy)^2 - s)^2 are sought by a
    // quasi-Newton minimiser starting at the centre p0 and the size of the
    // circle through the first three points (the mean squared distance from
    // p0 when those lie on one line), and the radius is sqrt(s). 0 for fewer
    // than three points and for exactly three points on one line.
    double Radius(const TPointDouble& p0) const;

private:
    TPointDoubleVector FItems;
};

// Owns its lists; a list keeps its address while it is in here.
class TPointDoubleListList {
public:
    int Count() const { return static_cast<int>(FLists.size()); }
    TPointDoubleList& operator[](int i) { return *FLists[static_cast<size_t>(i)]; }
    const TPointDoubleList& operator[](int i) const { return *FLists[static_cast<size_t>(i)]; }
    // Appends a new empty list and returns it.
    TPointDoubleList& Add();
    // Removes and frees the list at i.
    void Delete(int i);
    void Clear() { FLists.clear(); }
    // The sum of the counts of all member lists.
    int TotalCount() const;

private:
    std::vector<std::unique_ptr<TPointDoubleList>> FLists;
};

// One ring of N dots at radius R.
struct TDotCircle {
    float R = 0.0f;
    int32_t N = 0;

    // The angle between neighbouring dots.
    double Sector() const;
    // Dot k of the ring turned by angle.
    TPointDouble GetXY(int k, double angle) const;
};

class TDotCircleList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TDotCircle& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
    int Add(const TDotCircle& circle);
    void Clear() { FItems.clear(); }

    // The position of the ring whose R is nearest to r, the first of equally
    // near ones. The search starts from the distance R of the last ring, so it
    // gives -1 when no ring is nearer to r than that. An empty list raises the
    // list-index error.
    int ClosestCircle(double r) const;
    // One list per ring holding its N dots, dot j at angle j * 2pi / N.
    std::unique_ptr<TPointDoubleListList> CreatePointList() const;

private:
    std::vector<TDotCircle> FItems;
};

}  // namespace zentrel
