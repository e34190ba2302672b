/*
 * Evaluates Gaussian components and lists of them, and turns a list into the flat parameter vector
 * used for fitting and back. A list's curve is the sum of its active components and its base
 * polynomial, while its areas and mean widths take in inactive components too. The layout of the
 * vector depends on the process-wide base degree, so that degree must be the same when a vector is
 * written and when it is read back.
 */
#include "core/numerics/Gaussdecomposition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <compare>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Rounding.h"

namespace zentrel {

namespace {

// The exponent is (x / C)^2 where the normal curve has x^2 / (2 sigma^2), hence C = sigma *
// sqrt(2).
constexpr double Sqrt2 = 1.4142135623730951;
constexpr double SqrtPi = 1.772453850905516;
// At 5 C the curve has fallen to exp(-25), about 1.4e-11 of its amplitude.
constexpr double GCutoff = 5.0;  // G is 0 from this many C off the centre

// Relaxed access makes reads and writes of the number itself atomic but orders no other data
// between threads.
std::atomic<int32_t> FBaseDegree{3};

// One decimal of a percentage: Round(part * 1000 / whole) / 10.
double Permille(double part, double whole) {
    // For part 1 and whole 8 this rounds 125 and returns 12.5. The callers rule out a whole of 0.
    return static_cast<double>(Round(part * 1000.0 / whole)) / 10.0;
}

// Ascending by key; IEEE total order, so keys that are not numbers still sort.
template <typename Key>
void SortItems(std::vector<TGaussPars>& items, Key key) {
    std::stable_sort(items.begin(), items.end(), [&](const TGaussPars& a, const TGaussPars& b) {
        // A plain < on keys that are not numbers would break the ordering the sort requires. Equal
        // keys keep their previous order, as the sort is stable.
        return std::strong_order(key(a), key(b)) < 0;
    });
}

}  // namespace

int32_t BaseDegree() { return FBaseDegree.load(std::memory_order_relaxed); }

void SetBaseDegree(int32_t Degree) {
    // The coefficient count is Degree + 1 in unsigned arithmetic, so -2 would wrap to an enormous
    // length.
    if (Degree < 0) throw Exception(QStringLiteral("BaseDegree %1 is negative").arg(Degree));
    FBaseDegree.store(Degree, std::memory_order_relaxed);
}

// ---- TGaussPars ----

double TGaussPars::Sigma() const { return C / Sqrt2; }

void TGaussPars::SetSigma(double v) { C = v * Sqrt2; }

double TGaussPars::Area() const { return A * C * SqrtPi; }

double TGaussPars::CV() const {
    if (B <= 0) return 100.0;
    return Permille(Sigma(), B);
}

double TGaussPars::BandCV() const {
    if (Average <= 0) return 0.0;
    return std::sqrt(Variance) / Average;
}

double TGaussPars::G(double x) const {
    const double u = (x - B) / C;
    // Written as a negated < so that a u that is not a number (C = 0 at x = B) also ends here.
    if (!(std::abs(u) < GCutoff)) return 0.0;  // also C = 0
    return A * std::exp(-u * u);
}

TDoubleVector TGaussPars::G(const TDoubleVector& X) const {
    TDoubleVector y(X.size());
    std::transform(X.begin(), X.end(), y.begin(), [this](double x) { return G(x); });
    return y;
}

double TGaussPars::LeftP(double Mean, double Variance) const {
    if (Variance <= 0 || Count <= 0) return 0.0;
    // The normal distribution function of (Average - Mean) over the standard error sqrt(Variance /
    // Count). Average 12, Mean 10, Variance 100 and Count 25 give an error of 2, one standard
    // error of distance and a result of about 0.841.
    return (1.0 + std::erf((Average - Mean) / std::sqrt(2.0 * Variance / Count))) / 2.0;
}

double TGaussPars::RightP(double Mean, double Variance) const {
    return 1.0 - LeftP(Mean, Variance);
}

double TGaussPars::BothP(double Mean, double Variance) const {
    // Doubles the smaller tail: in the example of LeftP, Mean is below Average, so this is 2 *
    // 0.159, about 0.317.
    return Mean > Average ? 2.0 * LeftP(Mean, Variance) : 2.0 * RightP(Mean, Variance);
}

// ---- TGaussList ----

TGaussPars& TGaussList::operator[](int32_t n) {
    return const_cast<TGaussPars&>(std::as_const(*this)[n]);
}

const TGaussPars& TGaussList::operator[](int32_t n) const {
    if (n < 0 || n >= Count()) {
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(n));
    }
    return Items[static_cast<size_t>(n)];
}

int32_t TGaussList::Add(double aa, double bb, double cc) {
    TGaussPars& p = Items.emplace_back();
    p.A = aa;
    p.B = bb;
    p.C = cc;
    return Count() - 1;
}

double TGaussList::Area() const {
    double total = 0.0;
    for (const TGaussPars& p : Items) total += p.Area();
    return total;
}

TDoubleVector TGaussList::VectorArea() const {
    TDoubleVector areas(Items.size());
    std::transform(Items.begin(), Items.end(), areas.begin(),
                   [](const TGaussPars& p) { return p.Area(); });
    return areas;
}

double TGaussList::AreaPercent(int32_t n) const {
    const double total = Area();
    if (total <= 0) return 0.0;
    return Permille((*this)[n].Area(), total);
}

void TGaussList::CopyFrom(const TGaussList& gl) {
    if (&gl == this) return;
    Items = gl.Items;
}

double TGaussList::G(double x) const {
    double y = 0.0;
    for (const TGaussPars& p : Items) {
        if (p.IsActive()) y += p.G(x);
    }
    // Holds x^m for the current coefficient: Base {2, 3} at x = 4 adds 2 + 12. An empty Base adds
    // nothing.
    double power = 1.0;
    for (const double b : Base) {
        y += b * power;
        power *= x;
    }
    return y;
}

TDoubleVector TGaussList::G(const TDoubleVector& X) const {
    TDoubleVector y(X.size());
    std::transform(X.begin(), X.end(), y.begin(), [this](double x) { return G(x); });
    return y;
}

double TGaussList::MeanC() const {
    if (Items.empty()) return 0.0;
    double sum = 0.0;
    for (const TGaussPars& p : Items) sum += p.C;
    return sum / static_cast<double>(Items.size());
}

double TGaussList::MeanCweighed() const {
    double sumA = 0.0, sumAC = 0.0;
    for (const TGaussPars& p : Items) {
        sumA += p.A;
        sumAC += p.A * p.C;
    }
    return !Items.empty() && sumA > 0 ? sumAC / sumA : sumAC;
}

void TGaussList::SetC(double value) {
    for (TGaussPars& p : Items) p.C = value;
}

void TGaussList::SetSigma(double value) {
    for (TGaussPars& p : Items) p.SetSigma(value);
}

// Coefficients that still fit keep their values, new ones are 0 and those above the degree are
// lost.
void TGaussList::FitBase() { Base.resize(static_cast<size_t>(BaseDegree()) + 1, 0.0); }

TDoubleVector TGaussList::Vector() {
    FitBase();
    TDoubleVector v;
    v.reserve(3 * Items.size() + Base.size());
    for (const TGaussPars& p : Items) v.insert(v.end(), {p.A, p.B, p.C});
    v.insert(v.end(), Base.begin(), Base.end());
    return v;
}

void TGaussList::SetVector(const TDoubleVector& v) {
    const size_t baseLength = static_cast<size_t>(BaseDegree()) + 1;
    // With degree 3, ten values make (10 - 4) / 3 = 2 components and the base starts at index 6. A
    // remainder of one or two values is left unread at the end.
    const size_t count = v.size() > baseLength ? (v.size() - baseLength) / 3 : 0;
    // Components that already exist keep their other fields, such as Name and Band; just A, B and
    // C are overwritten below.
    Items.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Items[i].A = v[3 * i];
        Items[i].B = v[3 * i + 1];
        Items[i].C = v[3 * i + 2];
    }
    FitBase();
    for (size_t m = 0; m < Base.size(); ++m) {
        const size_t k = 3 * count + m;
        Base[m] = k < v.size() ? v[k] : 0.0;
    }
    // Whole records move, so a component's index may afterwards differ from its place in v.
    SortByB();
}

void TGaussList::SortByA() { SortItems(Items, [](const TGaussPars& p) { return p.A; }); }

void TGaussList::SortByB() { SortItems(Items, [](const TGaussPars& p) { return p.B; }); }

void TGaussList::SortByC() { SortItems(Items, [](const TGaussPars& p) { return p.C; }); }

}  // namespace zentrel
