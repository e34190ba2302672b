/*
 * Holds lists of points, lists of such lists, and circles of evenly spaced dots. The views of a
 * point list (coordinates, angles, float points) are copies made by projecting each item, so
 * changing them leaves the list alone. CreatePointList joins the parts: it turns each circle into
 * one point list, placing the dots through AddPolar.
 */
#include "imaging/PointLists.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Exceptions.h"

namespace zentrel {

namespace {

template <typename Select>
TDoubleVector Project(const TPointDoubleVector& points, Select select) {
    // Sized in advance, because transform writes through the iterator and does not append.
    TDoubleVector values(points.size());
    std::transform(points.begin(), points.end(), values.begin(), select);
    return values;
}

// Compares the points by the selected coordinate and returns that coordinate of the smallest. An
// empty list gives 0, which a caller can't tell from a real minimum of 0.
template <typename Select>
double Smallest(const TPointDoubleVector& points, Select select) {
    if (points.empty()) return 0.0;
    return select(*std::min_element(points.begin(), points.end(),
                                    [&](const TPointDouble& a, const TPointDouble& b) {
                                        return select(a) < select(b);
                                    }));
}

double XOf(const TPointDouble& p) { return p.X; }
double YOf(const TPointDouble& p) { return p.Y; }

}  // namespace

int TPointDoubleList::Add(const TPointDouble& p) {
    FItems.push_back(p);
    return Count() - 1;
}

int TPointDoubleList::Add(double x, double y) { return Add(TPointDouble(x, y)); }

int TPointDoubleList::Add(double x, double y, int32_t index) {
    TPointDouble p(x, y);
    p.Index = index;
    return Add(p);
}

// PHI is in radians, counted from the positive X axis.
int TPointDoubleList::AddPolar(double R, double PHI) {
    return Add(R * std::cos(PHI), R * std::sin(PHI));
}

// Later points move down by one, so positions returned earlier by Add no longer fit them; the
// Index field of a point is not changed.
void TPointDoubleList::Delete(int i) {
    if (i < 0 || i >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
    FItems.erase(FItems.begin() + i);
}

double TPointDoubleList::MinX() const { return Smallest(FItems, XOf); }

double TPointDoubleList::MinY() const { return Smallest(FItems, YOf); }

TDoubleVector TPointDoubleList::XAsVector() const { return Project(FItems, XOf); }

TDoubleVector TPointDoubleList::YAsVector() const { return Project(FItems, YOf); }

TDoubleVector TPointDoubleList::PhiAsVector() const {
    return Project(FItems, [](const TPointDouble& p) { return PointPhi(p); });
}

// Points with equal Index may end up in either order, as std::sort is not stable.
void TPointDoubleList::SortByIndex() {
    std::sort(FItems.begin(), FItems.end(),
              [](const TPointDouble& a, const TPointDouble& b) { return a.Index < b.Index; });
}

// A linear search, so the list need not be sorted; with duplicates the first one in list order is
// returned. A missing number gives a point whose Index is -1, which callers must check before
// using its coordinates.
TPointDouble TPointDoubleList::FindByIndex(int32_t n) const {
    auto found = std::find_if(FItems.begin(), FItems.end(),
                              [n](const TPointDouble& p) { return p.Index == n; });
    if (found != FItems.end()) return *found;
    TPointDouble none;
    none.Index = -1;
    return none;
}

std::vector<TPointF> TPointDoubleList::AsPointFList() const {
    std::vector<TPointF> points(FItems.size());
    std::transform(FItems.begin(), FItems.end(), points.begin(), [](const TPointDouble& p) {
        return TPointF{static_cast<float>(p.X), static_cast<float>(p.Y)};
    });
    return points;
}

// Each list is allocated on its own, so the returned reference stays valid when further lists are
// added and the outer vector moves its pointers.
TPointDoubleList& TPointDoubleListList::Add() {
    FLists.push_back(std::make_unique<TPointDoubleList>());
    return *FLists.back();
}

int TPointDoubleListList::TotalCount() const {
    int total = 0;
    for (const auto& list : FLists) total += list->Count();
    return total;
}

// The angle in radians between neighbouring dots: a quarter turn, pi / 2, for N = 4.
double TDotCircle::Sector() const { return 2.0 * std::numbers::pi / N; }

// The position is relative to the centre of the circle. With N = 4, R = 10 and angle 0, dot 1 lies
// at about (0, 10). k is not limited to 0 .. N - 1; dot N falls on dot 0 again.
TPointDouble TDotCircle::GetXY(int k, double angle) const {
    const double a = k * 2.0 * std::numbers::pi / N + angle;
    return TPointDouble(R * std::cos(a), R * std::sin(a));
}

int TDotCircleList::Add(const TDotCircle& circle) {
    FItems.push_back(circle);
    return Count() - 1;
}

int TDotCircleList::ClosestCircle(double r) const {
    if (FItems.empty()) throw Exception(QStringLiteral("List index out of bounds (-1)"));
    double best = FItems.back().R;
    int result = -1;
    for (int i = 0; i < Count(); ++i) {
        const double distance = std::abs(r - FItems[static_cast<size_t>(i)].R);
        if (distance < best) {
            best = distance;
            result = i;
        }
    }
    return result;
}

// The rings keep the order of the circles, so ring i belongs to circle i. A circle with N = 0
// still adds its ring, an empty one, which keeps the numbering aligned.
std::unique_ptr<TPointDoubleListList> TDotCircleList::CreatePointList() const {
    auto rings = std::make_unique<TPointDoubleListList>();
    for (const TDotCircle& circle : FItems) {
        TPointDoubleList& dots = rings->Add();
        for (int j = 0; j < circle.N; ++j) dots.AddPolar(circle.R, j * 2.0 * std::numbers::pi / circle.N);
    }
    return rings;
}

}  // namespace zentrel
