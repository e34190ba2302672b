/*
 * Keeps lists of points, groups them into rings and measures them. The coordinate getters run over
 * one list through Project and Smallest, which take the value to read as a function, and the Add
 * overloads of a point list all end in the one that appends a finished point. Radius starts from
 * the circle through the first three points and, given more, passes a starting size to an ALGLIB
 * minimiser that calls CircleMisfit back. TDotCircleList stores only ring sizes and dot counts and
 * builds the point lists from them on request.
 */
#include "imaging/geometry/PointLists.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <libalglib/optimization.h>

#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The result is sized before the transform writes into it, so value i belongs to point i.
template <typename Select>
TDoubleVector Project(const TPointDoubleVector& points, Select select) {
    TDoubleVector values(points.size());
    std::transform(points.begin(), points.end(), values.begin(), select);
    return values;
}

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

// The minimiser stops at whichever comes first: 100 iterations or a step no longer than 1e-6.
constexpr int kRadiusIterations = 100;
constexpr double kRadiusTolerance = 1e-6;

// The squared radius of the circle through a, b and c; false when they lie on
// one line.
bool CircleThrough(const TPointDouble& a, const TPointDouble& b, const TPointDouble& c,
                   double& squaredRadius) {
    // Working relative to a makes (ux, uy) the offset of the centre from a, so its squared length
    // is the squared radius. For (0,0), (2,0), (0,2): d = 8, ux = uy = 1, squaredRadius = 2.
    const TPointDouble ab = b - a;
    const TPointDouble ac = c - a;
    const double d = 2.0 * (ab.X * ac.Y - ab.Y * ac.X);
    // d is zero for collinear or coinciding points; squaredRadius is then left as the caller set
    // it, which Radius relies on.
    if (d == 0.0) return false;
    const double ab2 = ab.X * ab.X + ab.Y * ab.Y;
    const double ac2 = ac.X * ac.X + ac.Y * ac.Y;
    const double ux = (ac.Y * ab2 - ab.Y * ac2) / d;
    const double uy = (ab.X * ac2 - ac.X * ab2) / d;
    squaredRadius = ux * ux + uy * uy;
    return true;
}

// Sum of ((x - cx)^2 + (y - cy)^2 - s)^2 over the points with its gradient in
// (cx, cy, s).
void CircleMisfit(const alglib::real_1d_array& v, double& misfit, alglib::real_1d_array& gradient,
                  void* points) {
    misfit = 0.0;
    gradient[0] = gradient[1] = gradient[2] = 0.0;
    for (const TPointDouble& p : *static_cast<const TPointDoubleVector*>(points)) {
        const double dx = p.X - v[0];
        const double dy = p.Y - v[1];
        const double residual = dx * dx + dy * dy - v[2];
        misfit += residual * residual;
        // Derivatives of residual^2: the inner derivative is -2dx for cx, -2dy for cy and -1 for
        // s, hence the factors 4, 4 and 2. Change the residual and these must change with it, or
        // the minimiser is led the wrong way.
        gradient[0] -= 4.0 * residual * dx;
        gradient[1] -= 4.0 * residual * dy;
        gradient[2] -= 2.0 * residual;
    }
}

double FittedSquaredRadius(const TPointDoubleVector& points, const TPointDouble& p0,
                           double squaredRadius) {
    const double start[3] = {p0.X, p0.Y, squaredRadius};
    alglib::real_1d_array v;
    v.setcontent(3, start);
    alglib::minlbfgsstate state;
    alglib::minlbfgscreate(3, v, state);
    // The zeros switch off the stops on gradient and function change, leaving the step length and
    // the iteration count.
    alglib::minlbfgssetcond(state, 0.0, 0.0, kRadiusTolerance, kRadiusIterations);
    // The callback takes a plain void pointer, so const is cast away here; CircleMisfit puts it
    // back and only reads the points.
    alglib::minlbfgsoptimize(state, CircleMisfit, nullptr,
                             const_cast<TPointDoubleVector*>(&points));
    alglib::minlbfgsreport report;
    alglib::minlbfgsresults(state, v, report);
    return v[2];
}

}  // namespace

int TPointDoubleList::Add(const TPointDouble& p) {
    FItems.push_back(p);
    return Count() - 1;
}

int TPointDoubleList::Add(double x, double y) { return Add(TPointDouble(x, y)); }

// The two-coordinate constructor leaves Index at 0, so it is set before the point is appended.
int TPointDoubleList::Add(double x, double y, int32_t index) {
    TPointDouble p(x, y);
    p.Index = index;
    return Add(p);
}

int TPointDoubleList::AddPolar(double R, double PHI) {
    return Add(R * std::cos(PHI), R * std::sin(PHI));
}

// The position is checked first because erasing outside the vector is undefined behaviour. Later
// points move down by one.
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

void TPointDoubleList::SortByIndex() {
    std::sort(FItems.begin(), FItems.end(),
              [](const TPointDouble& a, const TPointDouble& b) { return a.Index < b.Index; });
}

// A linear search, so the list need not be sorted. Test the Index of the result, since the
// coordinates of the "none" point are an ordinary (0, 0).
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

double TPointDoubleList::Radius(const TPointDouble& p0) const {
    if (Count() < 3) return 0.0;
    double squaredRadius = 0.0;
    const bool circle = CircleThrough(FItems[0], FItems[1], FItems[2], squaredRadius);
    // Three points fix the circle exactly, so p0 plays no part here.
    if (Count() == 3) return circle ? std::sqrt(squaredRadius) : 0.0;
    if (!circle) {
        // squaredRadius is still 0 here because CircleThrough failed before writing it, so the sum
        // starts clean.
        for (const TPointDouble& p : FItems) squaredRadius += p.Dist(p0) * p.Dist(p0);
        squaredRadius /= Count();
    }
    // The minimiser treats s as a free number that may end below zero; the limit at 0 keeps the
    // root from giving NaN.
    return std::sqrt(std::max(FittedSquaredRadius(FItems, p0, squaredRadius), 0.0));
}

// Each list is a separate heap object, so growing FLists moves only pointers and references
// returned earlier stay valid.
TPointDoubleList& TPointDoubleListList::Add() {
    FLists.push_back(std::make_unique<TPointDoubleList>());
    return *FLists.back();
}

// i must be a valid position. References to the deleted list dangle afterwards; the others keep
// their address but move down one position.
void TPointDoubleListList::Delete(int i) {
    FLists.erase(FLists.begin() + i);
}

int TPointDoubleListList::TotalCount() const {
    int total = 0;
    for (const auto& list : FLists) total += list->Count();
    return total;
}

double TDotCircle::Sector() const { return 2.0 * std::numbers::pi / N; }

// For N = 8, k = 2 and angle 0 the dot lies at a quarter turn, (0, R) up to rounding.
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
        // With rings of R 10 and 20 and r = 14, best goes from 20 to 4 at ring 0, and the distance
        // 6 of ring 1 does not replace it. With r = 45 the distances 35 and 25 both miss the
        // starting 20, so callers must expect -1.
        if (distance < best) {
            best = distance;
            result = i;
        }
    }
    return result;
}

std::unique_ptr<TPointDoubleListList> TDotCircleList::CreatePointList() const {
    auto rings = std::make_unique<TPointDoubleListList>();
    for (const TDotCircle& circle : FItems) {
        TPointDoubleList& dots = rings->Add();
        // A ring with N of 0 still gets its empty list, so list i always matches ring i.
        for (int j = 0; j < circle.N; ++j) dots.AddPolar(circle.R, j * 2.0 * std::numbers::pi / circle.N);
    }
    return rings;
}

}  // namespace zentrel
